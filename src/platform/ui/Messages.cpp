/*
 * Keeps one table of operations by name and component type, and runs them on an object's
 * components. Sending first picks an entry for each live component, then calls the picks in
 * component order. The picks point into the table, so no operation may be registered while a send
 * is running.
 */
#include "platform/ui/Messages.h"

#include "platform/Log.h"

std::vector<MessageRegistry::Entry>& MessageRegistry::Entries() {
    // A function-local table, so that registrations from other files' static initializers work.
    static std::vector<Entry> entries;
    return entries;
}

void MessageRegistry::Add(std::string_view name, std::type_index type, bool (*matches)(Component&),
                          std::function<void(Component&)> call) {
    for (Entry& e : Entries()) {
        if (e.name == name && e.type == type) {
            // The same name and type again replaces the operation, so a repeated registration does
            // not add a second entry.
            e.call = std::move(call);
            return;
        }
    }
    Entries().push_back({std::string(name), type, matches, std::move(call)});
}

bool MessageRegistry::IsRegistered(std::string_view name) {
    for (const Entry& e : Entries()) {
        if (e.name == name)
            return true;
    }
    return false;
}

const MessageRegistry::Entry* MessageRegistry::EntryFor(Component& c, std::string_view name) {
    const std::type_index type(typeid(c));
    const Entry* base = nullptr;
    for (const Entry& e : Entries()) {
        if (e.name != name)
            continue;
        if (e.type == type)
            return &e;
        // A base type is only a fallback, so the search goes on: an exact match may come later in
        // the table.
        if (base == nullptr && e.matches(c))
            base = &e;
    }
    return base;
}

int MessageRegistry::Send(SceneObject& target, std::string_view name) {
    if (!target.alive() || !target.activeInHierarchy())
        return 0;
    // Chosen before any runs, since an operation may add or destroy components.
    struct Pending {
        Ref<Component> component;
        const Entry* entry;
    };
    constexpr size_t kMaxReceivers = 64;
    Pending pending[kMaxReceivers];
    size_t count = 0;
    for (const auto& c : target.components()) {
        if (!c->alive())
            continue;
        const Entry* e = EntryFor(*c, name);
        if (e == nullptr)
            continue;
        // Receivers past the limit are left out with an error; those already picked still run.
        if (count == kMaxReceivers) {
            Log::Errorf("SendMessage {}: more than {} receivers on {}", name, kMaxReceivers,
                        target.path());
            break;
        }
        pending[count++] = {c.get(), e};
    }
    int ran = 0;
    for (size_t i = 0; i < count; ++i) {
        // A component destroyed by an earlier operation is skipped and not counted.
        if (Component* c = pending[i].component.get()) {
            pending[i].entry->call(*c);
            ++ran;
        }
    }
    return ran;
}

int SendMessage(SceneObject& target, std::string_view message) {
    const int ran = MessageRegistry::Send(target, message);
    if (ran == 0)
        Log::Warningf("SendMessage {} has no receiver on {}", message, target.path());
    return ran;
}
