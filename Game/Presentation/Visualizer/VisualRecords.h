#pragma once
// The battle renderer's record of each entity it draws, made when the entity is registered and
// kept in step by the renderer's update.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Game/Presentation/Visualizer/TextureSpan.h"

namespace qrn {

class Effect;
class GameObject;
class HandledRigidCharacter;
class LightOverlayBatch;
class ParticleEffect;
class PhysicalObject;
class Projectile;
class QuadBatch;
class TileMap;
class TrailDefinition;
struct RenderContext;

class GameObjectVisual : public PooledObjectThreadSafe
{
public:
    struct SlotTexture
    {
        std::string name;
        Texture texture;
    };

    GameObject* object = nullptr;
    // The rectangle that decides visibility, relative to the object's position.
    fpVector2 offset;
    fpVector2 size;
    bool visible = false;
    float shownHitPoints = 0.0f;
    // Seconds the health bar stays up.
    float barTimer = 0.0f;
    std::vector<SlotTexture> slotTextures;
    boost::intrusive_ptr<TextLayout> label;
    SpritePtr sprite;
};

class EffectVisual : public PooledObjectThreadSafe
{
public:
    Effect* effect = nullptr;
    fpVector2 position;
    // Relative to the position.
    fpRect bounds;
    // One per particle entry of the effect's definition.
    std::vector<std::shared_ptr<ParticleEffect>> slots;
    bool wasActive = false;
};

class PhysicalObjectVisual : public PooledObjectThreadSafe
{
public:
    struct SegmentPiece
    {
        Texture texture;
        // The object's rope segment the piece spans.
        std::size_t segment = 0;
        float width = 0.0f;
        // The tile map under the object when the piece was made.
        TileMap* tileMap = nullptr;
        bool hasQuad = false;
        LightQuad quad;
        fpRect bounds;
    };

    PhysicalObject* object = nullptr;
    bool visible = false;
    Texture spriteTexture;
    // The sprite's fade-in; a duration of 0 shows it at once.
    EaseTimer appearance;
    Matrix4 worldMatrix;
    std::vector<SegmentPiece> pieces;
};

struct TrailPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float age = 0.0f; // seconds
    float width = 0.0f;
    float widthDelta = 0.0f; // per second
    float u = 0.0f;
    float uDelta = 0.0f; // per second
};

struct VisualTrail
{
    Texture texture;
    const TrailDefinition* definition = nullptr;
    // The definition's environment's row in the light-setting table; 0 none.
    std::uint8_t environment = 0;
    // Oldest first.
    std::vector<TrailPoint> points;
    // Flight samples of the projectile already taken.
    std::size_t samplesTaken = 0;

    // The ribbon of the world pass, with the environment as second colour.
    void DrawRibbon(LightOverlayBatch& batch) const;
    // The ribbon of the light map.
    void DrawLightRibbon(QuadBatch& batch) const;
};

struct VisualProjectile
{
    Projectile* projectile = nullptr;
    // Where the trails follow.
    fpVector2 followed;
    std::shared_ptr<HandledRigidCharacter> effect;
    std::vector<std::shared_ptr<VisualTrail>> trails;
    bool trailsStarted = false;
};

struct BeamVisual
{
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    fpVector2 from;
    fpVector2 to;
    float age = 0.0f;
    // Seconds since the pair left the World's list; 0 while it is in it.
    float fade = 0.0f;
};

// The black bands of cutscene framing.
struct Letterbox
{
    std::uint32_t mode = 0; // 0 none, 1 normal, 2 thick
    float progress = 0.0f;  // seconds, 0..easeTime
    float currentRatio = 1.0f;
    float ratio = 1.0f;
    float thickRatio = 2.1f;
    float easeTime = 1.0f;

    // One step in the mode: the bands ease in over easeTime while framed (taking the mode's ratio)
    // and out while not.
    void Advance(std::uint32_t newMode, float dt);
    // The two black bands for the current ratio and progress.
    void Draw(RenderContext& context) const;
};

} // namespace qrn
