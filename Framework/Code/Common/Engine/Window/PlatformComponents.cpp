/*
 * Creates, hands out and releases the input objects that the current ProgramServices owns, and
 * passes SDL events and input steps on to the devices. Nothing is stored here: each function looks
 * up the current owner anew. Apart from creation, which asserts an owner, the functions do nothing
 * or return null or zero when the owner or its devices are absent.
 */
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/InputDevices.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/UI/FrameworkConstants.h"

namespace qrn {

namespace {
// The devices of the running owner, or null before CreatePlatformObjects and without an owner.
InputDevices* Devices()
{
    ProgramServices* owner = ProgramServices::GetCurrent();
    return owner != nullptr ? owner->inputDevices.get() : nullptr;
}
} // namespace

void CreatePlatformObjects()
{
    ProgramServices* owner = ProgramServices::GetCurrent();
    QRN_ASSERT(owner != nullptr, "the platform's input objects need a ProgramServices");
    // The handler comes first: PlatformComponents keeps a plain pointer to it and the devices
    // share its ownership.
    owner->inputHandler = std::make_shared<InputHandler>();
    owner->platformComponents = std::make_shared<PlatformComponents>(owner->inputHandler.get());
    owner->inputDevices = std::make_shared<InputDevices>(owner->inputHandler);
}

std::shared_ptr<InputHandler> GetInputHandlerShared()
{
    ProgramServices* owner = ProgramServices::GetCurrent();
    return owner != nullptr ? owner->inputHandler : nullptr;
}

std::shared_ptr<PlatformComponents> GetPlatformComponentsShared()
{
    ProgramServices* owner = ProgramServices::GetCurrent();
    return owner != nullptr ? owner->platformComponents : nullptr;
}

void ReleasePlatformObjects()
{
    ProgramServices* owner = ProgramServices::GetCurrent();
    if (owner == nullptr)
        return;
    // The devices close their game controllers, so they go while SDL is still up.
    owner->inputDevices.reset();
    // PlatformComponents goes before the handler its plain pointer refers to.
    owner->platformComponents.reset();
    owner->inputHandler.reset();
}

std::shared_ptr<InputDevices> GetInputDevicesShared()
{
    ProgramServices* owner = ProgramServices::GetCurrent();
    return owner != nullptr ? owner->inputDevices : nullptr;
}

void InitInputDevices()
{
    if (InputDevices* devices = Devices())
        devices->Init();
}

void PollInputDevices(float step)
{
    InputDevices* devices = Devices();
    if (devices == nullptr)
        return;
    // With no screen view yet, the devices are polled with a default PointerView.
    PointerView view;
    if (!GetScreenViews().empty()) {
        const ScreenView& screen = GetScreenViews().front();
        view.pixels = iRect{screen.x, screen.y, screen.width, screen.height};
        view.visible = screen.visibleArea;
    }
    // The handler needs no null test: it is created before the devices and released after them
    // here, so having devices implies having a handler. The thresholds are passed on anew at each
    // step, ahead of the poll.
    GetInputHandlerShared()->SetPointerThresholds(GetPointerThresholds());
    devices->Poll(step, view);
}

void HandleInputEvent(const SDL_Event& event)
{
    if (InputDevices* devices = Devices())
        devices->HandleEvent(event);
}

// Zero, meaning the mouse does not count as in use, when there are no devices.
float GetMouseActivityTimer()
{
    InputDevices* devices = Devices();
    return devices != nullptr ? devices->GetMouseActivityTimer() : 0.0f;
}

} // namespace qrn
