// The unit effect and teleport steps of the sequence queue, and mending at an activation's start.
#include <algorithm>
#include <memory>
#include <string>

#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/ChildSpawnSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DamageInfo.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The world text of a mend.
constexpr const char* kMendWorldText = "modifier_positive";
// How fast a teleporting unit vanishes: its whole vanish amount in this part of a second.
constexpr float kVanishPerSecond = 4.0f;

} // namespace

// Each call moves the step at most one state on. Every early return without done set leaves the
// step as it is, to be looked at again on the next call. The cast below is unchecked, so the
// "actorEffect" key must find nothing but SequenceActorEffect steps.
void TacticsController::RunActorEffectStep()
{
    Sequence* front = FindFrontStep(world_->sequenceQueue, "actorEffect");
    if (front == nullptr)
        return;
    auto& step = static_cast<SequenceActorEffect&>(*front);
    Actor* unit = world_->registry.GetActor(step.unit);
    if (unit == nullptr) {
        // The unit can be gone by the time its step comes up. Finishing the step here keeps it
        // from waiting on a unit that cannot be found.
        step.done = true;
        return;
    }
    BattleStandIns& standIns = GetStandIns();
    const float timer = standIns.camera->GetStepTimer();
    if (step.state == ActorEffectState::WaitingForCamera) {
        // The skip flag is not asked here, so a skipped step still waits for the timer and still
        // applies its effect.
        if (timer <= 0.0f)
            return;
        std::string text = step.name;
        if (step.value > 0) {
            // The cap keeps hit points within the definition: 8 of 10 with a value of 5 ends at
            // 10.
            unit->hitPoints = std::min(unit->hitPoints + step.value, unit->GetActorDefinition().HitPoints);
            text = FormatLocalized("effect_and_name", "+" + std::to_string(step.value), step.name);
        } else if (step.value < 0) {
            DamageInfo damage;
            // The value is negative in this branch, so a value of -3 becomes a damage amount of 3.
            // The text stays the bare name.
            damage.Amount = -step.value;
            damage.CanCrit = false;
            standIns.combat->ApplyDamage(HitInfo(), unit->id, damage, 0);
        }
        if (!step.name.empty() && !step.worldText.empty())
            standIns.worldTexts->ShowActorWorldTextFormatted(*unit, step.worldText, text, step.worldTextArg);
        if (!step.sound.empty())
            world_->PlaySoundAtEntity(*unit, mapped_const_string_ref::InternString(step.sound), 1.0f, 1.0f);
        if (step.spawnChildren)
            simulator_->GetChildSpawnSimulator().SpawnChildren(*unit, false);
        // Leaving the waiting state in the same call that applies the effect makes it land once.
        // Later calls deal only with the linger time and the popup.
        step.state = ActorEffectState::Applied;
        return;
    }
    // Skipping cuts the linger only when no popup is named; otherwise the step goes on so that the
    // popup can still be shown.
    if (step.skip && step.popup.empty()) {
        step.done = true;
        return;
    }
    if (timer < Constants::GetDefault().ActorEffectCameraLingerTime)
        return;
    GameSession* session = world_->gameSession;
    // Tutorials live in a campaign; a session without one shows none.
    if (!step.popupHandle && !step.popup.empty() && session != nullptr && session->persistent != nullptr &&
        session->popups != nullptr && session->ShouldShowTutorialPopup(step.popup))
        step.popupHandle = session->ShowTutorialPopup(step.popup);
    // No handle at this point means that no popup was named or that none was opened, so nothing is
    // left to wait for.
    if (!step.popupHandle) {
        step.done = true;
        return;
    }
    // The popup holds the battle still until it is answered.
    session->timeScale = 0.0f;
    if (std::static_pointer_cast<BasicPopup>(step.popupHandle)->closed)
        step.done = true;
}

// Runs Departing, Fading, Arriving and Arrived in turn, at most one per call. The step timer is
// reset on each change of state, so every wait counts from its own start. Skipping drops the waits
// but not the states, so a skipped teleport still takes four calls and spawns its effects.
void TacticsController::RunTeleportStep(float dt)
{
    Sequence* front = FindFrontStep(world_->sequenceQueue, "teleport");
    if (front == nullptr)
        return;
    auto& step = static_cast<SequenceTeleport&>(*front);
    Actor* unit = world_->registry.GetActor(step.unit);
    if (unit == nullptr) {
        step.done = true;
        return;
    }
    TacticsCamera& camera = GetStandIns().camera;
    const float linger = Constants::GetDefault().TeleportCameraLingerTime;
    switch (step.state) {
    case TeleportState::Departing:
        if (camera.GetStepTimer() <= 0.0f && !step.skip)
            return;
        if (!step.vanishEffect.empty())
            simulator_->GetEntitySimulator().SpawnEffect(unit->GetPosition(), 0.0f, step.vanishEffect, 0.0f, false);
        unit->vanished = true;
        camera.ResetStepTimer();
        step.state = TeleportState::Fading;
        return;
    case TeleportState::Fading: {
        // At 4 per second the fade takes a quarter of a second: with dt 0.1 the amount goes 0.4,
        // 0.8, then 1.0 by the cap.
        unit->vanishAmount = std::min(unit->vanishAmount + kVanishPerSecond * dt, 1.0f);
        // Both the full fade and half the linger time must have passed before the unit is moved.
        if (!step.skip && (unit->vanishAmount < 1.0f || camera.GetStepTimer() < linger * 0.5f))
            return;
        const fpVector2 saved = unit->GetPosition();
        GraphNode* savedNode = unit->locomotion.node;
        // The node is cleared before placing, so that a null node afterwards means no ground was
        // found. With the old node left in, a failed placement would look like a success.
        unit->locomotion.node = nullptr;
        // The pivot is a fraction of a tile: tile x 3 with pivot 0.5 lands 3.5 tile widths along.
        const fpVector2 target{(static_cast<float>(step.tile.x) + unit->pivot.x) * kTileWidthUnits,
                               (static_cast<float>(step.tile.y) + unit->pivot.y) * kTileHeightUnits};
        GetLocomotion().PlaceActor(*unit, target);
        // Without ground at the target the unit stays where it was.
        if (unit->locomotion.node == nullptr) {
            unit->SetPosition(saved);
            unit->locomotion.node = savedNode;
        }
        unit->teleporting = false;
        // Facing and camera focus come after the placement is settled, so they use the place where
        // the unit really ended up, even if that is the old one.
        GetAiTurn().FaceNearestTarget(*unit);
        step.camera.to = camera.GetActorFocusPoint(*unit);
        step.camera.started = false;
        camera.ResetStepTimer();
        step.state = TeleportState::Arriving;
        return;
    }
    case TeleportState::Arriving:
        if (camera.GetStepTimer() <= 0.0f && !step.skip)
            return;
        if (!step.appearEffect.empty())
            simulator_->GetEntitySimulator().SpawnEffect(unit->GetPosition(), 0.0f, step.appearEffect, 0.0f, false);
        // The unit stays marked as vanished until the step timer has started again at the new
        // place, and the appear effect is spawned just before it shows.
        unit->vanished = false;
        camera.ResetStepTimer();
        unit->refresh = true;
        step.state = TeleportState::Arrived;
        return;
    case TeleportState::Arrived:
        if (camera.GetStepTimer() < linger && !step.skip)
            return;
        world_->cameraState.lookTarget = world_->cameraState.lookPoint;
        step.done = true;
        return;
    }
}

// Changes no hit points itself: it posts an effect step, and RunActorEffectStep adds the points
// later. With a shrug of 3, 5 damage taken and 2 points missing, the smallest of 3, 4 and 2 gives
// a mend of 2. After a single point of damage the result is 0 and nothing is posted.
void TacticsController::MendUnit(Actor& unit)
{
    const ActorDefinition& definition = unit.GetActorDefinition();
    if (unit.damageSinceMend >= 1 && definition.DamageShrug > 0) {
        // The first point of damage is never mended.
        const std::int32_t healing =
            std::min({definition.DamageShrug, unit.damageSinceMend - 1, definition.HitPoints - unit.hitPoints});
        if (healing > 0) {
            SequenceActorEffect* step = simulator_->GetSequenceSimulator().PostActorEffect(
                unit.id, Constants::GetDefault().ActorEffectCameraSpeed, std::string());
            step->value = healing;
            step->camera.cinematic = IsPlayerUnit(unit);
            step->worldText = kMendWorldText;
            step->name = Localize("term_mend");
        }
    }
    // The count is cleared even when nothing was mended, so damage left over now is not carried
    // into the next mend.
    unit.damageSinceMend = 0;
}

} // namespace qrn
