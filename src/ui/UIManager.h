#pragma once
// The panel stack: shows one panel at a time on top, keeps the panels shown before it in a
// history so that a step back returns to them, and tells popups (shown over the current panel)
// from full panels (which replace it). The panels are set in the scene, one per type it can
// show: Game, LevelCompleted, FailedLevel, LockUI, Empty, TapToStart, YardPanel.
//
// The starting panels (tap to start, HUD) are active in the scene from the start and are not
// shown through the manager. A scene singleton: a second one destroys its own component.

#include <functional>
#include <stack>

#include "platform/Fields.h"
#include "platform/SceneGraph.h"
#include "ui/Panel.h"

class UIManager : public Component {
    TL_COMPONENT(UIManager)

    static inline Ref<UIManager> Instance;

    using OpenPanelDelegate = std::function<void(Panel::Type)>;
    // Called with the type of the panel that has come on top; nothing in the game sets it.
    OpenPanelDelegate OpenedPanel;

    // --- designer settings
    Ref<Panel> lockUIPanel;
    Ref<Panel> emptyPanel;
    Ref<Panel> tapToStart;
    Ref<Panel> gamePanel;
    Ref<Panel> levelCompleted;
    Ref<Panel> levelFailed;
    Ref<Panel> yardPanel;

    TL_FIELDS(UIManager, t) {
        t.Field("lockUIPanel", &UIManager::lockUIPanel);
        t.Field("emptyPanel", &UIManager::emptyPanel);
        t.Field("tapToStart", &UIManager::tapToStart).Required();
        t.Field("gamePanel", &UIManager::gamePanel).Required();
        t.Field("levelCompleted", &UIManager::levelCompleted).Required();
        t.Field("levelFailed", &UIManager::levelFailed).Required();
        t.Field("yardPanel", &UIManager::yardPanel);
    }
    // The four panels a level's flow shows must be set, and every panel set must be of the type
    // it stands for.
    void CheckContent(FieldContext& context) const;

    // --- showing
    void ShowPanel(Panel::Type panelType, bool isPopup, bool removePreviousPanels);
    // Puts a panel into the history without showing it.
    void AddToPreviousPanels(Panel::Type panelType, bool isPopup, bool removePreviousPanels);
    // Drops every panel of that type from the history; the others keep their order.
    void RemoveFromPreviousPanels(Panel::Type panelTypeToRemove);
    // Back one step; the type now on top, or None when the history is empty.
    Panel::Type ReturnToPreviousPanel();
    // The same after `delay` seconds of game time; returns at once the type that will come back.
    Panel::Type ReturnToPreviousPanelWithDelay(float delay);

    // --- queries (None when there is no such panel)
    Panel::Type GetTopPanelOrPopupType() const { return TypeOf(topPanelOrPopup.get()); }
    Panel::Type GetCurrentPanelType() const { return TypeOf(currentPanel.get()); }
    Panel::Type GetLastPanelType() const { return TypeOf(lastShownPanel.get()); }
    Panel::Type GetFirstPreviousPanelType() const;
    size_t previousPanelCount() const { return previousPanels.size(); }
    // The panel the manager shows for a type (remembered in tempPanel); null for other types.
    Panel* SelectPanel(Panel::Type panelType);

    // --- state
    Ref<Panel> topPanelOrPopup;
    std::stack<Ref<Panel>> previousPanels;
    Ref<Panel> currentPanel;
    Ref<Panel> lastShownPanel;
    Ref<Panel> tempPanel;

protected:
    void OnCreated() override;

private:
    static Panel::Type TypeOf(const Panel* panel) {
        return panel != nullptr ? panel->panelType : Panel::Type::None;
    }
    static void SetFilter(Panel& panel, bool active);
    Routine ReturnAfter(float delay);

    std::stack<Ref<Panel>> tempStack;
};
