#pragma once
// The game's component types that content files may name, added to the engine's own.

class ComponentRegistry;

// Every game type: those the shipped scenes use, then AddUnusedGameComponentTypes.
void AddGameComponentTypes(ComponentRegistry& registry);

// The types built and tested that no shipped scene uses yet: money and its panels, floating
// text, small effects, camera operations and a few more. Content may name them like any other;
// they are kept apart so that a reader knows the race does not run them. A type a shipped scene
// starts to use moves out of this group (tests/content/ComponentUseTest.cpp keeps it true).
void AddUnusedGameComponentTypes(ComponentRegistry& registry);
