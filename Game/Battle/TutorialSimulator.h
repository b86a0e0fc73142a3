#pragma once
// Teaches the controls: tutorial popups over a unit (once per campaign each), the popups tied to status
// modifiers, the button hints of the current input device, the tutorial indicators of the script nodes
// and the end-turn indicator. It never draws: it hands hint lists to the user interface.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/ButtonHint.h"

namespace qrn {

class Actor;
class Simulator;
class World;
struct TutorialIndicatorInfo;

class TutorialSimulator
{
public:
    static constexpr float kHintScale = 0.9f;
    static constexpr float kTutorialHintScale = 1.0f;
    // World units of the box around the aim point in which an enemy counts as targeted.
    static constexpr float kAimBoxUnits = 30.0f;

    TutorialSimulator(Simulator& simulator, World& world);
    TutorialSimulator(const TutorialSimulator&) = delete;
    TutorialSimulator& operator=(const TutorialSimulator&) = delete;

    // The debug walk and reset requests, and one popup of a running walk.
    void Update();
    // A popup over the unit, once per campaign; false when it was not shown.
    bool ShowTutorialPopupOnActor(const std::string& popup, Actor& unit);
    // For each modifier entry of the unit, the first modifier whose popup shows.
    void ShowModifierTutorials(Actor& unit);
    // The unit turn's button hints for the current device.
    void ShowButtonHint();
    void ShowTutorial(const std::string& name);
    void ShowAimTutorial(const std::string& name);
    void ShowTutorialAt(const std::string& name, const fpVector2& point);
    void ShowForceMoveHint(const std::string& name, const fpVector2& point);
    // Points at the end-turn control while the unit has nothing left to do.
    void UpdateEndTurnIndicator();
    // Tutorials on, shown popups forgotten.
    void ResetTutorials();

    // Whether a tutorial may show: no step unfinished, and roaming or the player's turn.
    bool CanShowTutorialNow() const;
    // The new flag of a tutorial: false only when the same tutorial is shown again after a device
    // switch. Remembers the tutorial and the device.
    bool NoteTutorial(const std::string& name);
    // The action's button plays its highlight when the active unit can use the action.
    bool HighlightAbility(const std::string& action);
    // An alerted unit of another faction overlaps the box around the active unit's aim point.
    bool IsEnemyAtAimPoint(const Actor& unit) const;

    // Where the current input device comes from; the engine's by default.
    void SetDeviceSource(std::function<DeviceKind()> source) { deviceSource_ = std::move(source); }
    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }
    const std::vector<ButtonHint>& GetMovementHints() const { return movementHints_; }
    const std::vector<ButtonHint>& GetAimingHints() const { return aimingHints_; }
    bool IsEndTurnHighlighted() const { return endTurnHighlighted_; }
    // The tutorial shown last, for the repeat test.
    const std::string& GetLastTutorialName() const { return lastTutorialName_; }

    // "game debug"/"testTutorialPopups" raises the walk, "game"/"tutorials" the reset.
    bool walkRequested = false;
    bool resetRequested = false;

private:
    DeviceKind CurrentDevice() const;
    Actor* ActivePlayerUnit() const;
    // Hands the hints over: one strip at the point plus the offset, unless every indicator was on target.
    void ShowTargetedHints(const std::vector<ButtonHint>& hints, bool allOnTarget, const fpVector2& point,
                           const fpVector2& offset, bool isNew);
    void ShowLocated(const std::vector<TutorialIndicatorInfo>& indicators, const std::string& name,
                     const fpVector2& point, bool checkHighlight);

    Simulator* simulator_; // not owned
    World* world_;         // not owned
    DeviceKind lastTutorialDevice_ = DeviceKind::None;
    std::string lastTutorialName_;
    DeviceKind endTurnDevice_ = DeviceKind::None;
    std::vector<ButtonHint> aimingHints_;
    std::vector<ButtonHint> movementHints_;
    bool endTurnHighlighted_ = false;
    // The popup walk's next position; -1 when no walk runs.
    std::int32_t walkPosition_ = -1;
    std::function<DeviceKind()> deviceSource_;
    std::vector<DebugCommandKey> debugCommands_;
};

} // namespace qrn
