#pragma once
// Base of everything the engine owns (scene objects and components), and Ref, the weak reference
// that game code holds to them. A destroyed object counts as absent at once: every Ref to it reads
// as null from the moment Destroy is called, although its hooks run at the end of the frame.

#include <cstddef>
#include <memory>
#include <type_traits>

class Object {
public:
    virtual ~Object();

    // Unique among all objects of the process; never reused.
    int instanceId() const { return _instanceId; }
    // False from the moment the object is destroyed.
    bool alive() const { return _life->object != nullptr; }

    struct LifeToken {
        Object* object;
    };

protected:
    Object();
    // A copy is a new object with its own identity.
    Object(const Object&);
    Object& operator=(const Object&) = delete;

private:
    friend class Engine;
    template <class T>
    friend class Ref;
    void MarkDestroyed() { _life->object = nullptr; }

    std::shared_ptr<LifeToken> _life;
    int _instanceId;
};

// True if `o` is non-null and not destroyed.
inline bool IsAlive(const Object* o) {
    return o != nullptr && o->alive();
}

// A weak reference to an engine object: null once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object)  // NOLINT: implicit, like a pointer
        : _ptr(object), _life(object ? static_cast<const Object*>(object)->_life : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)  // NOLINT
        : _ptr(other.raw()), _life(other._life) {}

    T* get() const { return _life && _life->object ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The object this was set to, dead or alive: only to compare, never to dereference (a dead
    // object may already be freed). For remapping copied references.
    T* raw() const { return _ptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    template <class U>
    friend class Ref;
    T* _ptr = nullptr;
    std::shared_ptr<Object::LifeToken> _life;
};
