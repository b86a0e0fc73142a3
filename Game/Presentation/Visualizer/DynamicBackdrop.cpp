#include "Game/Presentation/Visualizer/DynamicBackdrop.h"

namespace qrn {

DynamicBackdrop::DynamicBackdrop(AssetHandler* assets_, IngameEffects* ingameEffects_)
    : assets(assets_), ingameEffects(ingameEffects_)
{}

DynamicBackdrop::~DynamicBackdrop() = default;

void DynamicBackdrop::SetBackdrop(const std::string& name)
{
    // The layers and effects of the definition are not built yet; the name is what a later
    // switch compares against.
    backdropName = name;
}

void DynamicBackdrop::Update(float dt)
{
    (void)dt;
}

void DynamicBackdrop::DrawBack(RenderContext& context)
{
    (void)context;
}

void DynamicBackdrop::DrawFront(RenderContext& context)
{
    (void)context;
}

} // namespace qrn
