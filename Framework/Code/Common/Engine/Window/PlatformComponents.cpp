#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"

#include "Framework/Code/Common/Input/InputHandler.h"

namespace qrn {

namespace {
std::shared_ptr<InputHandler> g_input;
std::shared_ptr<PlatformComponents> g_platform;
} // namespace

void CreatePlatformObjects()
{
    g_input = std::make_shared<InputHandler>();
    g_platform = std::make_shared<PlatformComponents>(g_input.get());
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
    g_platform.reset();
    g_input.reset();
}

} // namespace qrn
