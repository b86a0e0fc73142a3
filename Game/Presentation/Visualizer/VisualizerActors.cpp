// The actor pass: health bars with their numbers, the tactics overlay, the actor bar, slot icons,
// the aim-blocked icon and the target icons.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Game/Actions/Action.h"
#include "Game/Actions/ActionTargetList.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The bar sits this far under the bottom edge of the bounds, since y grows downward here; the
// number then sits kNumberGapUnits under the bar.
constexpr float kBarGapUnits = 20.0f;
constexpr float kNumberGapUnits = 5.0f;
constexpr float kSlotCellUnits = 60.0f;
constexpr std::int32_t kTopCentre = 1;
// An object in this state shows no bar whatever its hit points.
constexpr std::int32_t kBarlessObjectState = 3;

// Loaded once through the handler and kept by name; a texture that is not there yet is not kept,
// so a later frame tries again.
Texture CachedTexture(std::unordered_map<std::string, Texture>& cache, TextureHandler* handler, std::string_view name)
{
    // An empty name gives an empty texture without touching the cache or the handler. Callers tell
    // a missing picture by its null physical.
    if (name.empty())
        return Texture{};
    const std::string key(name);
    // Looked up before the handler is tested, so a texture already kept is still found when there
    // is no handler.
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;
    if (handler == nullptr)
        return Texture{};
    Texture texture = handler->GetTexture(name);
    if (texture.physical != nullptr)
        cache.emplace(key, texture);
    return texture;
}

// What a turret's character is doing: only an aiming turret shows its bar.
enum class AimState
{
    // IsBarShown compares against Aiming alone, so the other two values hide a turret's bar alike.
    Other = 0,
    Aiming = 1,
    NotAnimating = 2,
};

// The character has to exist before its animation is asked for. A missing simulator, a missing
// character and an empty animation name end in the same answer, NotAnimating.
AimState AimStateOf(const World& world, const GameObject& object)
{
    const RigidCharacterSimulator* characters = world.rigidCharacters.get();
    if (characters == nullptr || characters->FindCharacter(object.id) == nullptr)
        return AimState::NotAnimating;
    const std::string animation = characters->GetCurrentAnimation(object);
    if (animation.empty())
        return AimState::NotAnimating;
    return animation == "Aim" ? AimState::Aiming : AimState::Other;
}

// The player knows its own crew, and an enemy once seen, alerted or hurt.
bool IsRevealed(const World& world, const Actor& actor)
{
    // Hurt means below the definition's full value: an enemy at 99 of 100 is revealed even if it
    // was neither seen nor alerted, while one at 100 needs one of the other conditions.
    return actor.seenByPlayer || actor.alerted || actor.hitPoints < actor.GetDefinition().HitPoints ||
           actor.faction == world.playerFactionName.c_str();
}

bool IsBarShown(const World& world, const GameObject& object)
{
    // Actors and other objects follow separate rules. An actor has to be revealed and, if it is a
    // turret, aiming; any other object has to be damaged or marked ShowHealthAlways, and the
    // turret test has no say there. Both need hit points left and a state other than the barless
    // one.
    const GameObjectDefinition& definition = object.GetDefinition();
    const bool actor = object.IsActor();
    const bool actorShown = actor && IsRevealed(world, static_cast<const Actor&>(object));
    const bool objectShown = !actor && (object.hitPoints < definition.HitPoints || definition.ShowHealthAlways);
    const bool alive = object.hitPoints > 0 && object.objectState != kBarlessObjectState;
    const bool ready =
        definition.SpecialType != SmartObjectType::Turret || AimStateOf(world, object) == AimState::Aiming;
    return alive && (objectShown || (actorShown && ready));
}

std::uint8_t ColorByte(float value)
{
    // Clamped first because converting a float outside the byte's range is undefined in C++. The
    // fraction is cut off, so 127.5 becomes 127.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

// A full shared batch would drop what comes next into its spare slot: draw what it holds first and
// go on in the same state.
void MakeRoom(QuadBatch& batch, std::size_t quads)
{
    // With a capacity of 100, three more quads fit at a count of 97 but force a flush at 98. An
    // empty batch is left alone, as flushing it would gain no room.
    if (batch.count > 0 && batch.count + quads > batch.capacity)
        batch.FlushKeepingState();
}

// Centred on the empty bar.
fpVector2 Inset(const fpVector2& corner, const Texture& empty, const Texture& inner)
{
    // An empty bar 100 wide around a strip 96 wide moves the strip 2 to the right. The strip's
    // full width is used, not its scaled one, so its left end stays put while it shrinks with the
    // hit points.
    return fpVector2(corner.x + (empty.rect.width - inner.rect.width) * 0.5f,
                     corner.y + (empty.rect.height - inner.rect.height) * 0.5f);
}

} // namespace

// One alpha batch is opened here and flushed at the end. DrawHealthBars, DrawSlotIcons and
// DrawTargetIcons add to it without a Begin of their own, so they have to run between the two.
// What is added later comes over what was added before.
void Visualizer::DrawActors(RenderContext& context)
{
    if (context.quadBatch == nullptr || world == nullptr)
        return;
    QuadBatch& batch = *context.quadBatch;
    batch.Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Alpha));

    // Without a session the battle is played in turns.
    const GameState mode = world->gameSession != nullptr ? world->gameSession->GetGameState() : GameState::Tactics;
    // Tactics gets the bars, overlay, actor bar and slot icons, roaming just the overlay, and
    // other states none of these. The aim-blocked and target icons below do not depend on the
    // state.
    if (mode == GameState::Tactics) {
        if (!switches.hideHealthBars)
            DrawHealthBars(context);
        if (tacticsOverlay)
            tacticsOverlay->Draw(context);
        if (!switches.disableActorBar && world->IsPlayerFactionActive() && world->inputFreeze == 0 && actorBar)
            actorBar->Draw(batch);
        DrawSlotIcons(context);
    } else if (mode == GameState::Roaming) {
        if (tacticsOverlay)
            tacticsOverlay->Draw(context);
    }

    const Actor* active = world->GetActiveActor();
    if (active != nullptr && (aimIconColor >> 24) > 0) {
        // Breathes between 0.85 and 0.9 over two seconds.
        float t = std::fmod(aimIconTime, 2.0f);
        // Folds the two-second ramp into a rise and a fall: 1.5 becomes 0.5, so the icon shrinks
        // along the same curve it grew by.
        if (t > 1.0f)
            t = 2.0f - t;
        // The cubic eases both ends of the swing. At t = 0.5 it gives 0.75 - 0.25 = 0.5, which
        // makes the scale 0.875 before aimIconPop is added.
        const float s = 0.85f + (0.9f - 0.85f) * (3.0f * t * t - 2.0f * t * t * t) + aimIconPop;
        const fpRect& r = aimBlockedTexture.rect;
        // The origin is the middle of the picture, so the icon grows and shrinks around the muzzle
        // rather than from its corner.
        batch.AddScaled(aimBlockedTexture, fpVector2(s, s), active->GetMuzzlePosition(), PackedColor(aimIconColor),
                        fpVector2(r.width * 0.5f, r.height * 0.5f));
    }

    DrawTargetIcons(context);
    batch.Flush();
}

// Works in two passes: the first draws the strips and collects the visuals that need a number, the
// second draws those numbers.
void Visualizer::DrawHealthBars(RenderContext& context)
{
    // Cleared before the early return, so no raw pointers from an earlier frame stay in the list
    // when nothing is drawn.
    hitPointTexts_.clear();
    if (context.quadBatch == nullptr || world == nullptr)
        return;
    QuadBatch& batch = *context.quadBatch;
    for (GameObjectVisual* visual : visibleObjects) {
        GameObject* object = visual != nullptr ? visual->object : nullptr;
        if (object == nullptr || !IsBarShown(*world, *object) || world->IsEntityTileFree(*object))
            continue;
        const GameObjectDefinition& definition = object->GetDefinition();
        const float hp = static_cast<float>(object->hitPoints);
        // A definition without hit points would divide by zero: its strips stay empty.
        const float max = static_cast<float>(definition.HitPoints);
        // Turns hit points into the horizontal scale of a strip: 30 of 120 gives 0.25.
        const auto share = [max](float value) { return max > 0.0f ? value / max : 0.0f; };

        Texture empty;
        Texture damaged;
        Texture filled;
        fpVector2 offset;
        GetHealthBarTextures(*object, empty, damaged, filled, offset);

        const fpVector2 p = object->GetPosition();
        const fpVector2 m = world->GetTileMapOffset(*object);
        // Centres the bar under the bounds. With a position of 100, a bounds offset of -30, a
        // bounds width of 60 and an empty bar 80 wide, x is 100 - 30 + 30 - 40 = 60, before the
        // tile map's and the texture's own offsets.
        const fpVector2 corner(p.x + object->boundsOffset.x + object->boundsSize.x * 0.5f + m.x -
                                   empty.rect.width * 0.5f + offset.x,
                               p.y + object->boundsOffset.y + object->boundsSize.y + m.y + kBarGapUnits + offset.y);

        const float fade = object->fadeOutLevel;
        PackedColor color(255, 255, 255, 255);
        // Fading writes one byte to all four channels, which is white in premultiplied form. A
        // fade of 0.5 under a full overlay gives 127.
        if (fade > 0.0f || overlayAlpha != 1.0f) {
            const auto byte = static_cast<std::uint8_t>((1.0f - fade) * overlayAlpha * 255.0f);
            color = PackedColor(byte, byte, byte, byte);
        }

        // Room for the largest case: the empty bar, the damaged strip and the filled strip.
        MakeRoom(batch, 3);
        batch.AddScaled(empty, fpVector2(1.0f, 1.0f), corner, color, fpVector2());
        // Goes in before the filled strip, which then covers its left part. With 80 shown, 50 real
        // and 100 at most, the damage shows between 0.5 and 0.8 of the width.
        if (visual->shownHitPoints != hp)
            batch.AddScaled(damaged, fpVector2(share(visual->shownHitPoints), 1.0f), Inset(corner, empty, damaged),
                            color, fpVector2());
        batch.AddScaled(filled, fpVector2(share(hp), 1.0f), Inset(corner, empty, filled), color, fpVector2());

        if (visual->barTimer > 0.0f && smallFont != nullptr) {
            std::int32_t number = object->hitPoints;
            if (object->IsActor()) {
                // The cast relies on the IsActor test just above. The fake value replaces the
                // printed number alone; the strips keep following the real hit points.
                const ActorDefinition& actor = static_cast<const Actor&>(*object).GetActorDefinition();
                if (actor.VisualFakeHitPoints)
                    number = actor.VisualFakeHitPointsValue;
            }
            const fpRect box(corner.x, corner.y + empty.rect.height + kNumberGapUnits, empty.rect.width,
                             smallLineHeight);
            // Laid out anew each frame while the timer runs, because both the number and the place
            // of the bar can change.
            visual->label.reset(TextLayout::Create(std::to_string(number), textureHandler, smallFont, box, kTopCentre));
            hitPointTexts_.push_back(visual);
        }
    }

    // Every number over every bar.
    for (GameObjectVisual* visual : hitPointTexts_) {
        // Needs no null test: the first pass collected only visuals that have an object.
        const GameObject& object = *visual->object;
        const FactionDefinition* faction = FactionDefinition::Find(object.faction.c_str());
        if (faction == nullptr || visual->label == nullptr)
            continue;
        // Fades out over the last half second of the timer.
        const float f = std::clamp((1.0f - object.fadeOutLevel) * visual->barTimer * 2.0f, 0.0f, 1.0f);
        // With 0.25 left on the timer and no object fade, f is 0.5, so under a full overlay k is
        // 127.5. Red, green, blue and alpha are all scaled by it.
        const float k = f * overlayAlpha * 255.0f;
        const Color4& c = faction->HealthTextColor;
        const PackedColor color(ColorByte(c.r * k), ColorByte(c.g * k), ColorByte(c.b * k), ColorByte(c.a * k));
        MakeRoom(batch, visual->label->elements.size());
        TextLayout::Draw(*visual->label, batch, color, Matrix4::Identity());
    }
}

// An object's own pictures count only when all three names are set; with one missing, the
// faction's empty and filled pictures and the shared damage texture are used instead. Every path
// sets all four outputs, so callers need not prepare them.
void Visualizer::GetHealthBarTextures(const GameObject& object, Texture& empty, Texture& damaged, Texture& filled,
                                      fpVector2& offset)
{
    const GameObjectDefinition& definition = object.GetDefinition();
    if (!definition.HealthTextureEmpty.empty() && !definition.HealthTextureDamaged.empty() &&
        !definition.HealthTextureFilled.empty()) {
        empty = CachedTexture(texturesByName, textureHandler, definition.HealthTextureEmpty);
        damaged = CachedTexture(texturesByName, textureHandler, definition.HealthTextureDamaged);
        filled = CachedTexture(texturesByName, textureHandler, definition.HealthTextureFilled);
        offset = definition.HealthTextureOffset;
        return;
    }
    damaged = healthDamageTexture;
    offset = fpVector2();
    empty = filled = Texture();
    const FactionDefinition* faction = FactionDefinition::Find(object.faction.c_str());
    if (faction == nullptr)
        return;
    // Keyed by the faction's own name fields, one entry per picture.
    const auto byFaction = [this](const mapped_const_string_ref& name) {
        // The key is the address of the name field, which spares building a string on each lookup.
        // An entry is therefore valid only while the faction definition stays at the same place in
        // memory.
        const void* key = &name;
        if (const auto found = texturesByDefinition.find(key); found != texturesByDefinition.end())
            return found->second;
        Texture texture = CachedTexture(texturesByName, textureHandler, name);
        if (texture.physical != nullptr)
            texturesByDefinition.emplace(key, texture);
        return texture;
    };
    empty = byFaction(faction->HealthTextureEmpty);
    filled = byFaction(faction->HealthTextureFilled);
}

void Visualizer::DrawSlotIcons(RenderContext& context)
{
    if (context.quadBatch == nullptr || world == nullptr)
        return;
    QuadBatch& batch = *context.quadBatch;
    const RigidCharacterSimulator* characters = world->rigidCharacters.get();
    for (const GameObjectVisual* visual : visibleActors) {
        const GameObject* object = visual != nullptr ? visual->object : nullptr;
        if (object == nullptr || visual->slotTextures.empty() || world->IsEntityTileFree(*object))
            continue;
        // White leaves the icons unchanged; an object with a simulated character takes over that
        // character's tint, so the icons change colour along with it.
        PackedColor color(255, 255, 255, 255);
        if (characters != nullptr)
            if (const RigidCharacter* character = characters->FindCharacter(object->id))
                color = character->tint.ToPremultipliedRGBA8();
        const fpVector2 p = object->GetPosition();
        // A row of cells starting one cell left of the bounds, one cell above their top.
        for (std::size_t i = 0; i < visual->slotTextures.size(); ++i) {
            const Texture& texture = visual->slotTextures[i].texture;
            // A slot without a picture still uses up its index, so the icons after it keep their
            // cells and a gap stays open.
            if (texture.physical == nullptr)
                continue;
            // Slots 0, 1 and 2 start at -60, 0 and 60 from the left edge of the bounds.
            const float x = p.x + object->boundsOffset.x + kSlotCellUnits * static_cast<float>(i) - kSlotCellUnits;
            batch.Add(texture, fpVector2(x, p.y + object->boundsOffset.y - kSlotCellUnits), color);
        }
    }
}

void Visualizer::DrawTargetIcons(RenderContext& context)
{
    if (context.quadBatch == nullptr || world == nullptr || !targetIcon)
        return;
    const Actor* active = world->GetActiveActor();
    if (active == nullptr || active->currentAction == nullptr || active->actionPhase != 1 ||
        !world->IsPlayerFactionActive() || world->inputFreeze != 0)
        return;
    // Only an action that carries a target list has something to mark; for other kinds the cast
    // gives null and nothing is drawn.
    const auto* list = dynamic_cast<const ActionTargetList*>(active->currentAction.get());
    if (list == nullptr)
        return;
    const auto draw = [&](std::int32_t id) {
        // Looked up again on each draw, so an id whose object has left the registry is passed
        // over, as is a target whose destroyState is no longer zero.
        const GameObject* target = world->registry.GetGameObject(Entity::ID(static_cast<std::uint32_t>(id)));
        if (target == nullptr || target->destroyState != 0)
            return;
        const fpVector2 centre = target->GetCenter();
        // One icon object serves all targets, so it has to be placed, updated and drawn for one
        // target before it moves to the next.
        targetIcon->SetPosition(centre.x, centre.y);
        // Mirrored toward where the unit looks.
        targetIcon->SetScaleXY(active->direction.x < 0.0f ? -1.0f : 1.0f, 1.0f);
        targetIcon->Update(0.0f, false, true);
        targetIcon->Draw(*context.quadBatch);
    };
    // A surrounding action marks its whole list. Otherwise just the current target is marked,
    // where an id of 0 means there is none.
    if (list->surround) {
        for (const std::int32_t id : list->targets)
            draw(id);
    } else if (list->current.value != 0) {
        draw(static_cast<std::int32_t>(list->current.value));
    }
}

} // namespace qrn
