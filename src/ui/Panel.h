#pragma once
// A full-screen panel of the user interface: the HUD, tap to start, the end panels. UIManager
// shows one panel at a time on top and keeps the ones shown before it in a history; a popup is
// shown over the current panel instead of replacing it. A panel may carry a filter image, an
// overlay object that the manager keeps active exactly while the panel is on top.
//
// Every panel kind derives from Panel and lists the panel fields first in its own table
// (AddPanelFields).

#include <cstdint>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"

class Panel : public Component {
    TL_COMPONENT(Panel)

    // Stored as 32-bit integers; the values never change.
    enum class Type : int32_t {
        None = 0,
        Main = 5,
        Game = 10,
        Upgrade = 15,
        Revive = 16,
        WheelOfFortune = 20,
        ChestRoom = 25,
        LevelCompleted = 30,
        FailedLevel = 40,
        Continue = 45,
        SingleChest = 50,
        Tutorial = 60,
        Rate = 70,
        LockUI = 160,
        Empty = 170,
        Shop = 190,
        ItemUnlockedPanel = 210,
        Settings = 220,
        LevelSelection = 250,
        Loading = 260,
        TapToStart = 265,
        YardPanel = 270,
    };

    // --- designer settings
    Type panelType = Type::None;
    bool isAlwaysPopup = false;
    // Shown exactly while this panel is on top; none for a panel without one.
    Ref<SceneObject> filterImage;

    // --- state kept by UIManager
    // Whether its latest showing was as a popup.
    bool isCurrentlyPopup = false;
    // True once shown through ShowPanel, false once ShowPanel closed it.
    bool isCurrentlyOpen = false;

    template <class T>
    static void AddPanelFields(FieldTable<T>& t) {
        t.Field("panelType", &T::panelType);
        t.Field("isAlwaysPopup", &T::isAlwaysPopup);
        t.Field("filterImage", &T::filterImage);
    }
    TL_FIELDS(Panel, t) { AddPanelFields(t); }
};

TL_ENUM_NAMES(Panel::Type, {Panel::Type::None, "None"}, {Panel::Type::Main, "Main"},
              {Panel::Type::Game, "Game"}, {Panel::Type::Upgrade, "Upgrade"},
              {Panel::Type::Revive, "Revive"}, {Panel::Type::WheelOfFortune, "WheelOfFortune"},
              {Panel::Type::ChestRoom, "ChestRoom"},
              {Panel::Type::LevelCompleted, "LevelCompleted"},
              {Panel::Type::FailedLevel, "FailedLevel"}, {Panel::Type::Continue, "Continue"},
              {Panel::Type::SingleChest, "SingleChest"}, {Panel::Type::Tutorial, "Tutorial"},
              {Panel::Type::Rate, "Rate"}, {Panel::Type::LockUI, "LockUI"},
              {Panel::Type::Empty, "Empty"}, {Panel::Type::Shop, "Shop"},
              {Panel::Type::ItemUnlockedPanel, "ItemUnlockedPanel"},
              {Panel::Type::Settings, "Settings"}, {Panel::Type::LevelSelection, "LevelSelection"},
              {Panel::Type::Loading, "Loading"}, {Panel::Type::TapToStart, "TapToStart"},
              {Panel::Type::YardPanel, "YardPanel"});
