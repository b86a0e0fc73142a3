#include "Framework/Code/Common/UI/Notifications.h"

#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/UI/MenuComponents.h"

namespace qrn {

namespace {
MenuComponents* g_components = nullptr;
const Font* g_font = nullptr;
double g_updated = 0.0;
} // namespace

void Notifications::Init(MenuComponents* components)
{
    g_components = components;
    g_font = &components->fonts->GetFont("ingame_small");
    g_updated = 0.0;
}

void Notifications::Update(float step)
{
    g_updated += step;
}

void Notifications::Draw(RenderContext&) {}

void Notifications::Shutdown()
{
    g_components = nullptr;
    g_font = nullptr;
}

const Font* Notifications::GetFont()
{
    return g_font;
}

double Notifications::GetUpdatedSeconds()
{
    return g_updated;
}

} // namespace qrn
