#pragma once
// The scenery behind the battle: picture layers and floating effects on a plane behind the
// screen. For now it only remembers which backdrop it was switched to; it moves and draws nothing.
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class AssetHandler;
class IngameEffects;
struct RenderContext;

class DynamicBackdrop
{
public:
    DynamicBackdrop(AssetHandler* assets, IngameEffects* ingameEffects);
    ~DynamicBackdrop();
    DynamicBackdrop(const DynamicBackdrop&) = delete;
    DynamicBackdrop& operator=(const DynamicBackdrop&) = delete;

    void SetBackdrop(const std::string& name);
    void Update(float dt);
    // The far layers, before everything else of the battle view.
    void DrawBack(RenderContext& context);
    // The pass over the scene.
    void DrawFront(RenderContext& context);

    AssetHandler* assets = nullptr;
    IngameEffects* ingameEffects = nullptr;
    // The visible area the owner copies in before drawing (x, y, width, height).
    fpRect viewArea;
    // The name of the last switch; empty before the first.
    std::string backdropName;
};

} // namespace qrn
