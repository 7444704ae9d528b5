#pragma once
// The game's component types that content files may name, added to the engine's own.

class ComponentRegistry;

void AddGameComponentTypes(ComponentRegistry& registry);
