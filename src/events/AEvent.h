#pragma once
// The event bases: AEvent<> (no payload), AEvent<T1> and AEvent<T1, T2>. Each concrete event class
// derives from one of them and adds nothing; the hub keeps one instance per class.
//
// Rules every raise keeps:
// - handlers run in the order they were added; one added twice runs twice;
// - the list that runs is the list as it stood when Execute began: handlers added or removed
//   during a raise change only later raises;
// - a handler may raise events (this one too); the nested raise finishes first;
// - an exception from a handler stops the raise and reaches the raiser.
// A raise takes the current handler list by reference count and allocates nothing; a change made
// while a raise holds the list copies it (copy on write), any other change edits it in place.
//
// While a trace sink is set (events/EventTrace.h), each raise is reported to it first.

#include <memory>
#include <utility>
#include <vector>

#include "events/EventTrace.h"
#include "events/Handler.h"
#include "events/IEvent.h"
#include "platform/Object.h"
#include "platform/SceneGraph.h"

namespace vexoEventSystem {

namespace detail {
template <class... Args>
class HandlerList {
public:
    using List = std::vector<Handler<Args...>>;

    void Append(const Handler<Args...>& h) { Writable().push_back(h); }
    // Removes the last handler equal to `h`; false if there is none.
    bool RemoveLast(const Handler<Args...>& h) {
        if (!_list)
            return false;
        for (size_t i = _list->size(); i-- > 0;) {
            if ((*_list)[i] == h) {
                List& list = Writable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    void Invoke(Args... args) const {
        const std::shared_ptr<const List> snapshot = _list;
        if (!snapshot)
            return;
        for (const Handler<Args...>& h : *snapshot)
            h(args...);
    }
    size_t size() const { return _list ? _list->size() : 0; }
    size_t Count(const Handler<Args...>& h) const {
        size_t n = 0;
        if (_list) {
            for (const auto& x : *_list)
                n += x == h ? 1 : 0;
        }
        return n;
    }

private:
    // The list to change: the current one when no raise holds it (so a component enabled and
    // disabled every frame costs no allocation once the list has grown), otherwise a copy that
    // replaces it, leaving the raise its own.
    List& Writable() {
        if (!_list)
            _list = std::make_shared<List>();
        else if (_list.use_count() > 1)
            _list = std::make_shared<List>(*_list);
        return *_list;
    }

    std::shared_ptr<List> _list;
};
}  // namespace detail

template <class... Ts>
class AEvent;

template <>
class AEvent<> : public IEvent {
public:
    // Adds `handler`. With a live `subscriber`, at most one handler per subscriber: a second
    // AddListener for the same subscriber adds nothing. A subscriber's handler is dropped at the
    // first raise after the subscriber is destroyed or inactive in the scene.
    virtual void AddListener(Handler<> handler, SceneObject* subscriber = nullptr);
    // Removes the last handler equal to `handler`. With a live `subscriber` that has no entry,
    // removes nothing.
    void RemoveListener(Handler<> handler, SceneObject* subscriber = nullptr);
    void Execute();

    // --- inspection (tests and tools)
    size_t listenerCount() const { return callback.size(); }
    size_t subscriberCount() const { return _subscriberHandlerDictionary.size(); }

    // The event class's name, given by the hub when it creates the instance.
    std::string_view traceName() const { return _traceName; }
    void SetTraceName(std::string_view name) { _traceName = name; }

protected:
    AEvent() { _pruneScratch.reserve(8); }

    void Trace(const TraceValue* values, int count) const {
        EventTrace::sink()->Raised(_traceName, values, count);
    }

    detail::HandlerList<> callback;

private:
    struct SubscriberEntry {
        Ref<SceneObject> subscriber;
        Handler<> handler;
    };
    static bool Exists(SceneObject* subscriber) {
        return subscriber != nullptr && subscriber->alive();
    }
    SubscriberEntry* FindEntry(SceneObject* subscriber);

    // In insertion order, which is the order pruning walks it.
    std::vector<SubscriberEntry> _subscriberHandlerDictionary;
    std::vector<size_t> _pruneScratch;
    std::string_view _traceName = "AEvent";
};

template <class T1>
class AEvent<T1> : public AEvent<> {
public:
    void AddListener(Handler<T1> handler) {
        if (handler)
            callback.Append(handler);
    }
    void RemoveListener(Handler<T1> handler) {
        if (handler)
            callback.RemoveLast(handler);
    }
    void Execute(T1 value) {
        if (EventTrace::sink() != nullptr) [[unlikely]] {
            const TraceValue values[1] = {ToTraceValue(value)};
            Trace(values, 1);
        }
        callback.Invoke(value);
    }
    size_t listenerCount() const { return callback.size(); }

protected:
    AEvent() = default;
    detail::HandlerList<T1> callback;
};

template <class T1, class T2>
class AEvent<T1, T2> : public AEvent<> {
public:
    void AddListener(Handler<T1, T2> handler) {
        if (handler)
            callback.Append(handler);
    }
    void RemoveListener(Handler<T1, T2> handler) {
        if (handler)
            callback.RemoveLast(handler);
    }
    void Execute(T1 first, T2 second) {
        if (EventTrace::sink() != nullptr) [[unlikely]] {
            const TraceValue values[2] = {ToTraceValue(first), ToTraceValue(second)};
            Trace(values, 2);
        }
        callback.Invoke(first, second);
    }
    size_t listenerCount() const { return callback.size(); }

protected:
    AEvent() = default;
    detail::HandlerList<T1, T2> callback;
};

}  // namespace vexoEventSystem
