#pragma once
// The battle HUD panel: the action bar, the crew portraits, the minimap area, the top status bar
// and two indicator bars, plus the turn banner and the minimap panel it owns. It decides which of
// its areas show, keeps pointer presses on its areas away from the battle, scales the bar and the
// portraits to the view width and turns the World's interaction hint into an "activate" prompt.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/IndicatorBarEntry.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/World/Entity.h"

namespace qrn {

class Action;
class ActionsUI;
class Button;
class CrewUI;
class GameUIComponents;
class IndicatorBar;
class Label;
class MenuDefinition;
class MiniMapMenu;
class StatusBar;
class TurnUI;
class World;

class TacticsUI : public Menu
{
public:
    // Widening of the hit areas that keep a pointer press from the battle.
    static constexpr float kIconShieldMargin = 16.0f;
    static constexpr float kPortraitShieldMargin = 10.0f;
    static constexpr float kMinimapButtonShieldMargin = 16.0f;
    // The free width on each side of the action bar that gives scale 1.
    static constexpr float kScaleReferenceWidth = 600.0f;
    // Rectangles closer than this are the same.
    static constexpr float kRectTolerance = 1e-5f;
    // The crew name label's "shown for good" time.
    static constexpr float kCrewNameHoldSeconds = 100.0f;

    explicit TacticsUI(GameUIComponents* components);
    ~TacticsUI() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Scales the action bar and the portraits to the view width; runs on every resize.
    void ApplyScale();
    // The scale ApplyScale hands on: the free width beside the bar over the reference, clamped.
    float ComputeScale() const;
    // The turn banner follows its panel under the portraits.
    void KeepTurnUIUnderCrew();
    // Asks the battle to use the active unit's "activate" action.
    void Interact();
    // Some pointer press or release in this input falls on a HUD area the battle must not see.
    bool IsOverHudArea(const UserInput& input) const;

    // (unit id, action, text): installed by the battle; the interaction prompt does nothing until then.
    std::function<void(Entity::ID, Action*, const std::string&)> interactionCallback;
    std::shared_ptr<TurnUI> turnUI;           // owned (items live in shared references)
    std::shared_ptr<MiniMapMenu> miniMapMenu; // owned; may be absent
    ActionsUI* actionsArea = nullptr;         // children, not owned
    CrewUI* crewArea = nullptr;
    MenuItem* mapArea = nullptr;
    Button* minimapButton = nullptr;
    StatusBar* statusBar = nullptr;
    IndicatorBar* bottomBar = nullptr;
    IndicatorBar* actionsBar = nullptr;
    Label* crewNameLabel = nullptr;
    MenuItem* actionDescPanel = nullptr;
    MenuItem* turnPanel = nullptr;
    float crewNameTimer = 0.0f;
    GameUIComponents* gameComponents = nullptr;
    World* world = nullptr;
    std::vector<EventConnection> viewConnections;
    std::string lastHint;
    int32_t interactionEntryIndex = 0;
    // The view the pointer was last over (the active input layer).
    int32_t activeInputLayer = 0;
    // The UserInterface's answers; unset, nothing is open.
    std::function<bool()> isModalOpen;
    std::function<bool()> isOpaqueMenuOpen;
    std::function<bool()> canOpenPauseMenu;
    std::function<void()> togglePauseMenu;

private:
    bool InMapMode() const;
    // No encounter runs (the free roaming between encounters).
    bool NoEncounter() const;
    bool ModalOpen() const { return isModalOpen && isModalOpen(); }
    bool OpaqueMenuOpen() const { return isOpaqueMenuOpen && isOpaqueMenuOpen(); }
    bool MinimapVisible() const;
    void OnPauseEntry();
    // The settings are the frame's, looked up once.
    void UpdateInteractionPrompt(const MenuDefinition& menu);
    void UpdateCrewName(float dt, const MenuDefinition& menu);
    IndicatorBarEntry MakeInteractionEntry(const std::string& text);

    // Asked every frame.
    mutable HudMenuSettingsLookup menuSettings_;
};

} // namespace qrn
