#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"

#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/InputDevices.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/UI/FrameworkConstants.h"

namespace qrn {

namespace {
std::shared_ptr<InputHandler> g_input;
std::shared_ptr<PlatformComponents> g_platform;
std::shared_ptr<InputDevices> g_devices;
} // namespace

void CreatePlatformObjects()
{
    g_input = std::make_shared<InputHandler>();
    g_platform = std::make_shared<PlatformComponents>(g_input.get());
    g_devices = std::make_shared<InputDevices>(g_input);
}

std::shared_ptr<InputHandler> GetInputHandlerShared()
{
    return g_input;
}

std::shared_ptr<PlatformComponents> GetPlatformComponentsShared()
{
    return g_platform;
}

void ReleasePlatformObjects()
{
    g_devices.reset();
    g_platform.reset();
    g_input.reset();
}

std::shared_ptr<InputDevices> GetInputDevicesShared()
{
    return g_devices;
}

void InitInputDevices()
{
    if (g_devices != nullptr)
        g_devices->Init();
}

void PollInputDevices(float step)
{
    if (g_devices == nullptr)
        return;
    PointerView view;
    if (!GetScreenViews().empty()) {
        const ScreenView& screen = GetScreenViews().front();
        view.pixels = iRect{screen.x, screen.y, screen.width, screen.height};
        view.visible = screen.visibleArea;
    }
    g_input->SetPointerThresholds(GetPointerThresholds());
    g_devices->Poll(step, view);
}

void HandleInputEvent(const SDL_Event& event)
{
    if (g_devices != nullptr)
        g_devices->HandleEvent(event);
}

float GetMouseActivityTimer()
{
    return g_devices != nullptr ? g_devices->GetMouseActivityTimer() : 0.0f;
}

} // namespace qrn
