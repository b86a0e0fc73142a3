#pragma once
// The scenery behind the battle and the menus: picture layers that cover the screen, each with its
// blend mode, the bodies the definition places, and particle effects in front of them, on a plane
// behind the screen seen in perspective so they can show parallax. With "Screen.DynamicBackdrop"
// off the definition's static picture stands in.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class AssetHandler;
class BackdropBodyDefinition;
class BackdropDefinition;
class HandledRigidCharacter;
class IngameEffects;
class ParticleEffect;
class ParticleManager;
class Variant;
struct Matrix4;
struct RenderContext;

class DynamicBackdrop
{
public:
    // One picture layer of the current definition.
    struct BackdropLayer
    {
        Texture texture;
        std::int32_t tiled = 0; // 1: repeated from the visible area's top left at its own size
        std::int32_t blend = 0; // the batch's blend value the picture is drawn with
    };
    // One running particle effect, placed at a fraction of the backdrop picture's size.
    struct BackdropEffect
    {
        std::shared_ptr<ParticleEffect> effect; // empty: the particle set has no effect of that name
        float offsetX = 0.0f;
        float offsetY = 0.0f;
    };
    // A body the current definition places: its character at (x, y) from the view's centre, at
    // depth z of the backdrop's perspective. Kept by name across switches so the character is
    // loaded once.
    struct BackdropBodyState
    {
        float x = 0.0f;
        float y = 0.0f;
        float rotation = 0.0f; // radians
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        // A depthless body lies on the backdrop plane.
        float depth = 0.0f;
        PackedColor color = PackedColor(255, 255, 255, 255);
        // Of the posed character's quads, before the perspective.
        fpVector2 size;
        bool used = false;
        std::shared_ptr<HandledRigidCharacter> character;
        const BackdropBodyDefinition* definition = nullptr;
    };

    DynamicBackdrop(AssetHandler* assets, IngameEffects* ingameEffects);
    ~DynamicBackdrop();
    DynamicBackdrop(const DynamicBackdrop&) = delete;
    DynamicBackdrop& operator=(const DynamicBackdrop&) = delete;

    // Switches to the definition of that name; the current name again keeps the running effects.
    void SetBackdrop(const std::string& name);
    // Animates the bodies; places and runs the effects, scaled like the last picture drawn.
    void Update(float dt);
    // The layers (or the static picture), the bodies and the effects in the backdrop's
    // perspective; the batch ends in the screen's orthographic projection.
    void DrawBack(RenderContext& context);
    // The pass over the scene: the front bodies (no body is drawn there).
    void DrawFront(RenderContext& context);
    // One picture: covering the visible area, or tiled over it. A layer without a picture or
    // with an empty rectangle draws nothing and leaves the sizes alone.
    void DrawLayer(RenderContext& context, const BackdropLayer& layer);
    void OnSettingChanged(const Variant& value);

    AssetHandler* assets = nullptr;
    IngameEffects* ingameEffects = nullptr;
    std::vector<BackdropLayer> layers;
    Texture staticBackground;
    std::int32_t staticTiled = 0;
    std::int32_t staticBlend = 0;
    std::shared_ptr<const BackdropDefinition> definition;
    std::shared_ptr<ParticleManager> particles;
    std::vector<BackdropEffect> effects;
    std::unordered_map<std::string, BackdropBodyState> bodies;
    std::vector<BackdropBodyState*> backBodies;
    std::vector<BackdropBodyState*> frontBodies;
    std::vector<EventConnection> connections;
    // The visible area the owner copies in before drawing (x, y, width, height).
    fpRect viewArea;
    // Cover scale of the last untiled layer drawn, and the size of the last layer drawn.
    fpVector2 layerScale;
    fpVector2 layerSize;
    // How far the backdrop plane lies behind the screen.
    float backdropDepth = 0.0f;
    bool disabled = false;
    // Every switch prepares the static picture and the layers and effects alike.
    bool prepareBoth = true;
    // The name of the last switch asked for; empty before the first.
    std::string backdropName;

private:
    void ReleaseStaticBackground();
    // Builds or reuses the bodies the definition places and fills the back draw list.
    void PlaceBodies();
    // Draws the pictures and lets the blend value change between runs of layers.
    void DrawLayers(RenderContext& context, const Matrix4& model);
};

// The setting that turns the moving backdrop on.
inline constexpr const char* kDynamicBackdropSetting = "Screen.DynamicBackdrop";
// The scenery shown where none is named.
inline constexpr const char* kDefaultBackdropName = "default";
// The particle file set of backdrop effects.
inline constexpr const char* kBackdropParticleFile = "Effects/Backdrops/backdrops.pe";

} // namespace qrn
