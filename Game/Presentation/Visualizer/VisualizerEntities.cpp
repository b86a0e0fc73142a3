// The visual record each newly registered entity gets, and the rectangle that decides whether a
// game object is drawn.
#include <algorithm>

#include "Framework/Code/Common/Effects/AnimationPlayer.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Game/Definitions/Base/VisualInfo.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldText.h"

namespace qrn {

namespace {

// Room under an object's box for its health bar and number.
constexpr float kHealthBarRoomUnits = 40.0f;

// A light-overlay quad of white with no second colour; its corners come with the update.
LightQuad MakeWhiteQuad()
{
    // Positions, texture coordinates and the second colour are zeroed here so that no field is
    // left undefined before the first update writes the corners.
    LightQuad quad{};
    for (LightOverlayVertex& v : quad) {
        v.x = v.y = v.z = 0.0f;
        v.color = 0xffffffffu;
        v.u = v.v = 0.0f;
        v.color2[0] = v.color2[1] = v.color2[2] = v.color2[3] = 0;
    }
    return quad;
}

} // namespace

// Picks the visual record by the entity's type tag. The static casts check nothing, so the tag has
// to agree with the real class. Each record keeps a plain pointer to its entity and does not own
// it.
void Visualizer::OnEntityAdded(Entity& entity)
{
    switch (entity.type) {
    case EntityType::TileMap:
        CreateTileMapVisual(static_cast<TileMap&>(entity));
        break;
    case EntityType::GameObject:
        CreateObjectVisual(static_cast<GameObject&>(entity));
        break;
    case EntityType::PhysicalObject:
        CreatePhysicalVisual(static_cast<PhysicalObject&>(entity));
        break;
    case EntityType::Projectile:
        CreateProjectileVisual(static_cast<Projectile&>(entity));
        break;
    case EntityType::WorldText:
        // Without worldTextVisuals a world text gets no record at all, and nothing here adds it
        // later.
        if (worldTextVisuals)
            worldTextVisuals->Add(static_cast<WorldText&>(entity));
        break;
    case EntityType::Effect:
        CreateEffectVisual(static_cast<Effect&>(entity));
        break;
    default:
        // Ladders and shape objects are drawn with their tile map or not at all.
        break;
    }
}

void Visualizer::CreateObjectVisual(GameObject& object)
{
    auto visual = std::make_unique<GameObjectVisual>();
    visual->object = &object;
    // The bar shows the real value from the first frame: no damaged strip.
    visual->shownHitPoints = static_cast<float>(object.hitPoints);
    // The bounds are worked out before the record is stored, so objectVisuals never holds one
    // whose rectangle is still unset. Storing under an id already in use replaces the earlier
    // record.
    UpdateObjectVisual(*visual);
    objectVisuals[object.id.value] = std::move(visual);
}

void Visualizer::UpdateObjectVisual(GameObjectVisual& visual)
{
    UpdateObjectVisualBounds(visual);
}

// Sets the rectangle, relative to the object's position, that encloses the object's box, the room
// for its bar and number below it, and its character. It has to run again when the box or the
// character's bounds change.
void Visualizer::UpdateObjectVisualBounds(GameObjectVisual& visual)
{
    const GameObject& object = *visual.object;
    const float ox = object.boundsOffset.x;
    const float oy = object.boundsOffset.y;
    const float ow = object.boundsSize.x;
    const float oh = object.boundsSize.y;
    // Starts as the object's own box, so without a loaded character the minimum and maximum below
    // change nothing.
    fpRect character(ox, oy, ow, oh);
    if (world->rigidCharacters) {
        if (const CharacterEntry* entry = world->rigidCharacters->FindEntry(object.id);
            entry != nullptr && entry->character)
            character = entry->localBounds;
    }
    const float left = std::min(ox, character.x);
    const float top = std::min(oy, character.y);
    const float right = std::max(ox + ow, character.x + character.width);
    // The extra room is added to the object's box only; a character reaching lower replaces it and
    // gets none. For a box from y -40 to 0, a line height of 12 and a character ending at -5, the
    // bottom is 52.
    const float bottom = std::max(oy + oh + smallLineHeight + kHealthBarRoomUnits, character.y + character.height);
    visual.offset = fpVector2(left, top);
    visual.size = fpVector2(right - left, bottom - top);
}

// Creates the record with the sprite's texture and one piece for each rope that names a texture.
// Without a texture handler the record still exists, but it has nothing to draw from textures.
void Visualizer::CreatePhysicalVisual(PhysicalObject& object)
{
    auto visual = std::make_unique<PhysicalObjectVisual>();
    visual->object = &object;
    if (!object.partImage.empty() && textureHandler != nullptr)
        visual->spriteTexture = textureHandler->GetTexture(object.partImage.str());
    const std::vector<PhysicalObjectRope>& ropes = object.GetDefinition().Ropes;
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        if (ropes[i].Texture.empty())
            continue;
        PhysicalObjectVisual::SegmentPiece piece;
        // Keeps the rope's index in the definition, since ropes without a texture are skipped: if
        // only ropes 0 and 2 have one, pieces[1] belongs to segment 2.
        piece.segment = i;
        if (textureHandler != nullptr)
            piece.texture = textureHandler->GetTexture(ropes[i].Texture);
        // A piece whose texture did not load is still stored, but hasQuad is not set for it here,
        // and BuildDrawList passes over pieces without a quad or texture.
        if (piece.texture.physical) {
            // Ropes are as wide as their picture.
            piece.width = piece.texture.physical->width;
            piece.tileMap = world->GetTileMapAt(object.GetTilePosition());
            piece.hasQuad = true;
            piece.quad = MakeWhiteQuad();
        }
        visual->pieces.push_back(std::move(piece));
    }
    physicalVisuals[object.id.value] = std::move(visual);
}

void Visualizer::CreateProjectileVisual(Projectile& projectile)
{
    auto visual = std::make_shared<VisualProjectile>();
    visual->projectile = &projectile;
    // A projectile without a definition, or whose character cannot be spawned, still gets its
    // record. BuildDrawList skips it because effect is empty.
    if (projectile.HasDefinition())
        SpawnVisualEffect(projectile.GetDefinition().Visuals, std::string(), visual->effect);
    projectileVisuals[projectile.id.value] = std::move(visual);
}

void Visualizer::SpawnVisualEffect(const VisualInfo& info, const std::string& overrideName,
                                   std::shared_ptr<HandledRigidCharacter>& out)
{
    // The early returns leave out as the caller passed it, whereas a failed spawn further down
    // sets it to null.
    if (info.RigidCharacter.empty() && overrideName.empty())
        return;
    if (!ingameEffects)
        return;
    // The override replaces only the character's name; scale and animation still come from info.
    out = ingameEffects->Spawn(overrideName.empty() ? info.RigidCharacter.str() : overrideName);
    // A character that does not load leaves the visual without one.
    if (!out)
        return;
    out->scale = info.Scale;
    if (!info.SimpleAnimation.empty()) {
        AnimationPlayer::Request request;
        request.name = info.SimpleAnimation.str();
        // PlayOnce runs the animation a single time and stops, otherwise it repeats. With no
        // animation named, the player is left as Spawn set it up.
        request.mode = info.PlayOnce ? PlayMode::OnceStop : PlayMode::Loop;
        out->player.Play(request);
    }
}

void Visualizer::CreateEffectVisual(Effect& effect)
{
    auto visual = std::make_unique<EffectVisual>();
    visual->effect = &effect;
    const fpVector2 offset = world->GetTileMapOffset(effect);
    const fpVector2 position = effect.GetPosition();
    // The map's offset turns the position into world coordinates, to which BuildDrawList adds the
    // bounds for culling. It is filled in before UpdateEffectVisual receives the record.
    visual->position = fpVector2(position.x + offset.x, position.y + offset.y);
    UpdateEffectVisual(*visual, 0.0f);
    effectVisuals[effect.id.value] = std::move(visual);
}

} // namespace qrn
