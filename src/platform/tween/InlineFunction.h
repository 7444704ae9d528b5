#pragma once
// A move-only callable stored in a fixed inline buffer: like std::function, but it never touches
// the heap, so tweens can be started and finished in a steady frame without allocating. A callable
// that does not fit fails to compile; capture less (a pointer to the component, a few values).

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <class Signature, std::size_t Capacity = 64>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    // --- construction
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}  // NOLINT: implicit, like std::function
    template <class F, class Fn = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<Fn, InlineFunction> &&
                                       std::is_invocable_r_v<R, Fn&, Args...>>>
    InlineFunction(F&& f) {  // NOLINT: implicit, like std::function
        static_assert(sizeof(Fn) <= Capacity,
                      "callable too large for InlineFunction: capture less");
        static_assert(alignof(Fn) <= alignof(std::max_align_t), "callable over-aligned");
        if constexpr (std::is_pointer_v<Fn> || std::is_member_pointer_v<Fn>) {
            if (f == nullptr)
                return;
        }
        ::new (static_cast<void*>(_storage)) Fn(std::forward<F>(f));
        _ops = &kOps<Fn>;
    }
    InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    // --- use
    explicit operator bool() const { return _ops != nullptr; }
    R operator()(Args... args) { return _ops->invoke(_storage, std::forward<Args>(args)...); }
    void Reset() {
        if (_ops != nullptr)
            _ops->destroy(_storage);
        _ops = nullptr;
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*move)(void* to, void* from);
        void (*destroy)(void*);
    };
    template <class Fn>
    static constexpr Ops kOps = {
        [](void* p, Args&&... args) -> R {
            return (*static_cast<Fn*>(p))(std::forward<Args>(args)...);
        },
        [](void* to, void* from) {
            ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
            static_cast<Fn*>(from)->~Fn();
        },
        [](void* p) { static_cast<Fn*>(p)->~Fn(); },
    };

    void MoveFrom(InlineFunction& other) {
        if (other._ops == nullptr)
            return;
        other._ops->move(_storage, other._storage);
        _ops = other._ops;
        other._ops = nullptr;
    }

    alignas(std::max_align_t) unsigned char _storage[Capacity];
    const Ops* _ops = nullptr;
};
