/*
 * Turns the decorations and props of a tile map into records ready to draw and cull.
 * MakeDecoration bakes a textured quad, while MakeProp spawns and poses an animated effect. Both
 * pass their bounds through GrowByDepth, which widens them for parallax using the height to width
 * ratio that ViewAspect supplies. QueryTree then reads back the indices of items whose proxies
 * meet a box.
 */
#include "Game/Presentation/Visualizer/TileMapVisual.h"

#include <algorithm>
#include <box2d/b2_dynamic_tree.h>
#include <cmath>
#include <limits>

#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/World/FringeSet.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

// Each of r, g, b times alpha, divided by 255 in integers.
PackedColor PremultiplyAlpha(PackedColor c)
{
    const std::uint32_t a = c.a();
    // Integer division rounds down: red 200 at alpha 128 gives 25600 / 255 = 100. Alpha itself is
    // kept.
    return PackedColor(static_cast<std::uint8_t>(c.r() * a / 255), static_cast<std::uint8_t>(c.g() * a / 255),
                       static_cast<std::uint8_t>(c.b() * a / 255), c.a());
}

PackedColor HalveColour(PackedColor c)
{
    return PackedColor(static_cast<std::uint8_t>(c.r() / 2), static_cast<std::uint8_t>(c.g() / 2),
                       static_cast<std::uint8_t>(c.b() / 2), c.a());
}

} // namespace

TileLayerVisual::TileLayerVisual() = default;
TileLayerVisual::~TileLayerVisual() = default;
TileLayerVisual::TileLayerVisual(TileLayerVisual&&) noexcept = default;
TileLayerVisual& TileLayerVisual::operator=(TileLayerVisual&&) noexcept = default;

// Needs tileMap set and layerIndex within its Layers; neither is checked here.
const TileMapLayer& TileLayerVisual::Layer() const
{
    return *tileMap->Layers[static_cast<std::size_t>(layerIndex)];
}

std::uint8_t RoomEnvironment(const TileMap& map, std::uint32_t cell)
{
    // The room is the five bits from bit 11 up, so 0 to 31: a cell of 0x1800 names room 3.
    const std::uint32_t room = (cell >> 11) & 0x1fu;
    if (room >= map.Rooms.size())
        return 0;
    // The clamp keeps the index within a byte, where the cast would otherwise wrap it.
    return static_cast<std::uint8_t>(std::clamp(map.Rooms[room].EnvironmentIndex, 0, 255));
}

// World units an item moves across the view per unit of depth behind the world plane.
constexpr float kParallaxPerDepth = 0.65f;

fpVector2 LayerParallaxMargin(float depth, const fpRect& view)
{
    const float x = kParallaxPerDepth * std::max(depth, 0.0f);
    const float aspect = view.height > 0.0f ? view.width / view.height : 0.0f;
    // Dividing by width / height scales the upright margin: depth 2 in a 1600 by 800 view gives
    // 1.3 across and 0.65 upright.
    return {x, aspect > 0.0f ? x / aspect : 0.0f};
}

float DepthMargin(float depth)
{
    // A negative depth gives a negative margin, which shrinks the box: -2 gives -1.
    return (depth > 0.0f ? kParallaxPerDepth : 0.5f) * depth;
}

float ViewAspect(const fpRect& area)
{
    // Written as negated comparisons so that NaN is rejected too.
    if (!(area.width > 0.0f) || !(area.height > 0.0f) || !std::isfinite(area.width) || !std::isfinite(area.height))
        return 0.0f;
    return area.height / area.width;
}

fpRect GrowByDepth(const fpRect& bounds, float depth, float viewAspect)
{
    const float mx = DepthMargin(depth);
    const float my = mx * viewAspect;
    // The origin moves out by one margin, so the size needs two. Depth 2 at aspect 0.5 adds 2.6 to
    // the width and 1.3 to the height.
    return {bounds.x - mx, bounds.y - my, bounds.width + 2.0f * mx, bounds.height + 2.0f * my};
}

bool MakeDecoration(Decoration& out, const std::string& textureName, TextureHandler& textures, std::int32_t tag,
                    const fpMatrix4& transform, PackedColor color, std::int32_t slot, bool hidden, float viewAspect)
{
    Texture texture = textures.GetTexture(textureName);
    if (!texture.physical)
        return false;
    const PhysicalTexture& physical = *texture.physical;
    const float w = texture.rect.width;
    const float h = texture.rect.height;
    const float depth = transform.m[14];
    const float u0 = texture.rect.x * physical.uScale;
    const float v0 = texture.rect.y * physical.vScale;
    const float u1 = texture.rect.Right() * physical.uScale;
    const float v1 = texture.rect.Bottom() * physical.vScale;
    PackedColor colour = PremultiplyAlpha(color);
    // Only the colour channels are halved, so a hidden layer looks darker but no more transparent.
    if (hidden)
        colour = HalveColour(colour);

    // Top-left, bottom-left, top-right, bottom-right.
    const fpVector2 corners[4] = {{0.0f, 0.0f}, {0.0f, h}, {w, 0.0f}, {w, h}};
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {v0, v1, v0, v1};
    // Starting from the infinities lets the first corner set all four limits, and the box also
    // holds for rotated or mirrored quads.
    float minX = std::numeric_limits<float>::infinity();
    float minY = minX;
    float maxX = -minX;
    float maxY = -minX;
    for (int i = 0; i < 4; ++i) {
        const fpVector2 p = transform.TransformPoint(corners[i]);
        LightOverlayVertex& v = out.quad[static_cast<std::size_t>(i)];
        v.x = p.x;
        v.y = p.y;
        v.z = depth;
        v.color = colour.value;
        v.u = us[i];
        v.v = vs[i];
        v.color2[0] = static_cast<std::uint8_t>(slot);
        v.color2[1] = 0;
        v.color2[2] = 0;
        v.color2[3] = 0;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Moved only now, after the last read of its rectangle.
    out.texture = std::move(texture);
    out.bounds = GrowByDepth({minX, minY, maxX - minX, maxY - minY}, depth, viewAspect);
    out.tag = tag;
    return true;
}

bool MakeProp(const PropItem& item, IngameEffects& effects, float viewAspect, Prop& out)
{
    std::shared_ptr<HandledRigidCharacter> character = effects.Spawn(item.name);
    if (!character)
        return false;
    // Scaled to 0..1 but not multiplied by alpha, unlike a decoration's colour.
    Color4 tint(item.color.r() / 255.0f, item.color.g() / 255.0f, item.color.b() / 255.0f, item.color.a() / 255.0f);
    if (item.hidden) {
        tint.r *= 0.5f;
        tint.g *= 0.5f;
        tint.b *= 0.5f;
    }
    character->scale = item.scale;
    character->angle = item.rotation;
    character->depth = item.depth;
    character->tint = tint;
    character->position = item.position;
    // Without a name, or with a definition that has no animations, nothing is played and the
    // effect is still returned.
    if (!character->GetDefinition().animations.empty() && !item.animation.empty()) {
        AnimationPlayer::Request request;
        request.name = item.animation;
        request.mode = item.mode;
        request.rate = item.rate;
        character->player.Play(request);
    }
    // Comes after the pose and animation are set and before the bounds are read; zero seconds
    // means no animation time passes.
    character->Update(0.0f);
    // The pose already stands at the position, so its bounds are in the tile map's frame.
    out.bounds = GrowByDepth(character->GetBounds(RigidCharacter::kEverything), item.depth, viewAspect);
    out.position = item.position;
    // The environment field of out is left as it was, for the caller to set.
    out.effect = std::move(character);
    return true;
}

namespace {

struct ProxyCollector
{
    const b2DynamicTree* tree = nullptr;
    std::vector<std::int32_t>* out = nullptr;

    bool QueryCallback(std::int32_t proxyId)
    {
        // The user data pointer carries the index itself and is never dereferenced.
        out->push_back(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(tree->GetUserData(proxyId))));
        // Returning true makes Box2D go on; false would end the query at the first hit.
        return true;
    }
};

} // namespace

void QueryTree(const b2DynamicTree& tree, const b2AABB& box, std::vector<std::int32_t>& out)
{
    out.clear();
    ProxyCollector collector{&tree, &out};
    // Box2D tests its enlarged proxy boxes, so an index can come back for an item slightly outside
    // the box.
    tree.Query(&collector, box);
}

} // namespace qrn
