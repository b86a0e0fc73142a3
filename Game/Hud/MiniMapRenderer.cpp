#include "Game/Hud/MiniMapRenderer.h"

#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

MiniMapRenderer::MiniMapRenderer(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                                 const SpriteRef& sprite)
    : MenuItem(components, parent, description, sprite, 0)
{
    gameComponents = static_cast<GameUIComponents*>(components);
    world = gameComponents ? gameComponents->world : nullptr;
}

MiniMapRenderer::~MiniMapRenderer() = default;

void MiniMapRenderer::Update(const FrameParams& params)
{
    MenuItem::Update(params);
}

void MiniMapRenderer::Draw(RenderContext& context)
{
    MenuItem::Draw(context);
}

void MiniMapRenderer::SetRenderTargets(RenderTarget* first, RenderTarget* second)
{
    sharedTargets.clear();
    for (RenderTarget* target : {first, second})
        if (target)
            sharedTargets.push_back(target);
}

void MiniMapRenderer::OnEntityAdded(Entity&) {}

void MiniMapRenderer::OnEntityRemoved(Entity&) {}

int32_t MiniMapRenderer::OrderValue(const GameObject&)
{
    return 0;
}

fpVector2 MiniMapRenderer::SnapToMapPixel(const fpVector2& point) const
{
    return point;
}

bool MiniMapRenderer::CellCheck(const TileMap*, const fpVector2&) const
{
    return false;
}

void MiniMapRenderer::UpdateIconVisibility() {}

MapIconLists MiniMapRenderer::CollectIcons() const
{
    return {};
}

bool MiniMapRenderer::DrawMapImages(QuadBatch&)
{
    return false;
}

void MiniMapRenderer::DrawIcons(RenderContext&, const std::vector<std::pair<const GameObject*, const MapIconEntry*>>&,
                                const fpVector2&, const fpRect&, float) const
{}

} // namespace qrn
