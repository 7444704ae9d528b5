/*
 * Runs panel changes as moves between a top slot and a stack. ShowPanel pushes the old top onto
 * the history, unless the history is being dropped, and puts the new panel in the slot;
 * ReturnToPreviousPanel hides the top and pops the history back into it. currentPanel follows only
 * full panels, so it still names the panel beneath while a popup is on top. The type-to-panel
 * lookup goes through SelectPanel, which also overwrites tempPanel. The history holds references
 * that may read null once a panel is destroyed, so its readers allow for that.
 */
#include "ui/UIManager.h"

#include <string>

#include "platform/Log.h"
#include "platform/Time.h"

namespace {
// Looks the name up in the enum's name table; a value without an entry gives "?", so log lines can
// still be written.
std::string_view NameOf(Panel::Type type) {
    for (const auto& [value, name] : EnumNames<Panel::Type>::kValues) {
        if (value == type)
            return name;
    }
    return "?";
}
}  // namespace

void UIManager::CheckContent(FieldContext& context) const {
    struct Slot {
        const char* field;
        const Ref<Panel>* panel;
        Panel::Type type;
        bool required;
    };
    // The three optional panels may stay unset, but when set they must pass the same type check as
    // the required ones.
    const Slot slots[] = {
        {"lockUIPanel", &lockUIPanel, Panel::Type::LockUI, false},
        {"emptyPanel", &emptyPanel, Panel::Type::Empty, false},
        {"tapToStart", &tapToStart, Panel::Type::TapToStart, true},
        {"gamePanel", &gamePanel, Panel::Type::Game, true},
        {"levelCompleted", &levelCompleted, Panel::Type::LevelCompleted, true},
        {"levelFailed", &levelFailed, Panel::Type::FailedLevel, true},
        {"yardPanel", &yardPanel, Panel::Type::YardPanel, false},
    };
    for (const Slot& slot : slots) {
        // The scope lasts for one turn of the loop, so an error is reported under that slot's
        // field name.
        FieldContext::Scope field(context, slot.field);
        const Panel* panel = slot.panel->get();
        if (panel == nullptr) {
            if (slot.required)
                context.Error("must name an object with a panel; the level shows it");
            continue;
        }
        if (panel->panelType != slot.type) {
            context.Error("names a panel of type " + std::string(NameOf(panel->panelType)) +
                          ", not " + std::string(NameOf(slot.type)));
        }
    }
}

void UIManager::OnCreated() {
    // The first instance keeps the singleton; a later one leaves before it touches Instance.
    if (Instance && Instance.get() != this) {
        Destroy(this);
        return;
    }
    Instance = this;
    previousPanels = {};
}

Panel* UIManager::SelectPanel(Panel::Type panelType) {
    Panel* panel = nullptr;
    switch (panelType) {
        case Panel::Type::Game:
            panel = gamePanel.get();
            break;
        case Panel::Type::LevelCompleted:
            panel = levelCompleted.get();
            break;
        case Panel::Type::FailedLevel:
            panel = levelFailed.get();
            break;
        case Panel::Type::LockUI:
            panel = lockUIPanel.get();
            break;
        case Panel::Type::Empty:
            panel = emptyPanel.get();
            break;
        case Panel::Type::TapToStart:
            panel = tapToStart.get();
            break;
        case Panel::Type::YardPanel:
            panel = yardPanel.get();
            break;
        default:
            break;
    }
    tempPanel = panel;
    return panel;
}

void UIManager::SetFilter(Panel& panel, bool active) {
    if (panel.filterImage)
        panel.filterImage->SetActive(active);
}

void UIManager::ShowPanel(Panel::Type panelType, bool isPopup, bool removePreviousPanels) {
    // The history is cleared before the lookup, so it is empty afterwards even when no panel of
    // the type is found.
    if (removePreviousPanels)
        previousPanels = {};
    Panel* shown = SelectPanel(panelType);
    if (shown == nullptr) {
        Log::Errorf("UIManager on \"{}\": no panel of type {} to show", sceneObject().path(),
                    NameOf(panelType));
        return;
    }
    // A popup needs a full panel beneath it. When nothing has been shown through the manager yet,
    // currentPanel is null, and even a panel marked isAlwaysPopup is shown as a full one.
    shown->isCurrentlyPopup = currentPanel ? (shown->isAlwaysPopup || isPopup) : false;
    if (!shown->isCurrentlyPopup)
        currentPanel = shown;
    Panel* top = topPanelOrPopup.get();
    if (top != nullptr) {
        // The old top stays active in one case only: it is a full panel and the new one is a
        // popup. With Game on top, a LockUI popup leaves Game visible beneath it, while
        // LevelCompleted as a full panel hides it. An old popup is closed whatever comes next.
        if (top->isCurrentlyPopup || !shown->isCurrentlyPopup) {
            top->isCurrentlyOpen = false;
            top->sceneObject().SetActive(false);
        }
        if (!removePreviousPanels)
            previousPanels.push(top);
        // The old top loses its filter even when it stays visible, so the filter moves to the new
        // top.
        SetFilter(*top, false);
    }
    lastShownPanel = top;
    topPanelOrPopup = shown;
    shown->sceneObject().SetActive(true);
    shown->isCurrentlyOpen = true;
    SetFilter(*shown, true);
    // Called last, when the stack, the flags and the active states already describe the new panel,
    // so a handler can query the manager.
    if (OpenedPanel)
        OpenedPanel(shown->panelType);
}

void UIManager::AddToPreviousPanels(Panel::Type panelType, bool isPopup,
                                    bool removePreviousPanels) {
    if (removePreviousPanels)
        previousPanels = {};
    Panel* panel = SelectPanel(panelType);
    if (panel == nullptr) {
        Log::Errorf("UIManager on \"{}\": no panel of type {} for the history",
                    sceneObject().path(), NameOf(panelType));
        return;
    }
    // The lowest entry of the history is stored as a full panel, since nothing lies beneath it.
    // After removePreviousPanels the history is empty, so isPopup has no effect then.
    panel->isCurrentlyPopup = previousPanels.empty() ? false : (panel->isAlwaysPopup || isPopup);
    previousPanels.push(panel);
}

void UIManager::RemoveFromPreviousPanels(Panel::Type panelTypeToRemove) {
    // Popping into tempStack reverses the order and pushing back reverses it again. With Game,
    // Empty, YardPanel from bottom to top, removing Empty leaves Game on the bottom and YardPanel
    // on top. A destroyed panel counts as type None, so it stays unless None is asked for.
    while (!previousPanels.empty()) {
        Ref<Panel> panel = previousPanels.top();
        previousPanels.pop();
        if (TypeOf(panel.get()) != panelTypeToRemove)
            tempStack.push(panel);
    }
    while (!tempStack.empty()) {
        previousPanels.push(tempStack.top());
        tempStack.pop();
    }
}

Panel::Type UIManager::ReturnToPreviousPanel() {
    if (previousPanels.empty())
        return Panel::Type::None;
    // Reached only when there is something to return to; with an empty history the top panel stays
    // as it is.
    if (Panel* top = topPanelOrPopup.get()) {
        SetFilter(*top, false);
        top->sceneObject().SetActive(false);
    }
    lastShownPanel = topPanelOrPopup;
    topPanelOrPopup = previousPanels.top();
    previousPanels.pop();
    Panel* back = topPanelOrPopup.get();
    if (back == nullptr)  // destroyed while in the history
        return Panel::Type::None;
    back->sceneObject().SetActive(true);
    // The popup flag is the one set when the panel was shown or put into the history. A returning
    // popup leaves currentPanel alone.
    if (!back->isCurrentlyPopup)
        currentPanel = back;
    SetFilter(*back, true);
    if (OpenedPanel)
        OpenedPanel(back->panelType);
    return back->panelType;
}

Panel::Type UIManager::GetFirstPreviousPanelType() const {
    return previousPanels.empty() ? Panel::Type::None : TypeOf(previousPanels.top().get());
}

Panel::Type UIManager::ReturnToPreviousPanelWithDelay(float delay) {
    // Read before the routine starts, while the entry is still on the history. It is a forecast: a
    // panel shown or removed during the wait changes what really comes back.
    const Panel::Type coming = GetFirstPreviousPanelType();
    StartRoutine(ReturnAfter(delay));
    return coming;
}

Routine UIManager::ReturnAfter(float delay) {
    co_await WaitSeconds(delay);
    ReturnToPreviousPanel();
}
