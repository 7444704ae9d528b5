/*
 * Finds a pool type's name by scanning the enum's name table.
 */
#include "rails/Pools.h"

std::string_view Pools::GetTypeStr(Types type) {
    for (const auto& [value, name] : EnumNames<Types>::kValues) {
        if (value == type)
            return name;
    }
    return {};
}
