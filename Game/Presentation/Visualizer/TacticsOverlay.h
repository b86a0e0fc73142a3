#pragma once
// The battle's tile overlay: path strips, goal marker, move-range lines and boxes, zone markers
// and the aim gizmo. For now it only holds what the renderer hands it; it draws nothing yet.
#include <memory>

#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Physics/FrameTime.h"

namespace qrn {

class TextureHandler;
class World;
struct RenderContext;

class TacticsOverlay
{
public:
    TacticsOverlay(World* world, TextureHandler* textures);
    ~TacticsOverlay();
    TacticsOverlay(const TacticsOverlay&) = delete;
    TacticsOverlay& operator=(const TacticsOverlay&) = delete;

    // Nothing to follow yet: the markers are not built.
    void Update(const FrameTime& timing);
    // Nothing to draw yet.
    void Draw(RenderContext& context);

    World* world = nullptr;
    TextureHandler* textures = nullptr;
    // Made on the main thread by the renderer's CreateRenderResources; null before.
    std::unique_ptr<ColorTextureOverlay> overlayEffect;
};

} // namespace qrn
