/*
 * Advances the zone markers and the aim gizmo, which Update steps before it looks at the unit's
 * path. Zone markers are kept by owner id: each step clears their seen flags, marks and refreshes
 * the zones still wanted, and erases the rest. The gizmo fades in and out with the world's
 * request, plays its intro once, then follows the active, hover or idle state. Hiding is done
 * through alpha, so the animations keep running while nothing shows.
 */
#include "Game/Presentation/Visualizer/TacticsOverlay.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/World/Actor.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The label whose range holds the sprite's current frame; empty when none does.
std::string_view CurrentLabel(const Sprite& sprite)
{
    if (sprite.definition == nullptr)
        return {};
    const auto& labels = sprite.definition->labelsByFrame;
    // This finds the first label after the frame, and one step back is the label the frame belongs
    // to. With labels at frames 0 and 10, frame 7 gives the first and frame 10 the second.
    auto it = labels.upper_bound(static_cast<std::int32_t>(sprite.frame));
    if (it == labels.begin())
        return {};
    --it;
    return it->second;
}

// Rewinds the visible child's own timeline and plays it, once or looping.
void RestartVisibleChild(Sprite& sprite, bool once)
{
    Sprite* child = sprite.GetVisibleChild();
    if (child == nullptr)
        return;
    child->ResetTime();
    child->GotoAndPlay(0, once);
    // UpdateAimGizmo reads this flag to tell whether the intro still runs; left set from an
    // earlier play, it would end the new intro at once.
    child->finished = false;
}

} // namespace

void TacticsOverlay::UpdateZoneMarkers(float dt)
{
    for (auto& entry : zoneMarkers)
        entry.second.seen = false;
    // Hidden, not stopped, while the departure stage runs: the slots keep their rhythm.
    const float alpha = FindCurrentEvacStep(world->sequenceQueue) != nullptr ? 0.0f : 1.0f;

    for (const auto& [mapId, mapEntity] : world->registry.View(EntityType::TileMap)) {
        const auto* map = static_cast<const TileMap*>(mapEntity);
        for (const TileMapZone& zone : map->Zones) {
            const Entity* owner = world->registry.Find(IDType<Entity>(static_cast<std::uint32_t>(zone.EntityId)));
            // Without the sprite set nothing can be shown; earlier markers go below.
            if (owner == nullptr || world->IsEntityTileFree(*owner) || !uiSprites)
                continue;
            // The entry is made on first sight and kept between steps, so its sprites hold their
            // place in the animation.
            ZoneMarkerSet& set = zoneMarkers[static_cast<std::uint32_t>(zone.EntityId)];
            set.seen = true;
            const std::int32_t inside = world->CountCrewOnTiles(zone.Route);
            const auto listed = static_cast<std::int32_t>(world->crewIds.size());
            const bool trigger = zone.Type == ZoneType::ZoneObjective;

            // Slots are made and placed once; later steps change only their alpha and time.
            if (set.slots.empty()) {
                for (const iVector2& tile : zone.Route) {
                    SpritePtr slot = uiSprites->CreateSprite(trigger ? "triggerzone_slot" : "evaczone_slot");
                    if (!slot)
                        continue;
                    slot->SetPosition(static_cast<float>(tile.x) * kTileWidth + 60.0f,
                                      static_cast<float>(tile.y) * kTileHeight + 30.0f);
                    StartLooping(*slot);
                    set.slots.push_back(std::move(slot));
                }
            }
            for (const SpritePtr& slot : set.slots) {
                slot->SetAlpha(alpha);
                slot->Update(dt, false, true);
            }

            // Exactly the missing count is appended, an empty reference when the sprite is not in
            // the set: the list stops growing even then.
            const std::size_t wanted = static_cast<std::size_t>(std::max(listed, 0));
            while (set.units.size() < wanted)
                set.units.push_back(uiSprites->CreateSprite(trigger ? "triggerzone_bot" : "evaczone_bot"));

            // The first icon's bounds stand for all of them when the row is laid out.
            fpRect bounds;
            if (!set.units.empty() && set.units.front())
                set.units.front()->GetLocalBounds(bounds);
            const iVector2 ownerTile = owner->GetTilePosition();
            // The row is centred on the owner's tile. Three icons 40 wide start 60 left of the
            // centre, which puts them at -40, 0 and 40 before the sprite's own offset is added.
            const float left =
                static_cast<float>(ownerTile.x) * kTileWidth + 60.0f - static_cast<float>(listed) * bounds.width / 2.0f;
            // The lift shrinks by a third of the icon's height: an icon 60 high sits 220 above the
            // tile's top edge.
            const float top = static_cast<float>(ownerTile.y) * kTileHeight - (240.0f - bounds.height / 3.0f);
            for (std::size_t i = 0; i < set.units.size(); ++i) {
                Sprite* unit = set.units[i].get();
                if (unit == nullptr)
                    continue;
                const auto index = static_cast<std::int32_t>(i);
                if (index < listed) {
                    // The icons show a count, not particular crew members: with four listed and
                    // two inside, the first two are active.
                    unit->GotoLabel(index < inside ? "active" : "inactive");
                    unit->SetAlpha(alpha);
                    unit->SetPosition(
                        std::ceil(left + static_cast<float>(index) * bounds.width + bounds.width / 2.0f + bounds.x),
                        std::ceil(top));
                } else {
                    // The list never shrinks. If the crew drops from four to three, the fourth
                    // icon stays at alpha 0 and can be shown again.
                    unit->SetAlpha(0.0f);
                }
                unit->Update(dt, false, true);
            }
        }
    }

    // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
    for (auto it = zoneMarkers.begin(); it != zoneMarkers.end();) {
        if (!it->second.seen)
            it = zoneMarkers.erase(it);
        else
            ++it;
    }
}

void TacticsOverlay::UpdateAimGizmo(float dt)
{
    const Actor* unit = world->GetActiveActor();
    // Without an active unit the fade and the shown flag keep their values until there is one
    // again.
    if (unit == nullptr || !aimGizmo)
        return;
    const bool requested = world->aimGizmoRequested;
    // The intro starts only when the request appears. The flag drops as soon as the request does,
    // so a request that returns during the fade-out plays the intro again.
    if (requested && !gizmoShown) {
        gizmoShown = true;
        aimGizmo->GotoLabel("intro");
        RestartVisibleChild(*aimGizmo, true);
        aimGizmo->SetScale(unit->aimGizmoScale);
    } else if (!requested) {
        gizmoShown = false;
    }

    if (requested) {
        // The position follows the aim only while requested, so the gizmo fades out where it last
        // stood.
        gizmoPos = unit->aimPoint;
        // At 7 a second a full fade takes about 0.14 seconds; a step of 0.05 adds 0.35.
        gizmoAlpha += 7.0f * dt;
    } else {
        gizmoAlpha -= 7.0f * dt;
    }
    gizmoAlpha = std::clamp(gizmoAlpha, 0.0f, 1.0f);

    // Read after the intro may have been entered above, so an intro begun in this step already
    // counts as running.
    const std::string_view label = CurrentLabel(*aimGizmo);
    const Sprite* child = aimGizmo->GetVisibleChild();
    const bool introRunning = label == "intro" && child != nullptr && !child->finished;
    if (!introRunning) {
        // While the intro runs gizmoActive keeps its old value and no state may cut in.
        gizmoActive = unit->aimActive;
        const char* state = gizmoActive ? "active" : (world->aimHover ? "hover" : "idle");
        // Only a change of state restarts the child; doing so every step would hold it at frame 0.
        if (label != state) {
            aimGizmo->GotoLabel(state);
            RestartVisibleChild(*aimGizmo, false);
        }
    }

    aimGizmo->SetAlpha(gizmoAlpha);
    aimGizmo->SetPosition(gizmoPos.x, gizmoPos.y);
    aimGizmo->Update(dt, false, true);
}

} // namespace qrn
