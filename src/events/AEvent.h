#pragma once
// The event bases: AEvent<> (no payload), AEvent<T1> and AEvent<T1, T2, ...>. Each concrete event
// class derives from one of them and adds nothing; the hub keeps one instance per class.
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

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "events/EventTrace.h"
#include "events/Handler.h"
#include "events/HandlerIndex.h"
#include "events/IEvent.h"
#include "platform/Object.h"
#include "platform/SceneGraph.h"

namespace vexoEventSystem {

namespace detail {
// The handlers of one event, in the order they were added. A removed handler leaves a hole that
// a raise skips; holes at the end go at once, the others when they outnumber the handlers (the
// list is then closed up in place). An index finds the last handler equal to a given one, so
// adding and removing cost the same however long the list is.
template <class... Args>
class HandlerList {
public:
    void Append(const Handler<Args...>& h) {
        Storage& s = Writable();
        const HandlerKey key = h.key();
        const int last = s.index.Find(key);
        s.entries.push_back({h, last});
        s.index.Set(key, static_cast<int>(s.entries.size() - 1));
        ++s.live;
    }
    // Removes the last handler equal to `h`; false if there is none.
    bool RemoveLast(const Handler<Args...>& h) {
        if (!_list)
            return false;
        const HandlerKey key = h.key();
        if (_list->index.Find(key) == HandlerIndex::kNone)
            return false;
        Storage& s = Writable();
        const int at = s.index.Find(key);
        Entry& removed = s.entries[static_cast<size_t>(at)];
        if (removed.sameBefore == HandlerIndex::kNone)
            s.index.Erase(key);
        else
            s.index.Set(key, removed.sameBefore);
        removed.handler = Handler<Args...>();
        --s.live;
        while (!s.entries.empty() && !s.entries.back().handler)
            s.entries.pop_back();
        if (s.entries.size() - s.live > std::max<size_t>(s.live, 16))
            CloseUp(s);
        return true;
    }
    void Invoke(Args... args) const {
        const std::shared_ptr<const Storage> snapshot = _list;
        if (!snapshot)
            return;
        for (const Entry& e : snapshot->entries) {
            if (e.handler)
                e.handler(args...);
        }
    }
    // Room for `handlers` handlers, and for the holes removals leave among them, so adding them
    // during play takes nothing from the heap.
    void Reserve(size_t handlers) {
        Storage& s = Writable();
        const size_t room = 2 * handlers + 16;
        if (s.entries.capacity() < room)
            s.entries.reserve(std::max(room, 2 * s.entries.capacity()));
        s.index.Reserve(handlers);
    }
    size_t size() const { return _list ? _list->live : 0; }
    size_t Count(const Handler<Args...>& h) const {
        size_t n = 0;
        if (_list) {
            for (const Entry& e : _list->entries)
                n += e.handler && e.handler == h ? 1 : 0;
        }
        return n;
    }

private:
    struct Entry {
        Handler<Args...> handler;  // empty: removed
        int sameBefore;            // the previous handler equal to this one, or kNone
    };
    struct Storage {
        std::vector<Entry> entries;
        HandlerIndex index;  // each handler's last position
        size_t live = 0;
    };

    // The list to change: the current one when no raise holds it (so a component enabled and
    // disabled every frame costs no allocation once the list has grown), otherwise a copy that
    // replaces it, leaving the raise its own.
    Storage& Writable() {
        if (!_list)
            _list = std::make_shared<Storage>();
        else if (_list.use_count() > 1)
            _list = std::make_shared<Storage>(*_list);
        return *_list;
    }

    // Drops the holes, keeping the order; the positions are found again.
    static void CloseUp(Storage& s) {
        size_t kept = 0;
        s.index.Clear();
        for (size_t i = 0; i < s.entries.size(); ++i) {
            Entry& e = s.entries[i];
            if (!e.handler)
                continue;
            const HandlerKey key = e.handler.key();
            e.sameBefore = s.index.Find(key);
            s.entries[kept] = e;
            s.index.Set(key, static_cast<int>(kept));
            ++kept;
        }
        s.entries.resize(kept);
    }

    std::shared_ptr<Storage> _list;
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
    // Room for `count` handlers without a subscriber: a pooled object that subscribes each time
    // it is lent out reserves, when it is made, for every copy of its kind.
    void ReserveListeners(size_t count) { callback.Reserve(count); }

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
    void ReserveListeners(size_t count) { callback.Reserve(count); }

protected:
    AEvent() = default;
    detail::HandlerList<T1> callback;
};

// Two payload values or more (an event that says where something happened carries x, y, z).
template <class T1, class T2, class... Rest>
class AEvent<T1, T2, Rest...> : public AEvent<> {
public:
    void AddListener(Handler<T1, T2, Rest...> handler) {
        if (handler)
            callback.Append(handler);
    }
    void RemoveListener(Handler<T1, T2, Rest...> handler) {
        if (handler)
            callback.RemoveLast(handler);
    }
    void Execute(T1 first, T2 second, Rest... rest) {
        if (EventTrace::sink() != nullptr) [[unlikely]] {
            const TraceValue values[2 + sizeof...(Rest)] = {
                ToTraceValue(first), ToTraceValue(second), ToTraceValue(rest)...};
            Trace(values, static_cast<int>(2 + sizeof...(Rest)));
        }
        callback.Invoke(first, second, rest...);
    }
    size_t listenerCount() const { return callback.size(); }
    void ReserveListeners(size_t count) { callback.Reserve(count); }

protected:
    AEvent() = default;
    detail::HandlerList<T1, T2, Rest...> callback;
};

}  // namespace vexoEventSystem
