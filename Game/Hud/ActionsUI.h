#pragma once
// The action bar of the battle HUD ("actionsui"): one ActionIcon per action the active unit may use,
// the choice of one by pointer, keys or gamepad, and the activate, guard, move, pause and cancel
// prompts of the tactics indicator bar. It performs nothing itself: the battle installs the three
// callbacks through which it asks for a selection, a cancel and a perform.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Actions/Action.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class ActionIcon;
class BracketIndicator;
class Frame;
class GameUIComponents;
class IndicatorBar;
class Label;
class ParticleManager;
class World;

class ActionsUI : public MenuItem
{
public:
    struct ActionEntry
    {
        ActionPtr action;
        ActionIcon* icon = nullptr; // owned by the bar's children
        int32_t order = 0;          // the definition's read order
    };

    // Which prompt the activate entry shows.
    enum PromptMode : int32_t
    {
        kPromptGuard = 0,
        kPromptMove = 1,
        kPromptAction = 2,
    };

    ActionsUI(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
              const SpriteRef& sprite);
    ~ActionsUI() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // The tactics panel hands over its indicator bar and description panel once.
    void AttachPanels(IndicatorBar* bar, MenuItem* description);
    // Clicks the first entry of that action name; true when that made a selection.
    bool SelectAction(std::string_view name);
    // Spawns the effect once on the first entry of that action name; false when none matches or it runs.
    bool HighlightAction(std::string_view name, std::string_view effect);
    // The union of the icons' screen rectangles; zero without icons.
    fpRect GetIconBounds() const;
    // Sorts and places the icons and the bracket after a change or a new scale.
    void Relayout();
    void Cycle(int32_t step);
    // True when the click made a selection.
    bool OnEntryClicked(const ActionEntry& entry);
    void Cancel();
    void Activate();
    void SelectEntryById(int32_t id);
    bool IsGuardUsable(const Actor& unit) const;
    // The description panel (ActionsUIDescription.cpp): the chosen action's name and texts, and its
    // damage sources or charge levels; show is false while the bar is inactive.
    void UpdateDescription(bool show, float dt);
    // The damage sources of the attack, one per line, beside their ranges, and the total.
    void ShowDamageDetails(const Actor& unit, const std::string& attackName);
    // The charge count and the levels of the charge ability, the current one marked.
    void ShowChargeCounters(const Actor& unit);
    // The dynamic panel's nine-part frame behind its content.
    void DrawDescriptionFrame(RenderContext& context);
    // One line per entry in display order: "action <i> <name>[ selected][ disabled]".
    std::vector<std::string> Dump() const;

    // (unit id, action, display text), (unit id), (unit id, action).
    std::function<void(Entity::ID, Action*, const std::string&)> selectCallback;
    std::function<void(Entity::ID)> cancelCallback;
    std::function<void(Entity::ID, Action*)> activateCallback;
    // What the HUD root answers: a pause menu, info card or popup is open; may the pause menu open,
    // and open it. Unset: nothing is open and the pause prompt does nothing.
    std::function<bool()> isModalOpen;
    std::function<bool()> canOpenPauseMenu;
    std::function<void()> openPauseMenu;
    // The input device in use; the program's by default.
    std::function<DeviceKind()> deviceSource;

    GameUIComponents* gameComponents = nullptr; // null outside a running game
    World* world = nullptr;
    std::vector<EventConnection> connections;
    std::shared_ptr<ParticleManager> particles;
    float iconScale = 1.0f;
    fpRect keepClearRect;
    bool inputBlocked = false;
    bool allSuppressed = false;
    bool rebuildEntries = true;
    bool resetSelection = true;
    bool showChargeDamage = false;
    bool showChargeHeal = false;
    bool inactive = true;
    bool bracketClipped = false;
    int32_t selectedIndex = -1;
    int32_t shownSelection = 0;
    int32_t promptMode = kPromptAction;
    Entity::ID actorId;
    std::vector<ActionEntry> entries;
    float descTextHeight = 0.0f;
    float scaleSlack = 0.0f;
    float descShift = 0.0f;
    float contentHeight = 0.0f;
    float descFade = 0.0f;
    // Set while a chosen action is described under "SelectActionHidesObjectives": the HUD root keeps
    // the status panel's objectives out of sight for the step.
    bool objectivesHidden = false;
    // The panel's authored layout position: the dynamic panel moves from there with its content.
    fpVector2 descBase;
    BracketIndicator* bracket = nullptr;
    MenuItem* descPanel = nullptr;
    Label* descHeader = nullptr;
    Label* descText = nullptr;
    MenuItem* damagePanel = nullptr;
    Label* damageNames = nullptr;
    Label* damageValues = nullptr;
    MenuItem* damageDivider = nullptr;
    MenuItem* totalPanel = nullptr;
    Label* totalName = nullptr;
    Label* totalValue = nullptr;
    IndicatorBar* indicatorBar = nullptr;
    std::shared_ptr<Frame> descFrame;
    int32_t cancelPrompt = -1;
    int32_t pausePrompt = -1;
    int32_t activatePrompt = 0;
    bool iconLayoutMissingLogged = false;

private:
    Actor* FindUnit() const;
    bool InTactics() const;
    bool HasValidSelection() const
    {
        return selectedIndex >= 0 && selectedIndex < static_cast<int32_t>(entries.size());
    }
    // True when the entries changed.
    bool SyncEntry(Actor& unit, Action& action);
    void RemoveEntry(size_t index);
    void ClearEntries();
    void ClearSelectionUnlessActed(const Actor* unit);
    void UpdateCancelPrompt(const Actor* unit);
    void UpdateActivatePrompt(const Actor* unit);
    void SetPromptDisabled(int32_t index, bool disabled);
    void OnGameStateChanged();
    void OnPromptClick();
    void OnGuardPressed();
    void OnGuardReleased();
    void OnPausePrompt();
    // The unit by actorId, unless it is gone or performing.
    Actor* PromptUnit() const;

    // Asked every frame.
    mutable HudMenuSettingsLookup menuSettings_;
};

} // namespace qrn
