#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/StateSurface.h"

namespace qrn {

class SystemComponents;

enum StateRequestMode : int32_t
{
    StateRequestNext = 0,
    StateRequestSwitch = 1,
    StateRequestSwitchNow = 2,
    StateRequestRestart = 3,
    StateRequestQuit = 4,
};

struct StateRequest
{
    int32_t mode = StateRequestNext;
    int32_t stateId = 0;
};

// Ids of the game states: the game registers 0..5 (0 is made first, after start-up and
// for an id past the last), the engine the error state.
constexpr int32_t kFirstStateId = 0;
constexpr int32_t kErrorStateId = 6;
// The current id before the first state exists.
constexpr int32_t kNoStateId = 7;
constexpr float kFadePhaseSeconds = 0.25f;
constexpr float kFadeRampSeconds = 0.2f;

using StateSwitchCallback = std::function<int32_t(const StateRequest&)>;
using StateFactory = std::function<std::unique_ptr<StateSurface>(const StateSwitchCallback&, SystemComponents*)>;

namespace System {

enum SwitchPhase : int32_t
{
    SwitchIdle = 0,
    SwitchFadingIn = 1,
    SwitchFadingOut = 2,
    SwitchSwitching = 3,
};

// The body of every state-switch callback; returns 0.
int32_t RequestState(const StateRequest& request);
StateSwitchCallback MakeStateSwitchCallback();
// Advances the fade and performs a switch; runs while the switch phase is not idle.
void UpdateStateMachine(float step);

// Start values: no state (id 7), fading out with the fade complete, pending id 0.
void ResetStateMachine();
// Deletes the current state without a fade.
void DestroyCurrentState();

void RegisterStateFactory(int32_t id, StateFactory factory);
bool HasStateFactory(int32_t id);
void ClearStateFactories();
std::unique_ptr<StateSurface> CreateState(int32_t id, const StateSwitchCallback& callback,
                                          SystemComponents* components);

StateSurface* GetCurrentState();
int32_t GetCurrentStateId();
int32_t GetPendingStateId();
int32_t GetSwitchPhase();
float GetFadeTimer();
float GetFadeLevel();
DeviceKind GetCurrentDeviceKind();
bool IsInsideStateCall();
void SetInsideStateCall(bool inside);

// Calls one operation of the current state; an exception passes through and leaves the
// inside-state-call flag set.
template <class Member, class Argument>
void CallState(Member member, Argument& argument)
{
    StateSurface* state = GetCurrentState();
    SetInsideStateCall(true);
    (state->*member)(argument);
    SetInsideStateCall(false);
}

// Listener of the InputHandler's input event.
void OnInput(UserInput& input);

// The quit hook: set by the platform start-up; called by a Quit request.
void SetQuitHook(std::function<void()> hook);
const std::function<void()>& GetQuitHook();

} // namespace System

} // namespace qrn
