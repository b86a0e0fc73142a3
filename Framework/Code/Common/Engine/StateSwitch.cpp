/*
 * Keeps the one current game state and runs the fades between states. A switch request only
 * records a target id and starts a fade-out; UpdateStateMachine later destroys the old state and
 * builds the new one, so a state may ask for a switch from inside its own methods. The phases run
 * from fading out through switching and fading in to idle. The machine, the factory table and the
 * quit hook are function-local statics created at first use, and a factory must be registered
 * before the switch that needs it.
 */
#include "Framework/Code/Common/Engine/StateSwitch.h"

#include <algorithm>
#include <map>
#include <string>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/Threads.h"

namespace qrn {

namespace {

struct StateMachine
{
    std::unique_ptr<StateSurface> current;
    int32_t currentId = kNoStateId;
    int32_t pendingId = kFirstStateId;
    // These start values describe a finished fade-out: the first UpdateStateMachine call finds no
    // state to destroy and moves on to switching, and the second builds state 0.
    int32_t phase = System::SwitchFadingOut;
    float fadeTimer = kFadePhaseSeconds;
    float fadeLevel = 1.0f;
    DeviceKind deviceKind = DeviceKind::MouseAndKeyboard;
    bool insideStateCall = false;
};

StateMachine& Machine()
{
    static StateMachine machine;
    return machine;
}

std::map<int32_t, StateFactory>& Factories()
{
    static std::map<int32_t, StateFactory> factories;
    return factories;
}

std::function<void()>& QuitHook()
{
    static std::function<void()> hook;
    return hook;
}

// Folds ids from 7 upwards to 0, so a Next request from state 6 computes 7 and wraps to the first
// state.
int32_t ClampStateId(int32_t id)
{
    return id >= kNoStateId ? kFirstStateId : id;
}

// The current state stays alive, and is still updated and drawn, until the fade-out has run its
// full phase.
void StartSwitch(int32_t id)
{
    StateMachine& m = Machine();
    if (m.phase == System::SwitchFadingOut)
        return; // a fade-out in progress keeps its target
    m.phase = System::SwitchFadingOut;
    m.fadeTimer = 0.0f;
    m.pendingId = id;
}

} // namespace

int32_t System::RequestState(const StateRequest& request)
{
    // The machine is the main thread's; a worker hands its requests over through the main queue.
    QRN_ASSERT(IsMainThread(), "A state was requested off the main thread");
    StateMachine& m = Machine();
    switch (request.mode) {
    case StateRequestNext:
        StartSwitch(ClampStateId(m.currentId + 1));
        break;
    case StateRequestSwitch:
        StartSwitch(ClampStateId(request.stateId));
        break;
    // Skips the ramp and, unlike StartSwitch, replaces the target of a fade-out already in
    // progress. The next UpdateStateMachine call destroys the old state and the one after it
    // builds the new one.
    case StateRequestSwitchNow:
        m.pendingId = ClampStateId(request.stateId);
        m.fadeTimer = kFadePhaseSeconds;
        m.fadeLevel = 1.0f;
        m.phase = SwitchFadingOut;
        break;
    case StateRequestRestart:
        StartSwitch(m.currentId);
        break;
    case StateRequestQuit:
        if (QuitHook())
            QuitHook()();
        break;
    default:
        break;
    }
    return 0;
}

StateSwitchCallback System::MakeStateSwitchCallback()
{
    return [](const StateRequest& request) { return System::RequestState(request); };
}

void System::UpdateStateMachine(float step)
{
    StateMachine& m = Machine();
    m.fadeTimer += step;
    if (m.fadeTimer >= kFadePhaseSeconds) {
        switch (m.phase) {
        case SwitchFadingOut:
            // With steps of 0.09 s the level is 0.9 at 0.18 s, and the next step reaches 0.27 s
            // without having shown full black. That call only sets the level to 1; the timer stays
            // past the phase length, so the following call goes on.
            if (m.fadeLevel < 1.0f) {
                // Always one fully dark frame before the old state goes.
                m.fadeLevel = 1.0f;
                return;
            }
            // The old state goes before the flush, so whatever it held is released by then, and
            // before the new state is built, so the two never exist together.
            m.current.reset();
            if (AssetHandler* assets = System::GetAssetHandler())
                assets->FlushUnused(1);
            // The timer is not reset here, so the very next call enters the switching case. The
            // update in between runs without a current state.
            m.phase = SwitchSwitching;
            break;
        case SwitchSwitching:
            m.currentId = m.pendingId;
            // Id, phase and timer are set before the factory runs. A switch requested from inside
            // the factory then starts a fresh fade-out instead of being overwritten afterwards. If
            // no factory is registered, the fade-in still runs, with no state behind it.
            m.phase = SwitchFadingIn;
            m.fadeTimer = 0.0f;
            m.current = CreateState(m.currentId, MakeStateSwitchCallback(), System::GetSystemComponents());
            // The program tests follow the states through the log.
            if (m.current != nullptr)
                LogLine(LogCategory::General, LogHandler::LevelNotice,
                        "State " + std::to_string(m.currentId) + " entered");
            break;
        default:
            m.phase = SwitchIdle;
            m.fadeTimer = 0.0f;
            m.fadeLevel = 0.0f;
            break;
        }
        return;
    }
    // The 0.2 s ramp is shorter than the 0.25 s phase. After 0.05 s the level is 0.25 when fading
    // out and 0.75 when fading in, and for the last 0.05 s it rests at its end value.
    float a = m.fadeTimer / kFadeRampSeconds;
    if (m.phase == SwitchFadingIn)
        a = 1.0f - a;
    m.fadeLevel = std::clamp(a, 0.0f, 1.0f);
}

void System::ResetStateMachine()
{
    StateMachine& m = Machine();
    m.current.reset();
    m.currentId = kNoStateId;
    m.phase = SwitchFadingOut;
    m.fadeTimer = kFadePhaseSeconds;
    m.fadeLevel = 1.0f;
    m.deviceKind = DeviceKind::MouseAndKeyboard;
    m.insideStateCall = false;
    m.pendingId = kFirstStateId;
}

// Destroys the state at once, so it must not be called from one of that state's own methods. Id
// and phase stay as they are.
void System::DestroyCurrentState()
{
    Machine().current.reset();
}

void System::RegisterStateFactory(int32_t id, StateFactory factory)
{
    Factories()[id] = std::move(factory);
}

bool System::HasStateFactory(int32_t id)
{
    return Factories().count(id) != 0;
}

void System::ClearStateFactories()
{
    Factories().clear();
}

std::unique_ptr<StateSurface> System::CreateState(int32_t id, const StateSwitchCallback& callback,
                                                  SystemComponents* components)
{
    auto it = Factories().find(id);
    // An empty function can be registered too, and calling it would throw, so it counts as no
    // factory.
    if (it == Factories().end() || !it->second)
        return nullptr;
    return it->second(callback, components);
}

StateSurface* System::GetCurrentState()
{
    return Machine().current.get();
}
int32_t System::GetCurrentStateId()
{
    return Machine().currentId;
}
int32_t System::GetPendingStateId()
{
    return Machine().pendingId;
}
int32_t System::GetSwitchPhase()
{
    return Machine().phase;
}
float System::GetFadeTimer()
{
    return Machine().fadeTimer;
}
float System::GetFadeLevel()
{
    return Machine().fadeLevel;
}
DeviceKind System::GetCurrentDeviceKind()
{
    return Machine().deviceKind;
}
bool System::IsInsideStateCall()
{
    return Machine().insideStateCall;
}
void System::SetInsideStateCall(bool inside)
{
    Machine().insideStateCall = inside;
}

void System::OnInput(UserInput& input)
{
    // The device kind is recorded even when the input reaches no state. The null test below is
    // required because CallState dereferences the current state unchecked.
    Machine().deviceKind = input.deviceKind;
    if (!System::HasErrorFlag() && GetCurrentState() != nullptr)
        CallState(&AbstractSurface::HandleInput, input);
}

void System::SetQuitHook(std::function<void()> hook)
{
    QuitHook() = std::move(hook);
}

const std::function<void()>& System::GetQuitHook()
{
    return QuitHook();
}

} // namespace qrn
