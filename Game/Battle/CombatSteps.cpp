// The steps of the sequence queue the combat member plays: a reinforcement's arrival ("spawn"), an
// object staged under the camera ("gameObjectEffect") and the victory ("victory").
#include <algorithm>

#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kActivateAnimation = "activate";
constexpr const char* kDeactivateAnimation = "deactivate";
// Interaction trigger kinds talk, use and damage.
constexpr std::int32_t kStagedInteraction = 7;
// A door whose graph node has this flag is staged without the camera.
constexpr std::int32_t kDoorNodeInView = 8;

constexpr float kVictoryShakeStrength = 0.6f;
constexpr float kVictoryShakeSeconds = 10.0f;
constexpr float kVictoryMusicFadePerSecond = 1.5f;
constexpr const char* kVictoryFanfare = "victory_fanfare";

// Counts the countdown down while it runs; true in the frame that ends it.
bool CountDown(float& seconds, float dt)
{
    // A countdown at or below zero is off, so the end is reported once: 0.01 less a dt of 0.016
    // gives -0.006 and true, and the next call returns false here.
    if (seconds <= 0.0f)
        return false;
    seconds -= dt;
    return seconds <= 0.0f;
}

} // namespace

// Goes through Before, Spawning and Spawned, at most one state per call, timed by the camera's
// linger. That value is not reset here, so the hold times add up: with 1.0 and 0.5 the units start
// to appear past 1.0 and the step ends past 1.5.
void CombatSimulator::UpdateSpawnStep(SequenceSpawn& step)
{
    GameObject* point = world_->registry.GetGameObject(step.spawner);
    if (point == nullptr) {
        step.done = true;
        return;
    }
    const float held = step.camera.linger;
    const GameObjectDefinition& definition = point->GetDefinition();
    // Units that are still there show at once, or start to fade in.
    auto reveal = [this, &step](bool atOnce) {
        for (const Entity::ID id : step.units) {
            if (GameObject* unit = world_->registry.GetGameObject(id)) {
                unit->fadingOut = false;
                if (atOnce)
                    unit->fadeOutLevel = 0.0f;
            }
        }
    };
    // Ends the step without its staging from whatever state it is in, so the units have to be made
    // visible here.
    if (step.skip || world_->IsEntityTileFree(*point)) {
        // Once Spawned, the units are already fading in and keep doing so instead of jumping to
        // full view.
        if (step.state != SpawnState::Spawned)
            reveal(true);
        if (point->animationMachine != nullptr)
            point->PlayAnimation(kDeactivateAnimation);
        step.done = true;
        return;
    }
    switch (step.state) {
    case SpawnState::Before:
        if (held > 0.0f) {
            point->PlayAnimation(kActivateAnimation);
            if (definition.ActivateSound != "")
                world_->PlaySoundAtEntity(*point, definition.ActivateSound, 1.0f, 1.0f);
            step.state = SpawnState::Spawning;
        }
        break;
    case SpawnState::Spawning:
        if (held > definition.SpawnPointHoldTime) {
            reveal(false);
            step.state = SpawnState::Spawned;
        }
        break;
    case SpawnState::Spawned:
        if (held > definition.SpawnPointHoldTime + definition.SpawnPointHoldTimePost) {
            point->PlayAnimation(kDeactivateAnimation);
            step.done = true;
        }
        break;
    }
}

// Plays effect steps from the front of the queue until one needs more time, so a row of immediate
// ones finishes in one frame. RunGameObjectEffect sets done whenever it returns true; otherwise
// the loop would be handed the same step again.
void CombatSimulator::UpdateGameObjectEffects()
{
    while (auto* step =
               static_cast<SequenceGameObjectEffect*>(FindFrontStep(world_->sequenceQueue, "gameObjectEffect"))) {
        if (!RunGameObjectEffect(*step))
            return;
    }
}

// The checks are ranked: noCamera decides alone, then a door's graph node, then the tile the
// camera goes to.
bool CombatSimulator::IsEffectImmediate(const SequenceGameObjectEffect& step, GameObject* object)
{
    if (step.noCamera)
        return true;
    // Out of the player's sight nothing needs showing.
    bool immediate = world_->IsTileFree(TileAt(step.camera.to), false);
    if (object != nullptr && object->GetDefinition().SpecialType == SmartObjectType::Door) {
        // The flag replaces the tile's answer in both directions; a door without a node keeps the
        // tile's answer.
        if (const GraphNode* node = simulator_->GetTileMapSimulator().GetEntityNode(*object))
            immediate = (node->flags & kDoorNodeInView) != 0;
    }
    return immediate;
}

// The object comes by reference because SpawnObject swaps it for the new one, or for null when the
// name is unknown or nothing was spawned; the caller tests for that.
void CombatSimulator::ApplyEffectKind(SequenceGameObjectEffect& step, GameObject*& object)
{
    InteractionSimulator& interaction = simulator_->GetInteractionSimulator();
    const bool door = object != nullptr && object->GetDefinition().SpecialType == SmartObjectType::Door;
    switch (step.type) {
    case GameObjectEffectType::SpawnObject:
        object = nullptr;
        if (TableOf<GameObjectDefinition>().Find(step.objectName) != nullptr)
            object = simulator_->GetEntitySimulator().SpawnGameObject(step.camera.to, step.objectName, false);
        // Starts fully faded out; UpdateFade then lowers the level by dt, so the object appears
        // over one second.
        if (object != nullptr)
            object->fadeOutLevel = 1.0f;
        break;
    case GameObjectEffectType::RemoveObject:
        // Only the fade begins here; RunGameObjectEffect destroys the object after the linger
        // time, which leaves the fade time to show.
        if (object != nullptr)
            object->fadingOut = true;
        break;
    case GameObjectEffectType::ActivateObject:
        if (object != nullptr)
            interaction.CanInteract(nullptr, *object, kStagedInteraction, true, false, true);
        break;
    case GameObjectEffectType::Disable:
        if (door)
            interaction.SetActive(*object, false, true, true);
        else if (object != nullptr)
            interaction.CanInteract(nullptr, *object, kStagedInteraction, false, false, true);
        break;
    case GameObjectEffectType::Unlock:
        if (door)
            interaction.SetActive(*object, false, false, true);
        break;
    case GameObjectEffectType::DisableObject:
        if (object != nullptr)
            interaction.SetEnabled(*object, false, true);
        break;
    // No work of its own: RunGameObjectEffect spawns the named effect for whichever kind carries
    // one.
    case GameObjectEffectType::SpawnEffect:
    case GameObjectEffectType::Nothing:
        break;
    }
}

// Works in two phases, Waiting and Acted. With a lingerTime of 1.0 the step acts once linger rises
// above 0, resets it, and finishes when it reaches 1.0. An immediate step passes through both
// phases in one call.
bool CombatSimulator::RunGameObjectEffect(SequenceGameObjectEffect& step)
{
    if (step.type == GameObjectEffectType::Nothing) {
        step.done = true;
        return true;
    }
    GameObject* object = nullptr;
    // A target that was set but is gone ends the step with nothing done; an unset one is accepted,
    // as spawning needs none.
    if (step.target.IsValid()) {
        object = world_->registry.GetGameObject(step.target);
        if (object == nullptr) {
            step.done = true;
            return true;
        }
    }
    const bool immediate = IsEffectImmediate(step, object);
    if (step.state == GameObjectEffectState::Waiting) {
        if (step.camera.linger <= 0.0f && !immediate)
            return false;
        ApplyEffectKind(step, object);
        if (step.type == GameObjectEffectType::SpawnObject && object == nullptr) {
            step.done = true;
            return true;
        }
        if (step.effectName != "")
            simulator_->GetEntitySimulator().SpawnEffect(step.camera.to, 0.0f, step.effectName.str(), 0.0f, false);
        // Restarted so that lingerTime counts from the act and not from the wait before it.
        step.camera.linger = 0.0f;
        step.state = GameObjectEffectState::Acted;
    }
    if (step.camera.linger < step.lingerTime && !immediate)
        return false;
    if (step.type == GameObjectEffectType::RemoveObject && object != nullptr) {
        MissionSimulator& missions = simulator_->GetMissionSimulator();
        missions.OnObjectiveEvent(ObjectiveType::KillAny, object->id, Entity::ID());
        missions.OnObjectiveEvent(ObjectiveType::Kill, object->id, Entity::ID());
        simulator_->GetEntitySimulator().DestroyEntity(*object, true);
    }
    step.done = true;
    return true;
}

// Runs separate countdowns for fanfare, banner, music and completion. Completion does not wait for
// the others, so completeTime has to be the longest for all of them to play.
void CombatSimulator::UpdateVictory(SequenceVictory& step, float dt)
{
    if (step.slowMotionPending) {
        step.slowMotionPending = false;
        BattleCameraState& shake = world_->cameraState;
        // A stronger shake keeps its strength and is only prolonged: 0.8 with 4 seconds left stays
        // 0.8 and gets 10. A weaker one is replaced: 0.3 with 12 seconds left becomes 0.6 for 10.
        if (shake.shakeStrength >= kVictoryShakeStrength) {
            shake.shakeRemaining = std::max(shake.shakeRemaining, kVictoryShakeSeconds);
            shake.shakeDuration = std::max(shake.shakeDuration, kVictoryShakeSeconds);
        } else {
            shake.shakeStrength = kVictoryShakeStrength;
            shake.shakeRemaining = kVictoryShakeSeconds;
            shake.shakeDuration = kVictoryShakeSeconds;
        }
    }
    // CountDown stands first so that the time also runs without a session; only the sound depends
    // on one.
    if (CountDown(step.fanfareTime, dt) && world_->gameSession != nullptr)
        world_->PlaySound(mapped_const_string_ref::Intern(kVictoryFanfare), 1.0f, 1.0f);
    if (CountDown(step.bannerTime, dt)) {
        const std::string header = step.bannerHeader.empty() ? std::string() : Localize(step.bannerHeader);
        const std::string text = step.bannerText.empty() ? std::string() : Localize(step.bannerText);
        BattleStandIns& standIns = simulator_->GetTacticsController().GetStandIns();
        standIns.menus.ShowBannerOnInterface(step.bannerName, header, text);
    }
    if (step.musicTime > 0.0f) {
        step.musicLevel -= kVictoryMusicFadePerSecond * dt;
        if (CountDown(step.musicTime, dt) && world_->gameSession != nullptr)
            world_->gameSession->musicOverride = step.musicName;
    }
    step.musicLevel = std::clamp(step.musicLevel, 0.0f, 1.0f);
    // Not a CountDown: a completeTime that starts at 0 ends the step on the first call.
    step.completeTime -= dt;
    if (step.completeTime <= 0.0f)
        step.done = true;
}

} // namespace qrn
