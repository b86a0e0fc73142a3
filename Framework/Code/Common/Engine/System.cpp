/*
 * Drives one engine step and the drawing of one view, and gives access to the shared services.
 * Update first takes in finished worker results, then advances time, the state switch, audio, the
 * current state and the indicators, in that order. Render sets one projection for both batches,
 * draws the state, and lays the fade veil, notifications and debug output over it. Everything
 * shared lives in ProgramServices: getters reach it through Owner() and cope with its absence,
 * while the setters and the step itself use State().
 */
#include "Framework/Code/Common/Engine/System.h"

#include <algorithm>
#include <vector>

#include <boost/format.hpp>

#include "Framework/Code/Common/Audio/Audio.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Engine/SystemState.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenFade.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Notifications.h"

namespace qrn {

namespace detail {

// The hooks are kept apart from ProgramServices, so they can be set while no owner exists.
SystemHooks& Hooks()
{
    static SystemHooks hooks;
    return hooks;
}

} // namespace detail

using detail::State;

namespace {
constexpr int32_t kBuildVersion[4] = {2, 5, 2, 1};
// On a single core, the main thread's sleep per update while a state loads (about one
// frame at 61 frames per second), so the worker gets the core.
constexpr double kLoadingYieldSeconds = 0.016393441;

// The getters answer null, zero or false while no owner exists (tests drive the state
// machine without one).
ProgramServices* Owner()
{
    return ProgramServices::GetCurrent();
}
} // namespace

// Both pointers are always written, so a reused context cannot keep batches from an earlier owner;
// without an owner they become null.
void PrepareRenderContext(RenderContext& context)
{
    ProgramServices* s = Owner();
    context.quadBatch = s != nullptr ? s->quadBatch.get() : nullptr;
    context.primitiveBatch = s != nullptr ? s->primitiveBatch.get() : nullptr;
}

const std::string& System::GetBuildVersionText()
{
    static const std::string text =
        (boost::format("%1%.%2%.%3%.%4%") % kBuildVersion[0] % kBuildVersion[1] % kBuildVersion[2] % kBuildVersion[3])
            .str();
    return text;
}

// The parameter is really a plain pointer, so the caller must provide room for four values.
void System::GetBuildVersion(int32_t out[4])
{
    std::copy(std::begin(kBuildVersion), std::end(kBuildVersion), out);
}

void System::Update(float step)
{
    try {
        // Pumping comes first so that work handed over by other threads, state requests included,
        // takes effect within this same update.
        MainThreadQueue::Pump();
    } catch (const AssertReleaseError& error) {
        // A worker's completion that finds broken data ends the program as a state's update does.
        ReportFatalError(error.what());
    }
    if (GetProcessorCount() < 2) {
        ThreadedWorkQueue* worker = GetWorkerQueue();
        if (worker != nullptr && worker->IsBusy()) {
            if (IsLoading())
                SleepSeconds(kLoadingYieldSeconds);
            else
                SleepSeconds(0.0);
        }
    }
    CheckWorkerError();
    // After a stall of 2 s the game advances by 0.1 s only, so the running time falls behind the
    // real clock. The cap also means that a 0.25 s fade phase takes at least three updates.
    step = std::min(step, kMaxStepSeconds);
    ProgramServices& s = State();
    s.runningTime += step;
    UpdateNotifications(step);
    DebugDraw::UpdateAll(step);
    // Once the error flag is set, time, notifications and debug output still advance, but the
    // state switch, audio, the current state and the indicators stand still.
    if (HasErrorFlag())
        return;
    // The hook is optional. It runs before the state machine, so a switch it requests starts
    // fading in this update.
    if (detail::Hooks().pollStateCommands)
        detail::Hooks().pollStateCommands();
    if (GetSwitchPhase() != SwitchIdle)
        UpdateStateMachine(step);
    FrameParams params;
    params.step = step;
    params.runningTime = s.runningTime;
    // Read after the state machine has moved: the update that completes a fade-in already reports
    // false. A switch requested by the state's own Update below shows up only in the next step.
    params.switching = GetSwitchPhase() != SwitchIdle;
    if (s.audio)
        UpdateAudio(*s.audio, params);
    // Fetched after the state machine ran, so a state built in this update also gets its first
    // Update here.
    if (GetCurrentState() != nullptr) {
        try {
            CallState(&AbstractSurface::Update, params);
        } catch (const AssertReleaseError& error) {
            ReportFatalError(error.what());
        }
    }
    UpdateIndicators(params);
}

void System::Render(RenderContext& context)
{
    PrepareRenderContext(context);
    ProgramServices& s = State();
    const std::vector<ScreenView>& views = GetScreenViews();
    fpRect visible;
    // A view index outside the list leaves the rectangle at its default value instead of reading
    // past the end.
    if (context.viewIndex >= 0 && static_cast<size_t>(context.viewIndex) < views.size())
        visible = views[context.viewIndex].visibleArea;
    ViewProjection projection;
    ViewProjection::SetOrthographic(visible, projection, Matrix4::Identity(), -kScreenDepthUnits, kScreenDepthUnits,
                                    true);
    // Both batches get the same projection, before the state draws, so quads and primitives share
    // one coordinate space.
    if (s.quadBatch)
        s.quadBatch->viewProjection = projection;
    if (s.primitiveBatch)
        s.primitiveBatch->viewProjection = projection;

    if (!HasErrorFlag() && GetCurrentState() != nullptr)
        CallState(&AbstractSurface::Draw, context);

    // The switch's fade level is the veil's alpha: a black veil growing over every view.
    ScreenFade fade;
    // With a duration of 1 the elapsed value is itself the fraction, so a fade level of 0.5 gives
    // a half-finished fade.
    fade.duration = 1.0f;
    fade.elapsed = GetFadeLevel();
    fade.toColor = 1;
    ScreenFade::Draw(fade, context);
    // Drawn after the veil, so notifications and debug output stay visible while the screen is
    // fully dark.
    DrawNotifications(context);
    DebugDraw::Draw(context);
}

std::shared_ptr<Indicator> System::CreateIndicator(const std::string& action, int32_t heightLimit)
{
    ProgramServices& s = State();
    auto indicator = std::make_shared<Indicator>(s.menuComponents.get(), action, "", 0, 0);
    // The first layout at scale 1 measures the natural height. If that exceeds the limit, a second
    // layout shrinks it: height 48 with limit 32 gives a scale of about 0.67. A limit of zero or
    // less means no limit, and a smaller indicator is never enlarged.
    indicator->Layout(1.0f);
    const float height = indicator->GetBounds().height;
    if (heightLimit > 0 && height > static_cast<float>(heightLimit))
        indicator->Layout(static_cast<float>(heightLimit) / height);
    // The list keeps only a weak reference, so the indicator lives as long as the caller holds the
    // returned pointer.
    s.indicators.push_back(indicator);
    return indicator;
}

// Dead entries are skipped and stay in the list until no indicator is alive; then the whole list
// is cleared. An indicator's Update must not create another indicator, since growing the list
// would invalidate this loop.
void System::UpdateIndicators(const FrameParams& params)
{
    ProgramServices& s = State();
    bool anyAlive = false;
    for (const std::weak_ptr<Indicator>& weak : s.indicators) {
        // The locked pointer keeps the indicator alive for the length of its own Update.
        if (std::shared_ptr<Indicator> indicator = weak.lock()) {
            anyAlive = true;
            indicator->Update(params.step);
        }
    }
    if (!anyAlive)
        s.indicators.clear();
}

void System::SetIndicatorFactory(IndicatorFactory factory)
{
    State().indicatorFactory = std::move(factory);
}

const System::IndicatorFactory& System::GetIndicatorFactory()
{
    // A static empty factory gives the returned reference something lasting to refer to when there
    // is no owner.
    static const IndicatorFactory none;
    return Owner() != nullptr ? Owner()->indicatorFactory : none;
}

// Counts list entries, including those whose indicator is already gone, so it can exceed the
// number alive.
size_t System::GetIndicatorReferenceCount()
{
    return Owner() != nullptr ? Owner()->indicators.size() : 0;
}

double System::GetRunningTime()
{
    return Owner() != nullptr ? Owner()->runningTime : 0.0;
}
void System::ResetRunningTime()
{
    State().runningTime = 0.0;
}
bool System::IsLoading()
{
    return Owner() != nullptr && Owner()->loading;
}
void System::SetLoading(bool loading)
{
    State().loading = loading;
}
// This and the following getters return borrowed pointers; the program's services keep ownership,
// so callers must not delete them.
SystemComponents* System::GetSystemComponents()
{
    return Owner() != nullptr ? Owner()->components.get() : nullptr;
}
AssetHandler* System::GetAssetHandler()
{
    return Owner() != nullptr ? Owner()->assets.get() : nullptr;
}
QuadBatch* System::GetQuadBatch()
{
    return Owner() != nullptr ? Owner()->quadBatch.get() : nullptr;
}
PrimitiveBatch* System::GetPrimitiveBatch()
{
    return Owner() != nullptr ? Owner()->primitiveBatch.get() : nullptr;
}

void System::SetPlatformComponents(std::shared_ptr<PlatformComponents> components)
{
    State().platform = std::move(components);
}

PlatformComponents* System::GetPlatformComponents()
{
    return Owner() != nullptr ? Owner()->platform.get() : nullptr;
}

} // namespace qrn
