/*
 * Carries out scripted mission events such as alarms, spawns, teleports, banners, popups and
 * unlocks. Run sorts each action: RunAtOnce takes the kinds that act directly or post a dedicated
 * step, and what it declines goes to RunAction, either straight away when the action is instant or
 * later as an "event" step. Update drains such steps from the front of the world's sequence queue,
 * so a queued action waits for the unfinished steps ahead of it. Update also counts down
 * delayedEffects, a separate list that runs by frame time and does not wait for the queue.
 */
#include "Game/Battle/EventActionSimulator.h"

#include <algorithm>
#include <limits>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Actions/ActionTeleport.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/AlertSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {
namespace {

// Compared with text1 of a SpawnReinforcements action; a match keeps the strength of the wave
// independent of the difficulty multiplier.
constexpr const char* kNoDifficultyScale = "no_difficulty_scale";
// Serves both as the banner's name and as the key of its localized text, while the timer banner
// below uses two different strings.
constexpr const char* kTurretsBanner = "banner_turrets_activated";
constexpr const char* kTimerBanner = "banner_alarm_time_increase";
constexpr const char* kTimerBannerText = "banner_timer_increase";
constexpr float kMessageParameter = -1.0f;
constexpr float kSoundVolume = 1.0f;
constexpr float kSoundPitch = 1.0f;
// A wave asked for by an event takes every spawn point, whatever its priority.
constexpr std::int32_t kAnyPriority = std::numeric_limits<std::int32_t>::max();

// An empty key stays empty rather than showing the localizer's placeholder.
std::string LocalizeOrEmpty(const mapped_const_string_ref& key)
{
    return key.empty() ? std::string() : Localize(key.c_str());
}

} // namespace

// List order is the order of dispatch, not of effect. With a queued ShowBanner followed by a
// TriggerAlarm, the alarm goes off during this call and the banner appears only once its step
// reaches the front of the queue.
void EventActionSimulator::RunActions(const std::vector<EventAction>& actions)
{
    for (const EventAction& action : actions)
        Run(action);
}

void EventActionSimulator::Run(const EventAction& action)
{
    // A save or a test may carry a kind no list has.
    if (!IsDeclared(action.type))
        return;
    // Asked before the instant flag is looked at, so for the kinds handled there the flag makes no
    // difference, except for DisableObject, which reads it itself.
    if (RunAtOnce(action))
        return;
    if (action.instant)
        RunAction(action);
    else
        simulator_->GetSequenceSimulator().PostEvent(action);
}

// Looks through the shape objects for a point with exactly this name and returns null when there
// is none. If points 7, 3 and 9 share the name, 3 is returned.
const ShapeObject* EventActionSimulator::FindMarker(const std::string& name) const
{
    const ShapeObject* found = nullptr;
    for (const auto& [id, entity] : world_->registry.View(EntityType::ShapeObject)) {
        const auto& shape = static_cast<const ShapeObject&>(*entity);
        // The table's first: the lowest id, whatever order the view keeps.
        if (shape.shapeKind == ShapeObject::kPoint && shape.name == name &&
            (found == nullptr || shape.id.value < found->id.value))
            found = &shape;
    }
    return found;
}

// True means that the kind belongs here, not that something happened: when the marker, unit or
// object is not found the action is dropped silently and still returns true, so Run does not queue
// it. False hands the action on to RunAction or the queue. Several cases only post a step, so
// their effect comes when the sequence plays it.
bool EventActionSimulator::RunAtOnce(const EventAction& action)
{
    SequenceSimulator& sequence = simulator_->GetSequenceSimulator();
    TacticsController& tactics = simulator_->GetTacticsController();
    CombatSimulator& combat = simulator_->GetCombatSimulator();
    switch (action.type) {
    case EventType::TriggerAlarm:
        simulator_->GetTurnSimulator().TriggerAlarm();
        return true;
    case EventType::StartConversation:
        simulator_->GetConversationSimulator().StartConversation(action.text1.str());
        return true;
    case EventType::SpawnActor:
        if (const ShapeObject* marker = FindMarker(action.text2.str())) {
            // The marker only gives the place to search from; the unit goes to the spawn point
            // that is found, and without a valid one nothing is spawned.
            const Entity::ID spawn = combat.FindReinforcementSpawn(marker->GetPosition());
            if (spawn.IsValid())
                combat.SpawnReinforcement(spawn, {action.text1.str()});
        }
        return true;
    case EventType::SpawnObject:
        if (const ShapeObject* marker = FindMarker(action.text2.str()))
            sequence.PostSpawnObjectEffect(marker->GetPosition(), action.text1.str(), action.text3.str(), action.number,
                                           std::string());
        return true;
    case EventType::SpawnEffect:
        // Uses the same kind of step as other game object effects; the type is overwritten right
        // after posting, before the sequence gets to play it.
        if (const ShapeObject* marker = FindMarker(action.text2.str()))
            sequence.PostGameObjectEffect(marker->GetPosition(), action.text1.str(), action.number, std::string())
                ->type = GameObjectEffectType::SpawnEffect;
        return true;
    case EventType::SpawnChildObjects:
        if (const Actor* unit = tactics.FindActorByDefinition(action.text1.str()))
            sequence.PostActorEffectDefault(unit->id, std::string())->spawnChildren = true;
        return true;
    case EventType::RemoveObject:
        if (const Actor* unit = tactics.FindActorByDefinition(action.text1.str()))
            sequence.PostRemoveObjectEffect(unit->id, action.text2.str(), action.number, std::string());
        return true;
    case EventType::Activate:
        if (const GameObject* object = combat.FindGameObjectByName(action.text1.str()))
            sequence.PostActivateObjectEffect(object->id, action.number, std::string())->noCamera = action.integer != 0;
        return true;
    case EventType::Teleport:
        if (Actor* unit = tactics.FindActorByDefinition(action.text1.str())) {
            // Must stay ahead of the teleport, so that the known targets are brought up to date
            // before the action moves the unit.
            tactics.GetAiTurn().UpdateKnownTargets(*unit);
            TeleportUnit(*unit, action.text2.str());
        }
        return true;
    case EventType::Disable:
        if (const GameObject* object = combat.FindGameObjectByName(action.text1.str()))
            sequence.PostDisableEffect(object->id, action.number, std::string())->noCamera = action.integer != 0;
        return true;
    case EventType::Wait:
        sequence.PostWait(action.number, Entity::ID(), std::string());
        return true;
    case EventType::DisableObject:
        // The instant form is left to RunAction, which switches the object off directly; the other
        // form becomes a step of its own here.
        if (action.instant)
            return false;
        if (const GameObject* object = combat.FindGameObjectByName(action.text1.str()))
            sequence.PostDisableObjectEffect(object->id, action.number, std::string())->noCamera = action.integer != 0;
        return true;
    case EventType::SpawnInlineEffect:
        // The position is copied now, so the effect appears where the marker stood when the event
        // ran, even if the marker is gone by the time the delay ends.
        if (const ShapeObject* marker = FindMarker(action.text2.str()))
            delayedEffects.push_back({action.text1.str(), marker->GetPosition(), action.number});
        return true;
    default:
        return false;
    }
}

// Reached from Run for instant actions and from Update for queued ones. Names are therefore looked
// up when the action takes effect, and a queued action whose unit no longer exists by then does
// nothing.
void EventActionSimulator::RunAction(const EventAction& action)
{
    TacticsController& tactics = simulator_->GetTacticsController();
    TurnSimulator& turn = simulator_->GetTurnSimulator();
    GameSession* session = world_->gameSession;
    switch (action.type) {
    case EventType::SpawnReinforcements:
        SpawnReinforcements(action);
        break;
    case EventType::StopAlarm:
        turn.ResetAlarm();
        break;
    case EventType::EndGame:
        if (session != nullptr)
            session->endGame = true;
        break;
    case EventType::PlaySound:
        if (!action.text1.empty())
            world_->PlaySound(action.text1, kSoundVolume, kSoundPitch);
        break;
    case EventType::ShowMessage: {
        if (PopupQueue* popups = PopupsOf(*world_))
            popups->Create(LocalizeOrEmpty(action.text1), LocalizeOrEmpty(action.text2), action.text3.str(),
                           kMessageParameter);
        break;
    }
    case EventType::ShowBanner:
        ShowBanner(action.text1.str(), LocalizeOrEmpty(action.text2), LocalizeOrEmpty(action.text3));
        break;
    case EventType::RestartEncounter:
        world_->onRestartEncounter.Raise();
        break;
    case EventType::OverrideMusic:
        if (session != nullptr)
            session->musicOverride = action.text1.str();
        break;
    case EventType::KillAll:
        KillAll();
        break;
    case EventType::ActivateTurrets:
        ShowBanner(kTurretsBanner, std::string(), Localize(kTurretsBanner));
        tactics.ActivateTurrets();
        break;
    case EventType::DisableAction:
        if (Actor* unit = tactics.FindActorByDefinition(action.text1.str()))
            unit->disabledActionNames.insert(action.text2);
        break;
    case EventType::EnableAction:
        if (Actor* unit = tactics.FindActorByDefinition(action.text1.str()))
            unit->disabledActionNames.erase(action.text2);
        break;
    case EventType::SetCooldown:
        if (Actor* unit = tactics.FindActorByDefinition(action.text1.str())) {
            // Cooldowns are keyed by the id of the action, so the name is resolved through the
            // unit first; a unit without that action is left unchanged. The value replaces the
            // current cooldown rather than adding to it.
            if (const ActionPtr named = unit->FindAction(action.text2.c_str()))
                unit->cooldowns[named->id] = action.integer;
        }
        break;
    case EventType::CompleteObjective:
        simulator_->GetMissionSimulator().CompleteScriptObjective(action.text1.str());
        break;
    case EventType::SetCustomData:
        if (Actor* unit = tactics.FindActorByDefinition(action.text1.str()))
            unit->properties[action.text2.str()] = Variant(action.text3.str());
        break;
    case EventType::SetAlarmLevel:
        turn.JumpAlarmToLabel(action.text1.str());
        break;
    case EventType::SetAlarmTimer:
        // Sets the countdown outright, without the lower limit that ChangeAlarmTimer applies.
        world_->alarmCountdown = action.integer;
        break;
    case EventType::ChangeAlarmTimer:
        // Only an extension is announced; a cut in time happens without a banner.
        if (action.integer > 0)
            ShowBanner(kTimerBanner, std::string(), Localize(kTimerBannerText));
        // The countdown stops at zero: with 2 left, a change of -5 gives 0, not -3.
        world_->alarmCountdown = std::max(0, world_->alarmCountdown + action.integer);
        break;
    case EventType::UnlockAll:
        UnlockAll();
        break;
    case EventType::AimAtClosest:
        if (Actor* unit = tactics.FindActorByDefinition(action.text1.str()))
            tactics.GetAiTurn().AimAtNearestTarget(*unit);
        break;
    case EventType::ResetFoW:
        simulator_->GetTileMapSimulator().ResetFog();
        break;
    case EventType::DisableObject:
        // Run sends only the instant form this way, because RunAtOnce has already posted a step
        // for the other.
        if (action.instant) {
            if (GameObject* object = simulator_->GetCombatSimulator().FindGameObjectByName(action.text1.str()))
                simulator_->GetInteractionSimulator().SetEnabled(*object, false, false);
        }
        break;
    default:
        // The kinds that act at once have already acted.
        break;
    }
}

void EventActionSimulator::SpawnReinforcements(const EventAction& action)
{
    // The multiplier scales the action's number, not its integer: a number of 3 at a multiplier of
    // 1.5 is passed on as 4.5, and with the no-scaling marker it stays 3.
    const float multiplier = action.text1 == kNoDifficultyScale ? 1.0f : ReinforcementMultiplier(*world_);
    simulator_->GetCombatSimulator().SpawnReinforcements(action.integer, action.number * multiplier,
                                                         world_->enemyShipId, kAnyPriority);
    // Pending entities are processed before the alert, so that the new wave can be taken into
    // account by it.
    simulator_->GetEntitySimulator().ProcessPendingEntities();
    simulator_->GetTacticsController().GetAlert().AlertVisibleEnemies();
}

void EventActionSimulator::KillAll()
{
    // Gathered first and destroyed afterwards, so the registry is not changed while it is being
    // iterated. Units already being destroyed, units without a faction and the player's own
    // faction are left out.
    std::vector<Actor*> doomed;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->destroyState == 0 && !unit->faction.empty() && unit->faction != world_->playerFactionName.c_str())
            doomed.push_back(unit);
    }
    EntitySimulator& entities = simulator_->GetEntitySimulator();
    for (Actor* unit : doomed) {
        // Both flags are set before DestroyEntity, so that code running during the removal can
        // already see them; the body parts also come first, while the unit is still intact.
        unit->killedByEvent = true;
        unit->removedByEvent = true;
        if (unit->GetDefinition().CreateDebrisOnDeath && world_->rigidCharacters != nullptr)
            world_->rigidCharacters->SpawnBodyParts(*unit, 0.0f, false, CharacterDamageHit{});
        // Removed rather than killed: no kill is counted for anyone.
        entities.DestroyEntity(*unit, true);
    }
}

void EventActionSimulator::TeleportUnit(Actor& unit, const std::string& actionName)
{
    // Looked up by name among the shared definitions, not in the unit's own action list. An
    // unknown name is logged and the unit stays where it is.
    const std::shared_ptr<const ActionDefinition> definition = ActionDefinition::GetShared(actionName);
    if (definition == nullptr) {
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "Event action Teleport: unit '" + unit.GetActorDefinition().Name.str() + "' has no action '" +
                    actionName + "'; skipped");
        return;
    }
    ActionStep step = simulator_->GetTacticsController().GetActions().MakeStep(unit);
    TeleportNow(*definition, step);
}

void EventActionSimulator::UnlockAll()
{
    // Collects doors that are neither active nor enabled. A docking door is skipped, while an
    // object with the door special type that is not a Door instance still counts.
    std::vector<Entity::ID> locked;
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject)) {
        const auto& object = static_cast<const GameObject&>(*entity);
        if (object.GetDefinition().SpecialType != SmartObjectType::Door || object.interaction.Active ||
            object.interaction.Enabled)
            continue;
        const auto* door = dynamic_cast<const Door*>(&object);
        if (door == nullptr || !door->dockingDoor)
            locked.push_back(object.id);
    }
    // Posted in the table's order.
    std::sort(locked.begin(), locked.end(), [](Entity::ID a, Entity::ID b) { return a.value < b.value; });
    for (const Entity::ID id : locked)
        simulator_->GetSequenceSimulator().PostUnlockEffect(id, 0.0f, std::string());
}

// Header and text are shown as given, so callers localize them beforehand; the name is passed on
// untranslated.
void EventActionSimulator::ShowBanner(const std::string& name, const std::string& header, const std::string& text)
{
    simulator_->GetTacticsController().GetStandIns().menus.ShowBanner(name, header, text);
}

void EventActionSimulator::Update(const FrameTime& frame)
{
    // An action may post steps; they go to the end of the queue, so the loop stops before them.
    for (Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue); front != nullptr && front->key == "event";
         front = FindFirstUnfinishedStep(world_->sequenceQueue)) {
        // Marked done before the action runs; otherwise the next search would return this same
        // step and the loop would never move on.
        front->done = true;
        // A copy: the action may change the queue the step lives in.
        const EventAction action = static_cast<SequenceEvent&>(*front).entry;
        RunAction(action);
    }
    // Advances only past entries that stay, because erasing moves the next entry into the current
    // index. A delay of 0.5 at 0.2 seconds a frame goes 0.3, 0.1, -0.1 and fires on the third
    // update; a delay of zero fires on the first.
    for (std::size_t i = 0; i < delayedEffects.size();) {
        DelayedEffect& entry = delayedEffects[i];
        entry.delay -= frame.dt;
        if (entry.delay > 0.0f) {
            ++i;
            continue;
        }
        // Copied because the erase invalidates the reference. The entry is gone before the effect
        // spawns, so it cannot fire twice.
        const DelayedEffect due = entry;
        delayedEffects.erase(delayedEffects.begin() + static_cast<std::ptrdiff_t>(i));
        simulator_->GetEntitySimulator().SpawnEffect(due.position, 0.0f, due.effectName, 0.0f, false);
    }
}

} // namespace qrn
