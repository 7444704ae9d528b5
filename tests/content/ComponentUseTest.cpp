// The registry's group of types no shipped scene uses stays true: every type in it is named by
// no content file, and every other game type is named by at least one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "game/GameComponentTypes.h"
#include "platform/Fields.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every "type" a component entry of `value` names, at any depth.
void CollectTypes(const json& value, std::set<std::string>& types) {
    if (value.is_object()) {
        const auto type = value.find("type");
        if (type != value.end() && type->is_string())
            types.insert(type->get<std::string>());
        for (const auto& [key, member] : value.items())
            CollectTypes(member, types);
    } else if (value.is_array()) {
        for (const json& element : value)
            CollectTypes(element, types);
    }
}

std::set<std::string> TypesNamedByContent() {
    std::set<std::string> types;
    const fs::path content = fs::path(TRACKLAYER_SOURCE_DIR) / "content";
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        CollectTypes(json::parse(in), types);
    }
    return types;
}

std::set<std::string> Names(const ComponentRegistry& registry) {
    std::set<std::string> names;
    for (const ComponentRegistry::Entry& e : registry.entries())
        names.insert(e.name);
    return names;
}

TEST(ComponentUse, TheUnusedGroupHoldsExactlyTheGameTypesNoContentNames) {
    const std::set<std::string> named = TypesNamedByContent();
    ComponentRegistry unused;
    AddUnusedGameComponentTypes(unused);
    ComponentRegistry all;
    AddGameComponentTypes(all);
    const std::set<std::string> unusedNames = Names(unused);
    ASSERT_FALSE(unusedNames.empty());
    for (const std::string& name : Names(all)) {
        if (unusedNames.count(name) != 0)
            EXPECT_EQ(named.count(name), 0u)
                << name << " is used by content now: move it out of AddUnusedGameComponentTypes";
        else
            EXPECT_EQ(named.count(name), 1u)
                << name << " is named by no content file: register it with "
                           "AddUnusedGameComponentTypes";
    }
}

}  // namespace
