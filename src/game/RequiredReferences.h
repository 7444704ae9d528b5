#pragma once
// Content checks the game's components share: a reference the component relies on must name an
// object, and a by-name message must be one some component offers. Each error names the field.

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/Fields.h"
#include "platform/ui/Messages.h"

class RequiredReferences {
public:
    // One error per (field, set) pair whose reference is not set, saying `why` it is needed.
    static void Check(FieldContext& context,
                      std::initializer_list<std::pair<const char*, bool>> references,
                      const char* why) {
        for (const auto& [field, set] : references) {
            if (!set) {
                FieldContext::Scope scope(context, field);
                context.Error(std::string("must name an object of the scene; ") + why);
            }
        }
    }

    static void CheckMessage(FieldContext& context, const char* field, const std::string& name) {
        if (MessageRegistry::IsRegistered(name))
            return;
        FieldContext::Scope scope(context, field);
        std::string message = "\"";
        message += name;
        message += "\" is no operation any component offers";
        context.Error(message);
    }
};
