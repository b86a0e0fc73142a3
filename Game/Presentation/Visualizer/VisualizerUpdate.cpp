// The renderer's step: the camera copy, fades, the ship-travel streaks, the visuals of the World's
// entities, beams, prop culling, the letterbox and the aim icon.
#include <algorithm>
#include <cmath>

#include <box2d/b2_dynamic_tree.h>

#include "Framework/Code/Common/Core/RectOps.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Actions/Action.h"
#include "Game/Battle/Sequence.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/Presentation/Visualizer/TextureSpan.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/Actor.h"
#include "Game/World/Effect.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Fraction of the visible rect's own size added on each side, so a view 1000 wide is culled
// against 1100.
constexpr float kCullMarginFraction = 0.05f;
// Per second.
constexpr float kOverlayFadeRate = 4.0f;
// A full fade-in takes 5 seconds, while the fade-out below takes 1.
constexpr float kTravelFadeInRate = 0.2f;
constexpr float kTravelFadeOutRate = 1.0f;
// In world units, added on each side on top of the safe-area share.
constexpr float kActorBarMarginUnits = 60.0f;
// Seconds the health bar stays up after a change, and at least while the bars are asked for.
constexpr float kBarHoldSeconds = 1.5f;
// Shorter than the hold above, so topping the timer up to this value cannot cut short a bar that
// is still showing a change.
constexpr float kBarShownSeconds = 0.5f;
// Seconds a beam whose pair went away fades.
constexpr float kBeamFadeSeconds = 0.15f;
// Alpha steps per second of the aim icon, and its wrap period in seconds.
constexpr float kAimIconFadeRate = 900.0f;
constexpr float kAimIconPeriod = 2.0f;
constexpr float kAimIconPopDecayRate = 3.0f;
// Prop boxes grow by this much of the layer's depth on each side (perspective reach).
constexpr float kUnitsPerMetre = 120.0f;
constexpr PackedColor kDrawRectColor(0xff00ff00u);

// Grows about the centre: the origin moves out by one share and the size gains two. A rect at x 0
// with width 100 and fraction 0.05 becomes x -5, width 110.
fpRect Grow(const fpRect& r, float fraction)
{
    return fpRect(r.x - fraction * r.width, r.y - fraction * r.height, r.width + 2.0f * fraction * r.width,
                  r.height + 2.0f * fraction * r.height);
}

// Clamps at the target, so a step larger than the remaining distance lands exactly on it.
// UpdateObjectVisuals relies on that, because it compares the result for equality.
float MoveToward(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// The prop trees hold their boxes in metres while the game works in units, so every box passes
// through here before it reaches a tree. A rect at x 240 with width 120 becomes 2 to 3.
b2AABB ToMetres(const fpRect& r)
{
    b2AABB box;
    box.lowerBound.Set(r.x / kUnitsPerMetre, r.y / kUnitsPerMetre);
    box.upperBound.Set((r.x + r.width) / kUnitsPerMetre, (r.y + r.height) / kUnitsPerMetre);
    return box;
}

// Box2D's tree query calls QueryCallback for each hit. The proxies are collected first because
// CullObjects moves them afterwards, and moving a proxy can rebuild parts of the tree that a
// running query is still walking.
struct ProxyCollector
{
    std::vector<std::int32_t>* out;
    bool QueryCallback(std::int32_t proxy)
    {
        out->push_back(proxy);
        // Returning false would end the query at the first hit.
        return true;
    }
};

} // namespace

// The camera and cull rect are refreshed first because the steps below read them. UpdateAimIcon
// has to come before the check for a changed actor at the end, which overrides the colour it has
// just computed.
void Visualizer::Update(const FrameTime& timing)
{
    const float dt = timing.dt;
    time += dt;

    camera = world->camera;
    cullRect = Grow(camera.visibleRect, kCullMarginFraction);

    // Each switch owns one bit, so they combine freely: bones and bounds together give 0x28.
    rigidCharacterDebugMask = (switches.bones ? 0x20 : 0) | (switches.locators ? 0x20000 : 0) |
                              (switches.polygons ? 0x10000 : 0) | (switches.bounds ? 0x8 : 0) |
                              (switches.parts ? 0x10 : 0) | (switches.names ? 0x4 : 0) |
                              (switches.attachments ? 0x2 : 0) | (switches.assetName ? 0x1 : 0);

    if (backdrop) {
        backdrop->viewArea = cullRect;
        backdrop->Update(dt);
    }

    // The first step that is present and not done decides. Later conversation steps have no effect
    // until those before them are done.
    bool conversation = false;
    for (const std::shared_ptr<Sequence>& step : world->sequenceQueue) {
        if (step && !step->done) {
            conversation = step->key == "conversation";
            break;
        }
    }
    // At 4 per second a full fade takes a quarter of a second in either direction.
    overlayAlpha = std::clamp(overlayAlpha + (conversation ? -kOverlayFadeRate : kOverlayFadeRate) * dt, 0.0f, 1.0f);

    // During a session transition the clock, camera, debug mask, backdrop and overlay fade above
    // still advance, while everything below keeps its last state.
    if (world->gameSession != nullptr && world->gameSession->transition)
        return;

    UpdateSpeedTrail(dt);
    UpdateHullSeeds();
    UpdateActorBar(dt);
    UpdateObjectVisuals(dt);
    UpdateTrails(dt);
    UpdateProjectileVisuals(dt);
    UpdateEffectVisuals(dt);
    UpdatePhysicalVisuals(dt);
    UpdateBeams(dt);
    if (tacticsOverlay)
        tacticsOverlay->Update(timing);
    if (worldTextVisuals)
        worldTextVisuals->Update();
    // This does more than cull: it also steps the effects of the props in view, so setting the
    // switch stops their animation from here as well.
    if (!switches.stopPropCulling)
        CullObjects(dt);
    UpdateLetterbox(dt);
    if (targetIcon)
        targetIcon->Update(dt, false, true);
    UpdateAimIcon(dt);

    // The same active actor at exactly the same position leaves the icon alone. A change of actor,
    // or any movement of the current one, falls through and clears it.
    const Actor* actor = world->GetActiveActor();
    if (actor != nullptr && actor->id.value == lastActorId && actor->GetPosition() == lastActorPos)
        return;
    if (actor != nullptr) {
        lastActorId = actor->id.value;
        lastActorPos = actor->GetPosition();
    } else {
        // With the id at 0, the next active actor with a non-zero id counts as new even if it
        // stands at the remembered position.
        lastActorId = 0;
    }
    // A new aim starts hidden.
    if ((aimIconColor >> 24) != 0)
        aimIconColor = 0;
}

// The intensity is stepped and handed to the session before the test for the streak effect, so the
// travel fade still works when that content is absent.
void Visualizer::UpdateSpeedTrail(float dt)
{
    GameSession* session = world->gameSession;
    const bool travelling = session != nullptr && session->travelling;
    speedTrailIntensity =
        std::clamp(speedTrailIntensity + (travelling ? kTravelFadeInRate * dt : -kTravelFadeOutRate * dt), 0.0f, 1.0f);
    if (session != nullptr)
        session->travelFade = speedTrailIntensity;
    // The streaks are optional content.
    if (!speedTrail)
        return;
    ParticleCommon& common = speedTrail->GetCommon();
    // The effect is still updated below while stopped, so particles already in flight are carried
    // on rather than frozen.
    common.stopped = !travelling;
    common.emissionScale = speedTrailIntensity;
    const float speed = session != nullptr ? session->shipSpeed : 0.0f;
    // The emitter sits at mid-height on the edge the streaks come from: the left for zero or
    // positive speed, the right for negative, so particles drift across the view. It stays where
    // it was once travel ends.
    if (travelling) {
        const fpRect area = services.screenArea ? services.screenArea() : camera.visibleRect;
        speedTrail->SetPosition(speed >= 0.0f ? fpVector2(area.x, area.y + area.height * 0.5f)
                                              : fpVector2(area.x + area.width, area.y + area.height * 0.5f));
    }
    // Ship speed is added on top of the effect's own motion. At speed 600 and a step of 0.02
    // seconds each particle shifts by 12.
    for (Particle& particle : speedTrail->GetParticles())
        particle.x += speed * dt;
    speedTrail->Update(dt);
}

// Keeps the pointer on the active actor, or on the border of the inset view when the line from the
// actor to the view's centre crosses that border.
void Visualizer::UpdateActorBar(float dt)
{
    if (!actorBar)
        return;
    const Actor* actor = world->GetActiveActor();
    if (actor == nullptr)
        return;
    const fpRect& visible = world->camera.visibleRect;
    const float safeArea = SafeAreaScale();
    // Half the safe-area share goes to each side. With a width of 1000 and a scale of 0.1 the
    // margin is 60 + 50 = 110, leaving 780 for the pointer.
    const float mx = kActorBarMarginUnits + visible.width * safeArea * 0.5f;
    const float my = kActorBarMarginUnits + visible.height * safeArea * 0.5f;
    const fpRect view(visible.x + mx, visible.y + my, visible.width - 2.0f * mx, visible.height - 2.0f * my);

    const fpVector2 position = world->GetTileMapOffset(*actor) + actor->GetPosition();
    // Aims at the middle of the actor's bounds, whereas the fallback below places the bar at the
    // actor's position itself.
    const fpVector2 target = position + actor->boundsOffset + actor->boundsSize * 0.5f;
    const fpVector2 centre(view.x + view.width * 0.5f, view.y + view.height * 0.5f);
    fpVector2 hit;
    float rotation = 0.0f;
    if (IntersectSegmentRect(target.x, target.y, centre.x, centre.y, hit, view)) {
        // The quarter turn makes zero rotation mean straight towards smaller y: there atan2 gives
        // -pi/2 and the sum is 0. An actor straight towards larger x gives pi/2.
        actorBar->SetPosition(hit.x, hit.y);
        // Points from the edge at the actor.
        rotation = std::atan2(target.y - centre.y, target.x - centre.x) + static_cast<float>(M_PI) * 0.5f;
    } else {
        actorBar->SetPosition(position.x, position.y);
    }
    // The transform is marked dirty just when the angle changes, which spares needless rebuilds.
    if (actorBar->rotation != rotation) {
        actorBar->rotation = rotation;
        actorBar->transformDirty = true;
    }
    // Only units of the other factions get the pointer.
    const bool hidden =
        actor->faction == world->playerFactionName.c_str() || actor->objectState == 2 || !actor->isCombatant;
    // Hiding goes through alpha instead of an early return, so position and animation stay current
    // for the moment the pointer shows again.
    const float alpha = hidden ? 0.0f : 1.0f;
    if (actorBar->color.a != alpha)
        actorBar->SetAlpha(alpha);
    actorBar->Update(dt, false, true);
}

// Decides visibility for each object, then drives the health bar from two values: shownHitPoints
// trails the real hit points, and barTimer holds the remaining display time.
void Visualizer::UpdateObjectVisuals(float dt)
{
    const fpRect drawRect = GetDrawRect();
    const Actor* active = world->GetActiveActor();
    // Bars are asked for when the player's faction is active and the active actor's current action
    // wants them.
    bool bars = false;
    if (active != nullptr && world->IsPlayerFactionActive() && active->currentAction)
        bars = active->currentAction->GetDefinition().ShowHealthBars;
    // Stays invalid without an active actor. The IsValid test in the loop then prevents a match
    // with objects whose own map id is invalid too.
    const IDType<Entity> activeMap = active != nullptr ? world->GetTileMapIdAt(*active) : IDType<Entity>();

    for (auto& [id, visual] : objectVisuals) {
        GameObject& object = *visual->object;
        const fpVector2 position = world->GetTileMapOffset(object) + object.GetPosition();
        const fpRect rect(position.x + visual->offset.x, position.y + visual->offset.y, visual->size.x, visual->size.y);
        visual->visible = RectsOverlap(rect, drawRect);
        // An aiming actor is refreshed even outside the draw rect. IsActor must be tested before
        // the cast.
        const bool aiming = object.IsActor() && static_cast<const Actor&>(object).aiming;
        if (visual->visible || aiming) {
            UpdateObjectVisual(*visual);
            if (switches.showObjectBBs && services.debugDraw != nullptr)
                services.debugDraw->AddRect(rect, 0.0f, PackedColor::White());
        }

        const float hitPoints = static_cast<float>(object.hitPoints);
        // Off screen the shown value snaps to the real one, so damage taken out of view does not
        // play as a late bar animation when the object returns.
        if (!visual->visible) {
            visual->shownHitPoints = hitPoints;
            visual->barTimer = 0.0f;
            continue;
        }
        const bool flag = bars || (activeMap.IsValid() && world->GetTileMapIdAt(object) == activeMap);
        if (visual->barTimer > 0.0f)
            visual->barTimer -= dt;
        if (visual->shownHitPoints != hitPoints) {
            // Half the definition's hit points per second: with 100 defined, losing 30 takes 0.6
            // seconds to drain.
            const float rate = static_cast<float>(object.GetDefinition().HitPoints) * 0.5f;
            visual->shownHitPoints = MoveToward(visual->shownHitPoints, hitPoints, rate * dt);
            // Rewound on every frame of the drain, so the full hold starts counting once the shown
            // value has caught up.
            visual->barTimer = kBarHoldSeconds;
        } else if (visual->barTimer < kBarShownSeconds && flag) {
            // Topping up each frame keeps the bar shown for as long as the flag holds. It then
            // runs out within half a second.
            visual->barTimer = kBarShownSeconds;
        }
    }
    if ((switches.showObjectBBs || switches.showEffectBBs || switches.showDecalBBs) && services.debugDraw != nullptr)
        services.debugDraw->AddRect(drawRect, 0.0f, kDrawRectColor);
}

// Runs one effect's particle slots, which match the definition's list by index. Slots are created
// on the frame the effect turns on or asks for a restart, and dropped when it turns off or they
// finish. The visual's position must be current, since UpdateEffectVisuals sets it just before the
// call.
void Visualizer::UpdateEffectVisual(EffectVisual& visual, float dt)
{
    Effect& effect = *visual.effect;
    const EffectDefinition& definition = effect.GetDefinition();
    visual.slots.resize(definition.ParticleEffects.size());
    const bool active = effect.on;
    const fpVector2 offset = world->GetTileMapOffset(effect);
    // Starts as a point at the effect's position, so the bounds include that point even when no
    // particle effect is alive.
    fpBox box{visual.position.x, visual.position.y, visual.position.x, visual.position.y};
    bool running = false;
    for (std::size_t i = 0; i < visual.slots.size(); ++i) {
        const EffectParticle& entry = definition.ParticleEffects[i];
        std::shared_ptr<ParticleEffect>& slot = visual.slots[i];
        // An empty slot is filled just on the turning-on frame or on a restart. Without that
        // condition a one-shot particle effect would be recreated right after finishing. A restart
        // leaves slots that are still running as they are.
        if (!slot && active && (!visual.wasActive || effect.restart) && !entry.Name.empty() && particles)
            slot = particles->CreateEffect(entry.Name);
        if (!slot)
            continue;
        slot->SetPosition(visual.position);
        slot->SetOffset(offset);
        slot->SetStopped(!active);
        slot->Update(dt);
        // Turning the effect off drops its slots in the same frame, after one last update, with no
        // fade-out of the remaining particles.
        if ((visual.wasActive && !active) || slot->IsFinished()) {
            slot.reset();
            continue;
        }
        running = true;
        if (!slot->bounds.IsEmpty()) {
            box.minX = std::min(box.minX, slot->bounds.minX);
            box.minY = std::min(box.minY, slot->bounds.minY);
            box.maxX = std::max(box.maxX, slot->bounds.maxX);
            box.maxY = std::max(box.maxY, slot->bounds.maxY);
        }
    }
    // Must follow the loop, which compares the old value with the new one to find the turning on
    // and off.
    visual.wasActive = active;
    // With particle effects listed, the effect is finished once it is on and no slot runs. With
    // none listed it finishes at once, unless it has a constant sound, which keeps it going.
    effect.finished =
        definition.ParticleEffects.empty() ? active && definition.ConstantSound.empty() : active && !running;
    // The request is consumed after all slots have seen it. Clearing it inside the loop would
    // restart just the first one.
    effect.restart = false;
    // Stored relative to the position so the next cull test can place the box wherever the effect
    // has moved. At x 100 with particles from 80 to 130 this gives x -20, width 50.
    visual.bounds =
        fpRect(box.minX - visual.position.x, box.minY - visual.position.y, box.maxX - box.minX, box.maxY - box.minY);
}

void Visualizer::UpdateEffectVisuals(float dt)
{
    for (auto& [id, visual] : effectVisuals) {
        const Effect& effect = *visual->effect;
        visual->position = world->GetTileMapOffset(effect) + effect.GetPosition();
        const fpRect bounds(visual->position.x + visual->bounds.x, visual->position.y + visual->bounds.y,
                            visual->bounds.width, visual->bounds.height);
        // The test uses the bounds of the last update. A culled effect keeps its wasActive and
        // restart values, so one switched on out of view still creates its slots when it is next
        // updated.
        if (!effect.cullOffscreen || RectsOverlap(bounds, cullRect))
            UpdateEffectVisual(*visual, dt);
    }
}

// Sets visibility, the world matrix of the object's sprite, and a textured quad for each rope
// piece.
void Visualizer::UpdatePhysicalVisuals(float dt)
{
    (void)dt;
    const fpRect drawRect = GetDrawRect();
    for (auto& [id, visual] : physicalVisuals) {
        PhysicalObject& object = *visual->object;
        const fpVector2 offset = world->GetTileMapOffset(object);
        const CharacterEntry* entry = world->rigidCharacters ? world->rigidCharacters->FindEntry(object.id) : nullptr;
        if (entry != nullptr && entry->character) {
            // The kind tag is checked before the downcast, so other character types give null and
            // use the draw rect.
            const auto* handled = entry->character->kind == HandledRigidCharacter::kKind
                                      ? static_cast<const HandledRigidCharacter*>(entry->character.get())
                                      : nullptr;
            const fpRect& against = handled != nullptr && !handled->parts.empty() ? cullRect : drawRect;
            visual->visible = RectsOverlap(entry->worldBounds, against);
            if (switches.showObjectBBs && services.debugDraw != nullptr)
                services.debugDraw->AddRect(entry->worldBounds, 0.0f, PackedColor::White());
        } else {
            // No character means no bounds to test, so the object counts as visible.
            visual->visible = true;
        }

        if (visual->spriteTexture.physical) {
            // Own transform first (rows are axes, p' = p * M + t), then the placement.
            const float c = std::cos(object.angle);
            const float s = std::sin(object.angle);
            // Nine axis values, row by row, followed by three of translation.
            const std::array<float, 12>& own = object.partTransform;
            const fpVector2 place = object.GetPosition() + offset;
            Matrix4 m;
            for (int row = 0; row < 3; ++row) {
                const float x = own[static_cast<std::size_t>(row * 3)];
                const float y = own[static_cast<std::size_t>(row * 3 + 1)];
                // Turns the x and y of each axis by the object's angle and leaves z alone. At a
                // quarter turn the axis (1, 0, 0) becomes (0, 1, 0).
                m.m[row * 4] = x * c - y * s;
                m.m[row * 4 + 1] = x * s + y * c;
                m.m[row * 4 + 2] = own[static_cast<std::size_t>(row * 3 + 2)];
                m.m[row * 4 + 3] = 0.0f;
            }
            // The part's own translation is rotated as well, so it swings round with the object.
            // At a quarter turn an offset of (10, 0) ends up as (0, 10) before the placement is
            // added.
            m.m[12] = own[9] * c - own[10] * s + place.x;
            m.m[13] = own[9] * s + own[10] * c + place.y;
            m.m[14] = own[11];
            m.m[15] = 1.0f;
            visual->worldMatrix = m;
        }

        for (PhysicalObjectVisual::SegmentPiece& piece : visual->pieces) {
            // The index is checked against the current rope list. A skipped piece keeps the quad
            // it had.
            if (!piece.hasQuad || !piece.texture.physical || piece.segment >= object.ropeSegments.size())
                continue;
            const RopeSegment& segment = object.ropeSegments[piece.segment];
            const fpVector2 a = segment.objectEnd + offset;
            const fpVector2 b = segment.ceilingEnd + offset;
            const fpVector2 along = b - a;
            const float length = std::sqrt(along.x * along.x + along.y * along.y);
            // A zero-length segment gets a fixed direction, which avoids dividing by zero.
            const fpVector2 dir =
                length > 0.0f ? fpVector2(along.x / length, along.y / length) : fpVector2(0.0f, -1.0f);
            // Perpendicular to the rope and half the width long. For direction (0, -1) and width
            // 10 it is (5, 0).
            const fpVector2 across(-dir.y * piece.width * 0.5f, dir.x * piece.width * 0.5f);
            const PhysicalTexture& texture = *piece.texture.physical;
            const float tu = texture.width > 0.0f ? 1.0f / texture.width : 0.0f;
            const float repeat = texture.height > 0.0f ? texture.height : 1.0f;
            // The texture is anchored at the object's end, where v is 1, and repeats towards the
            // ceiling. A length of 300 with a texture height of 100 runs from 1 to -2, three
            // repeats, so a change in length does not slide the pattern at the object.
            const float vTop = 1.0f - length / repeat;
            const fpVector2 corners[4] = {a - across, a + across, b - across, b + across};
            const float us[4] = {0.0f, piece.width * tu, 0.0f, piece.width * tu};
            const float vs[4] = {1.0f, 1.0f, vTop, vTop};
            fpBox box = fpBox::Empty();
            for (int i = 0; i < 4; ++i) {
                LightOverlayVertex& v = piece.quad[static_cast<std::size_t>(i)];
                v.x = corners[i].x;
                v.y = corners[i].y;
                v.u = us[i];
                v.v = vs[i];
                ExtendBounds(box, corners[i]);
            }
            piece.bounds = fpRect(box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY);
            // A rope piece keeps the object visible even when its character's bounds failed the
            // test above.
            visual->visible = true;
        }
    }
}

// Merges last frame's beams with this frame's pairs, both sorted by (a, b). With beams (1,2),
// (1,5) and pairs (1,2), (3,4), the first beam continues, (1,5) starts fading and (3,4) is added.
// Output follows the merge order, so the list is already sorted for the next frame.
void Visualizer::UpdateBeams(float dt)
{
    // When the entity is gone the output is left untouched, so the beam keeps its last end point.
    const auto endpoint = [this](std::uint32_t id, fpVector2& out) {
        if (const Entity* entity = world->registry.Find(IDType<Entity>(id)))
            out = world->GetTileMapOffset(*entity) + entity->GetCenter();
    };
    // The shield generators' (generator, unit) pairs of the frame, sorted.
    const auto& links = world->shieldPairs;
    const auto pairAt = [&links](std::size_t k) {
        return std::make_pair(static_cast<std::uint32_t>(links[k].first), static_cast<std::uint32_t>(links[k].second));
    };
    beamScratch_.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < beams.size() || j < links.size()) {
        const bool haveBeam = i < beams.size();
        const bool havePair = j < links.size();
        // The zero pair is a filler that is never compared, since both tests below check haveBeam
        // first.
        const auto beamKey = haveBeam ? std::make_pair(beams[i].a, beams[i].b) : std::make_pair(0u, 0u);
        if (haveBeam && havePair && beamKey == pairAt(j)) {
            BeamVisual beam = beams[i++];
            ++j;
            endpoint(beam.a, beam.from);
            endpoint(beam.b, beam.to);
            beam.age += dt;
            beamScratch_.push_back(beam);
        } else if (havePair && (!haveBeam || pairAt(j) < beamKey)) {
            BeamVisual beam;
            beam.a = pairAt(j).first;
            beam.b = pairAt(j).second;
            ++j;
            endpoint(beam.a, beam.from);
            endpoint(beam.b, beam.to);
            beamScratch_.push_back(beam);
        } else {
            // Reached just with a beam left whose pair is absent. Its end points are not
            // refreshed, so it fades in place. With steps of 0.06 seconds it survives at 0.06 and
            // 0.12 and is dropped at 0.18.
            BeamVisual beam = beams[i++];
            beam.age += dt;
            beam.fade += dt;
            if (beam.fade <= kBeamFadeSeconds)
                beamScratch_.push_back(beam);
        }
    }
    // Swapping keeps both buffers' storage for reuse from frame to frame.
    beams.swap(beamScratch_);
}

// Finds the props near the view through each layer's tree, steps their effects and writes their
// new boxes back. Props outside the query are not stepped, so their stored boxes stay as they
// were.
void Visualizer::CullObjects(float dt)
{
    const fpRect query = GetDrawRect();
    const fpRect area = services.screenArea ? services.screenArea() : camera.visibleRect;
    for (auto& [id, visual] : tileMapVisuals) {
        if (visual->tileMap == nullptr)
            continue;
        const TileMap& map = *visual->tileMap;
        const fpVector2 mapPosition = map.GetPosition();
        const fpVector2 mapOffset = map.GetOffset();
        // The trees are in the tile map's frame, so the query rect is moved there once for all
        // layers.
        const fpRect local(query.x - mapPosition.x, query.y - mapPosition.y, query.width, query.height);
        for (TileLayerVisual& layer : visual->layers) {
            if (!layer.propTree || (switches.cullHiddenLayers && layer.hidden))
                continue;
            proxyScratch_.clear();
            ProxyCollector collector{&proxyScratch_};
            layer.propTree->Query(&collector, ToMetres(local));
            const fpVector2 margin = LayerParallaxMargin(layer.Layer().Depth, area);
            const float mx = margin.x;
            const float my = margin.y;
            for (const std::int32_t proxy : proxyScratch_) {
                // The tree's user data is the prop's index in the layer.
                const auto index = reinterpret_cast<std::uintptr_t>(layer.propTree->GetUserData(proxy));
                if (index >= layer.props.size())
                    continue;
                Prop& prop = layer.props[index];
                if (!prop.effect)
                    continue;
                prop.effect->position = mapPosition + prop.position;
                prop.effect->Update(dt);
                // Without the ingame effects the box is a bare point at the prop, widened just by
                // the margin.
                fpRect bounds(prop.effect->position.x, prop.effect->position.y, 0.0f, 0.0f);
                if (ingameEffects) {
                    ingameEffects->Update(*prop.effect, mapOffset, dt, false);
                    bounds = ingameEffects->GetBoundsRect(*prop.effect);
                }
                // Kept in the tile map's frame, as the tree is queried.
                prop.bounds = fpRect(bounds.x - mapPosition.x - mx, bounds.y - mapPosition.y - my,
                                     bounds.width + 2.0f * mx, bounds.height + 2.0f * my);
                // Zero displacement tells Box2D not to stretch the box ahead of the motion.
                layer.propTree->MoveProxy(proxy, ToMetres(prop.bounds), b2Vec2(0.0f, 0.0f));
            }
        }
    }
}

void Visualizer::UpdateLetterbox(float dt)
{
    // Mode 0 covers tension below 2. From 2 upwards it is 2 while docking or boarding and 1
    // otherwise.
    std::uint32_t mode = 0;
    if (world->tensionLevel >= 2) {
        const bool boarding =
            world->encounterPhase == EncounterState::Docking || world->encounterPhase == EncounterState::Boarding;
        mode = boarding ? 2u : 1u;
    }
    letterbox.Advance(mode, dt);
}

void Visualizer::UpdateAimIcon(float dt)
{
    aimIconTime += dt;
    // Subtracting the period instead of resetting to zero carries the remainder over, so the cycle
    // does not drift.
    if (aimIconTime > kAimIconPeriod)
        aimIconTime -= kAimIconPeriod;
    const Actor* actor = world->GetActiveActor();
    if (actor == nullptr)
        return;
    // Held at 1 while the aim is blocked and not clear, then decays to 0 in a third of a second.
    if (actor->aimBlocked && !actor->aimClear)
        aimIconPop = 1.0f;
    else
        aimIconPop = std::max(aimIconPop - kAimIconPopDecayRate * dt, 0.0f);

    const std::int32_t alpha = static_cast<std::int32_t>(aimIconColor >> 24);
    if (actor->aiming && !actor->aimSuppressed) {
        const auto step = static_cast<std::int32_t>(kAimIconFadeRate * dt);
        // A clear aim fades the icon out and any other fades it in. A step of 0.02 seconds moves
        // alpha by 18, so a full fade takes 15 frames. The multiplication copies alpha into all
        // four bytes, turning 128 into 0x80808080.
        const std::int32_t next = std::clamp(actor->aimClear ? alpha - step : alpha + step, 0, 255);
        aimIconColor = static_cast<std::uint32_t>(next) * 0x01010101u;
    } else if (alpha != 0) {
        // Leaving the aim, or having it suppressed, hides the icon at once instead of fading it.
        aimIconColor = 0;
    }
}

} // namespace qrn
