// The combat member's frame: debug switches, expiry and fading of objects, pop-up covers, door
// pointers and hit-point triggers, then the steps it plays.
#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/PointerSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/ShopPedestal.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/PopUpCoverState.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Interaction trigger kinds of the "takeAll" command's automatic use.
constexpr std::int32_t kAutoInteraction = 8;
// A cover shelters units this far beside and above its bounds, world units.
constexpr float kCoverReachXUnits = 120.0f;
constexpr float kCoverReachYUnits = 60.0f;
// The cover level at which every pop-up cover counts, whatever its state.
constexpr std::int32_t kAnyCoverLevel = 3;
constexpr float kShopFadedEpsilon = 1e-5f;
constexpr const char* kCoverRaisedSound = "cover_popup_activated";
constexpr const char* kCoverLoweredSound = "cover_popup_deactivated";
constexpr const char* kActivateAnimation = "activate";
constexpr const char* kDeactivateAnimation = "deactivate";
constexpr const char* kSubtlePointer = "subtle";

} // namespace

// Objects come first, then the queued steps: what the steps and the deferred creations add is not
// in visit_ and gets its first bookkeeping next frame.
void CombatSimulator::Update(const FrameTime& frame)
{
    QRN_ASSERT(simulator_ != nullptr, "the combat update needs the battle");
    const float dt = frame.dt;
    UpdateDebugSwitches();
    // Read once for the whole frame, so a trigger that queues a step does not hold back the
    // triggers of objects visited after it.
    const bool idle = !HasUnfinishedStep(world_->sequenceQueue);

    // Ids are copied before the visit because the work below can change the registry, and sorted
    // so that the order does not depend on how the registry stores its objects.
    visit_.clear();
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject))
        visit_.push_back(id);
    std::sort(visit_.begin(), visit_.end(), [](Entity::ID a, Entity::ID b) { return a.value < b.value; });
    for (const Entity::ID id : visit_) {
        GameObject* object = world_->registry.GetGameObject(id);
        // An object can be gone by the time its turn comes, and one handed to destruction gets no
        // further work this frame.
        if (object == nullptr || !UpdateExpiry(*object, dt))
            continue;
        const GameObjectDefinition& definition = object->GetDefinition();
        // A shop's visual is updated only while it is fully faded out, which hides the change;
        // clearing the flag lets UpdateFade bring it back from this frame on.
        if (definition.SpecialType == SmartObjectType::Shop && object->fadingOut &&
            std::fabs(object->fadeOutLevel - 1.0f) <= kShopFadedEpsilon) {
            ShopPedestal::UpdateVisual(*simulator_, *world_, *object);
            object->fadingOut = false;
        }
        if (definition.SpecialType == SmartObjectType::CoverPopup)
            UpdatePopupCover(*object);
        if (definition.SpecialType == SmartObjectType::Door)
            UpdateDoorPointer(*object);
        UpdateFade(*object, dt);
        // Triggers wait until the queue has no unfinished step. The delay loses none, as the ratio
        // is compared again in the next idle frame.
        if (idle)
            RunHitpointTriggers(*object);
    }

    if (auto* spawn = static_cast<SequenceSpawn*>(FindFrontStep(world_->sequenceQueue, "spawn")))
        UpdateSpawnStep(*spawn);

    for (const DeferredCreation& creation : world_->deferredCreations)
        CreateNow(creation.range, creation.mask, creation.position);
    world_->deferredCreations.clear();

    UpdateGameObjectEffects();

    if (auto* victory = static_cast<SequenceVictory*>(FindFrontStep(world_->sequenceQueue, "victory")))
        UpdateVictory(*victory, dt);
}

void CombatSimulator::UpdateDebugSwitches()
{
    // The request stays pending until the player's faction is active, and is then used up even
    // when there is no active unit to do the taking.
    if (debug.takeAll && world_->IsPlayerFactionActive()) {
        debug.takeAll = false;
        Actor* user = world_->GetActiveActor();
        InteractionSimulator& interaction = simulator_->GetInteractionSimulator();
        for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject)) {
            auto& object = static_cast<GameObject&>(*entity);
            if (user != nullptr && object.GetDefinition().InteractionFunction == InteractionFunction::Loot)
                interaction.CanInteract(user, object, kAutoInteraction, true, false, false);
        }
    }
    if (debug.killAll) {
        debug.killAll = false;
        // Destruction only queues, so the actor list stays as it is while it is walked.
        for (const auto& [id, unit] : world_->registry.Actors()) {
            if (unit->faction != "" && unit->faction != world_->playerFactionName.c_str())
                simulator_->GetEntitySimulator().DestroyEntity(*unit, false);
        }
    }
    if (debug.ids || debug.names || debug.actorNames)
        DrawDebugTexts();
}

void CombatSimulator::DrawDebugTexts() const
{
    if (DebugDraw::GetViewInstanceCount() == 0)
        return;
    DebugDraw& draw = *DebugDraw::GetViewInstance(0);
    constexpr float kTextBoxUnits = 120.0f;
    constexpr std::int32_t kCentred = 0;
    const PackedColor& kWhite = PackedColor::White();
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject)) {
        const auto& object = static_cast<const GameObject&>(*entity);
        const fpVector2 at = object.GetPosition();
        if (debug.ids)
            draw.AddText({at.x, at.y, kTextBoxUnits, kTextBoxUnits}, std::to_string(id.value), kCentred, 0.0f, kWhite);
        const fpVector2 top = at + object.boundsOffset + fpVector2(0.0f, object.boundsSize.y);
        const fpRect box{top.x, top.y, kTextBoxUnits, kTextBoxUnits};
        if (debug.names)
            draw.AddText(box, object.GetDefinition().Name.str(), kCentred, 0.0f, kWhite);
        if (debug.actorNames && object.IsActor())
            draw.AddText(box, static_cast<const Actor&>(object).GetActorDefinition().Name.str(), kCentred, 0.0f,
                         kWhite);
    }
}

// A turnsAlive other than 0, negative values included, keeps the object; at 0 it goes as soon as
// no fade is running or the fade has run out. While Roaming, a running fade counts down whatever
// turnsAlive says; otherwise it stands still until the turns are used up.
bool CombatSimulator::UpdateExpiry(GameObject& object, float dt)
{
    const bool roaming = world_->gameSession != nullptr && world_->gameSession->GetGameState() == GameState::Roaming;
    const bool fading = object.fade.running;
    if (object.turnsAlive != 0 && !(fading && roaming))
        return true;
    if (fading) {
        if (object.fade.timeLeft > 0.0f)
            object.fade.timeLeft -= dt;
        if (object.fade.timeLeft > 0.0f)
            return true;
    }
    simulator_->GetEntitySimulator().DestroyEntity(object, false);
    return false;
}

iVector2 CombatSimulator::TileAt(const fpVector2& point)
{
    return {FloorToCell(static_cast<double>(point.x) / kTileWidthUnits),
            FloorToCell(static_cast<double>(point.y) / kTileHeightUnits)};
}

fpRect CombatSimulator::GetCoverReach(const GameObject& cover)
{
    const fpRect bounds = cover.GetBounds();
    // The origin moves by one reach and the size grows by two: bounds of 240 by 120 at (0, 0)
    // become 480 by 240 at (-120, -60).
    return {bounds.x - kCoverReachXUnits, bounds.y - kCoverReachYUnits, bounds.width + 2.0f * kCoverReachXUnits,
            bounds.height + 2.0f * kCoverReachYUnits};
}

bool CombatSimulator::IsCoverBeside(const iVector2& tile, const GameObject& cover)
{
    Entity::ID right;
    Entity::ID left;
    // Asked at the level that also counts lowered covers; at another one a cover that is down
    // could go unnoticed and not come up.
    simulator_->GetLocomotionSimulator().GetCoverSidesAt(tile, right, left, kAnyCoverLevel);
    return right == cover.id || left == cover.id;
}

// Derives the state anew from the units around: Occupied outranks Raised, Raised outranks
// Approached, and Alone is what is left. The first pass judges standing units by their tile, the
// second judges moving ones by their target tile. objectState carries the result over to the next
// frame.
void CombatSimulator::UpdatePopupCover(GameObject& cover)
{
    if (world_->IsTileFree(cover.GetTilePosition(), false))
        return;
    const iVector2 coverTile = cover.GetTilePosition();
    PopUpCoverState state = PopUpCoverState::Alone;
    nearUnits_.clear();
    simulator_->GetPhysicsSimulator().GetUnitsInRect(GetCoverReach(cover), nearUnits_);
    for (GameObject* found : nearUnits_) {
        if (!found->IsActor())
            continue;
        const auto& unit = static_cast<const Actor&>(*found);
        if (unit.destroyState != 0 || unit.locomotion.HasPath() || unit.GetActorDefinition().IsFlying)
            continue;
        const iVector2 tile = unit.GetTilePosition();
        if (tile == coverTile) {
            state = PopUpCoverState::Occupied;
            break;
        }
        // No break here: a later unit may still stand on the cover's own tile, which outranks
        // this.
        if (IsCoverBeside(tile, cover))
            state = PopUpCoverState::Raised;
    }
    if (state != PopUpCoverState::Occupied) {
        for (const auto& [id, unit] : world_->registry.Actors()) {
            if (!unit->locomotion.HasPath())
                continue;
            const iVector2 tile = unit->GetTargetTile();
            // A unit on its way to the cover's tile brings a raised cover down before it arrives.
            if (tile == coverTile) {
                state = PopUpCoverState::Occupied;
                break;
            }
            // Approached replaces Alone only, so a cover already raised for a standing unit stays
            // up.
            if (state == PopUpCoverState::Alone && IsCoverBeside(tile, cover))
                state = PopUpCoverState::Approached;
        }
    }
    // Sounds belong to changes: entering Raised plays one, leaving it the other, and a change from
    // Alone to Approached is silent.
    if (ToNumber(state) != cover.objectState) {
        if (state == PopUpCoverState::Raised)
            world_->PlaySoundAtEntity(cover, mapped_const_string_ref::Intern(kCoverRaisedSound), 1.0f, 1.0f);
        else if (cover.objectState == ToNumber(PopUpCoverState::Raised))
            world_->PlaySoundAtEntity(cover, mapped_const_string_ref::Intern(kCoverLoweredSound), 1.0f, 1.0f);
        cover.objectState = ToNumber(state);
    }
    if (cover.animationMachine != nullptr)
        cover.PlayAnimation(state == PopUpCoverState::Raised ? kActivateAnimation : kDeactivateAnimation);
}

void CombatSimulator::UpdateDoorPointer(GameObject& door)
{
    // The class is checked as well as the SpecialType the caller tested, since the cells exist
    // only in Door.
    const auto* withRooms = dynamic_cast<const Door*>(&door);
    if (withRooms == nullptr || withRooms->cells.empty())
        return;
    const fpVector2 centre = door.GetCenter();
    if (!world_->IsTileFree(TileAt(centre), true))
        simulator_->GetPointerSimulator().ShowPointerFor(door.id, centre + door.GetDefinition().PointerOffset,
                                                         kSubtlePointer, true);
}

// Level 0 is fully shown and 1 fully faded out. Fading out takes FadeoutTime, or one second when
// that is not positive; fading in takes one second. With a FadeoutTime of 0.5 and a dt of 0.1 the
// level climbs 0.2 a frame and is full after five.
void CombatSimulator::UpdateFade(GameObject& object, float dt)
{
    if (object.fadingOut) {
        const float time = object.GetDefinition().FadeoutTime;
        object.fadeOutLevel += dt / (time > 0.0f ? time : 1.0f);
    } else {
        object.fadeOutLevel -= dt;
    }
    object.fadeOutLevel = std::clamp(object.fadeOutLevel, 0.0f, 1.0f);
}

// hitpointTriggersFired doubles as the index of the next trigger. With 200 HitPoints and 90 left
// the ratio is 0.45: triggers at 0.75 and 0.5 run in one call, the one at 0.25 waits. The counter
// is not lowered here, so healing does not make a trigger run again.
void CombatSimulator::RunHitpointTriggers(GameObject& object)
{
    const std::vector<HitpointTrigger>& triggers = object.GetDefinition().HitpointTriggers;
    const auto first = static_cast<std::size_t>(std::max(object.hitpointTriggersFired, 0));
    if (first >= triggers.size())
        return;
    const std::int32_t most = object.GetDefinition().HitPoints;
    // A HitPoints value below 1 counts as 1, which keeps the division defined.
    const float ratio = static_cast<float>(object.hitPoints) / static_cast<float>(most > 1 ? most : 1);
    // The load keeps the triggers in decreasing "Health", so each runs once as the ratio first
    // falls to it.
    for (std::size_t i = first; i < triggers.size(); ++i) {
        if (triggers[i].Health < ratio)
            continue;
        simulator_->GetEventActionSimulator().RunActions(triggers[i].Events);
        ++object.hitpointTriggersFired;
    }
}

} // namespace qrn
