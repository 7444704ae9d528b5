#pragma once
// The by-name message: SendMessage(object, "Name") runs the operation "Name" on every component
// of the object whose type registered one, so scene data can call code it names in text (a
// button that calls a panel's operation, an animation event).
//
// A component type registers its operations once, before they are sent, e.g. next to the class:
//
//     const bool kRegistered = (MessageRegistry::Register<Panel>("Show", &Panel::Show), true);
//
// A component receives a message once, through the operation registered for its own type if
// there is one, otherwise through the first registered base type it derives from.

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/SceneGraph.h"

class MessageRegistry {
public:
    template <class T>
    static void Register(std::string_view name, void (T::*operation)()) {
        static_assert(std::is_base_of_v<Component, T>, "messages are sent to components");
        Add(
            name, std::type_index(typeid(T)),
            [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
            [operation](Component& c) { (static_cast<T&>(c).*operation)(); });
    }

    // Runs `name` on the live components of an active object; returns how many ran it.
    static int Send(SceneObject& target, std::string_view name);
    // Whether some type registered `name`; for content checks.
    static bool IsRegistered(std::string_view name);

private:
    struct Entry {
        std::string name;
        std::type_index type;
        bool (*matches)(Component&);
        std::function<void(Component&)> call;
    };
    static void Add(std::string_view name, std::type_index type, bool (*matches)(Component&),
                    std::function<void(Component&)> call);
    static const Entry* EntryFor(Component& c, std::string_view name);
    static std::vector<Entry>& Entries();
};

// MessageRegistry::Send; a message nobody receives logs a warning naming the object.
int SendMessage(SceneObject& target, std::string_view message);
