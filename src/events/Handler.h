#pragma once
// An event handler: one operation bound to its receiver. Two handlers are equal when they call
// the same operation on the same receiver, so a component removes a handler by building it again:
//
//     Get<CartEntered>()->AddListener(Handler<TeamColor>(this, &CartMovement::OnCartEntered));
//     Get<CartEntered>()->RemoveListener(Handler<TeamColor>(this, &CartMovement::OnCartEntered));
//
// A handler bound to a virtual operation calls the receiver's override. Handlers are small values:
// building, copying and calling one never allocates.

#include <cstring>
#include <type_traits>

#include "events/HandlerIndex.h"

namespace vexoEventSystem {

template <class... Args>
class Handler {
public:
    // An empty handler (none): adding or removing it changes nothing.
    Handler() = default;

    template <class R>
    Handler(R* receiver, void (R::*operation)(Args...)) : _receiver(receiver) {
        static_assert(sizeof(operation) <= sizeof(_operation), "operation pointer too large");
        if (receiver == nullptr || operation == nullptr) {
            _receiver = nullptr;
            return;
        }
        std::memcpy(_operation, &operation, sizeof(operation));
        _invoke = &CallMember<R>;
    }

    // A free function (no receiver).
    explicit Handler(void (*function)(Args...)) {
        if (function == nullptr)
            return;
        std::memcpy(_operation, &function, sizeof(function));
        _invoke = &CallFunction;
    }

    explicit operator bool() const { return _invoke != nullptr; }
    void operator()(Args... args) const { _invoke(*this, args...); }
    bool operator==(const Handler& o) const {
        return _receiver == o._receiver && _invoke == o._invoke &&
               std::memcmp(_operation, o._operation, sizeof(_operation)) == 0;
    }

    const void* receiver() const { return _receiver; }
    // What equality compares, as a value an index can hash.
    HandlerKey key() const {
        static_assert(sizeof(_invoke) == sizeof(HandlerKey::invoke));
        HandlerKey k;
        k.receiver = _receiver;
        std::memcpy(&k.invoke, &_invoke, sizeof(k.invoke));
        std::memcpy(k.operation, _operation, sizeof(k.operation));
        return k;
    }

private:
    using Invoke = void (*)(const Handler&, Args...);

    template <class R>
    static void CallMember(const Handler& h, Args... args) {
        void (R::*operation)(Args...);
        std::memcpy(&operation, h._operation, sizeof(operation));
        (static_cast<R*>(h._receiver)->*operation)(args...);
    }
    static void CallFunction(const Handler& h, Args... args) {
        void (*function)(Args...);
        std::memcpy(&function, h._operation, sizeof(function));
        function(args...);
    }

    void* _receiver = nullptr;
    alignas(void*) unsigned char _operation[sizeof(HandlerKey::operation)] = {};
    Invoke _invoke = nullptr;
};

}  // namespace vexoEventSystem
