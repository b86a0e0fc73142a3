#include "Framework/Code/Common/Engine/System.h"

#include <algorithm>
#include <vector>

#include <boost/format.hpp>

#include "Framework/Code/Common/Audio/Audio.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Engine/AssetHandler.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/FrameParams.h"
#include "Framework/Code/Common/Engine/MainError.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Engine/SystemState.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Engine/Threads.h"
#include "Framework/Code/Common/Engine/WorkQueue.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderResources.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Notifications.h"

namespace qrn {

namespace detail {

SystemState& State()
{
    static SystemState state;
    return state;
}

SystemHooks& Hooks()
{
    static SystemHooks hooks;
    return hooks;
}

} // namespace detail

using detail::State;
using detail::SystemState;

namespace {
constexpr int32_t kBuildVersion[4] = {2, 5, 2, 1};
} // namespace

void PrepareRenderContext(RenderContext& context)
{
    context.quadBatch = State().quadBatch.get();
    context.primitiveBatch = State().primitiveBatch.get();
}

const std::string& System::GetBuildVersionText()
{
    static const std::string text =
        (boost::format("%1%.%2%.%3%.%4%") % kBuildVersion[0] % kBuildVersion[1] % kBuildVersion[2] % kBuildVersion[3])
            .str();
    return text;
}

void System::GetBuildVersion(int32_t out[4])
{
    std::copy(std::begin(kBuildVersion), std::end(kBuildVersion), out);
}

std::shared_ptr<Indicator> System::CreateIndicator(const std::string& action, int32_t heightLimit)
{
    SystemState& s = State();
    auto indicator = std::make_shared<Indicator>(s.menuComponents.get(), action, "", 1.0f, false);
    const float height = indicator->GetBounds().height;
    if (heightLimit > 0 && height > static_cast<float>(heightLimit))
        indicator->Layout(static_cast<float>(heightLimit) / height);
    s.indicators.push_back(indicator);
    return indicator;
}

void System::UpdateIndicators(const FrameParams& params)
{
    SystemState& s = State();
    bool anyAlive = false;
    for (const std::weak_ptr<Indicator>& weak : s.indicators)
    {
        if (std::shared_ptr<Indicator> indicator = weak.lock())
        {
            anyAlive = true;
            indicator->Update(params);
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
    return State().indicatorFactory;
}

size_t System::GetIndicatorReferenceCount()
{
    return State().indicators.size();
}

double System::GetRunningTime() { return State().runningTime; }
void System::ResetRunningTime() { State().runningTime = 0.0; }
bool System::IsLoading() { return State().loading; }
void System::SetLoading(bool loading) { State().loading = loading; }
SystemComponents* System::GetSystemComponents() { return State().components.get(); }
AssetHandler* System::GetAssetHandler() { return State().assets.get(); }
QuadBatch* System::GetQuadBatch() { return State().quadBatch.get(); }
PrimitiveBatch* System::GetPrimitiveBatch() { return State().primitiveBatch.get(); }

void System::SetPlatformComponents(std::shared_ptr<PlatformComponents> components)
{
    State().platform = std::move(components);
}

PlatformComponents* System::GetPlatformComponents()
{
    return State().platform.get();
}

} // namespace qrn
