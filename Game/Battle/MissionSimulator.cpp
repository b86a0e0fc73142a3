/*
 * Runs objectives from placement to quest completion. The encounter's records live in the World,
 * those of quests played here in the campaign, and both go through the same steps. StartObjectives
 * collects targets and sets the doors, activation starts one group of a list, and game events
 * count records up to GoalReached. That posts a step to the World's sequence queue; when its time
 * is up the records become Reported, finished quests are completed and a Completion step is
 * posted, whose end activates the next group. Targets have to be collected before activation,
 * which caps the counts by them.
 */
#include "Game/Battle/MissionSimulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EvacuationSimulator.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/MarkerSimulator.h"
#include "Game/Battle/PointerSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/WorldMaps.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Stands for "no place to show". AdvanceObjective tests the point with IsFinite before it sends
// the camera there.
const fpVector2 kNoPoint{kInfinity, kInfinity};
// How long an announced clearing holds the queue, and the camera's approach to its point (s).
constexpr float kAnnounceSeconds = 1.75f;
constexpr float kCameraApproachSeconds = 0.5f;

const MissionObjectiveDefinition* DefinitionOf(const ObjectiveState& record)
{
    return MissionObjectiveDefinition::Find(record.Name.c_str());
}

bool IsType(const ObjectiveState& record, ObjectiveType type)
{
    // A record whose name has no definition is of no type, so the answer is false for whichever
    // type is asked.
    const MissionObjectiveDefinition* definition = DefinitionOf(record);
    return definition != nullptr && definition->Type == type;
}

// Targets and door ids are kept as signed numbers while entity ids are unsigned. This and ToInt
// convert both ways without losing a bit, so an id survives the round trip.
Entity::ID IdOf(std::int32_t id)
{
    return Entity::ID(static_cast<std::uint32_t>(id));
}

std::int32_t ToInt(Entity::ID id)
{
    return static_cast<std::int32_t>(id.value);
}

float IntroCameraSpeed()
{
    const Constants* constants = TableOf<Constants>().Find("default");
    // Without a "default" row the speed is the one a freshly made Constants carries.
    return constants != nullptr ? constants->IntroCameraEnemySpeed : Constants().IntroCameraEnemySpeed;
}

} // namespace

MissionSimulator::MissionSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world)
{
    // Node visits are heard only when the World already has its session at construction.
    if (world.gameSession != nullptr)
        nodeConnection_ = world.gameSession->nodeVisited.Connect(this, &MissionSimulator::OnNodeEvent);
}

MissionSimulator::~MissionSimulator() = default;

bool MissionSimulator::IsQuestOfRunningEncounter(const QuestDefinition& quest) const
{
    return world_->IsCurrentEncounterName(quest.Encounter);
}

// Null states and states without a definition are dropped here, so the callers use both pointers
// of an entry unchecked. The state is borrowed, so an entry must not be kept longer than the quest
// state it points to.
std::vector<MissionSimulator::QuestEntry> MissionSimulator::ToEntries(const std::vector<QuestStatePtr>& states)
{
    std::vector<QuestEntry> quests;
    for (const QuestStatePtr& state : states) {
        const QuestDefinition* definition = state != nullptr ? QuestDefinition::Find(state->Name.c_str()) : nullptr;
        if (definition != nullptr)
            quests.push_back({definition, state.get()});
    }
    return quests;
}

// Null stands for no session or no campaign, and the callers treat that as having no quests.
QuestLog* MissionSimulator::Quests() const
{
    GameSession* session = world_->gameSession;
    return session != nullptr && session->persistent != nullptr ? &session->persistent->Quests : nullptr;
}

std::vector<MissionSimulator::QuestEntry> MissionSimulator::AvailableQuests() const
{
    // The query list is shared and refilled by later queries, so it is copied out.
    const QuestLog* quests = Quests();
    return quests != nullptr ? ToEntries(GetAvailableQuests(*quests)) : std::vector<QuestEntry>();
}

void MissionSimulator::CompleteQuest(const QuestDefinition& quest)
{
    QuestLog* quests = Quests();
    // Completing a quest twice does nothing, so the callers may ask again without checking first.
    if (quests == nullptr || IsQuestCompleted(quest.Name, *quests))
        return;
    CompleteQuestChain(*quests, quest.Name);
}

// ---- Set-up and mission flow ----

std::vector<std::vector<ObjectiveState>*> MissionSimulator::RunningQuestLists() const
{
    std::vector<std::vector<ObjectiveState>*> lists;
    for (const QuestEntry& quest : AvailableQuests()) {
        if (IsQuestOfRunningEncounter(*quest.definition))
            lists.push_back(&quest.state->Objectives);
    }
    return lists;
}

std::vector<std::vector<ObjectiveState>*> MissionSimulator::PlayedLists() const
{
    // The encounter's own list comes first, then those of the quests played here.
    std::vector<std::vector<ObjectiveState>*> lists{&world_->objectives};
    for (std::vector<ObjectiveState>* list : RunningQuestLists())
        lists.push_back(list);
    return lists;
}

void MissionSimulator::AddObjectiveEntries(PopulationContext& context, const std::vector<ObjectiveState>& list)
{
    for (const ObjectiveState& record : list) {
        const MissionObjectiveDefinition* definition = DefinitionOf(record);
        if (definition == nullptr)
            continue;
        const ObjectiveType type = definition->Type;
        // Only these two types need their own objects placed. A missing target or a count of 0 or
        // less is an error in the data and is reported by name rather than skipped.
        if (type == ObjectiveType::Kill || type == ObjectiveType::Collect) {
            if (definition->Target.empty())
                ThrowAssertReleaseError(definition->Name.str() + " objective must specify a target.");
            if (definition->Count <= 0)
                ThrowAssertReleaseError(definition->Name.str() + " objective must have a count > 0.");
            // A record cleared in an earlier battle never counts again: nothing is placed for it.
            if (record.State == ObjectiveStatus::Created || record.State == ObjectiveStatus::Active)
                context.entries.push_back({definition->Target, record.Id, definition->Count, -1});
        } else if (type == ObjectiveType::CollectAny && !definition->Target.empty() && definition->Count > 0) {
            // Plain assignment: when two objectives name the same target, the later count replaces
            // the earlier one instead of adding to it.
            context.pickupCounts[definition->Target] = definition->Count;
        }
    }
}

void MissionSimulator::AddEncounterObjectives(PopulationContext& context)
{
    // A context without an objective list is allowed; then only the quests' targets are placed.
    if (context.objectives != nullptr)
        AddObjectiveEntries(context, *context.objectives);
    // The quests played here have records of their own; their targets are placed like the
    // encounter's, each object carrying its record's id.
    for (const std::vector<ObjectiveState>* list : RunningQuestLists())
        AddObjectiveEntries(context, *list);
}

void MissionSimulator::StartObjectives()
{
    // The quests played here keep records of their own; without targets they would clear as soon
    // as they start.
    for (std::vector<ObjectiveState>* list : PlayedLists())
        CollectTargets(*list);
    // The door rules find rooms through the records' targets, so they can only run once the
    // targets are collected.
    ApplyDoorRules();
    // A bar mission activates its first group here. For other missions the records stay as they
    // are until BeginMission is called.
    if (world_->encounter != nullptr && world_->encounter->MissionType == MissionType::Bar)
        BeginMission();
}

void MissionSimulator::BeginMission()
{
    // The lists are activated one by one, so a group of a quest and a group of the encounter can
    // be active at the same time.
    for (std::vector<ObjectiveState>* list : RunningQuestLists())
        ActivateObjectives(*list);
    ActivateObjectives(world_->objectives);
}

void MissionSimulator::EndMission()
{
    const QuestLog* quests = Quests();
    const EncounterDefinition* encounter = world_->encounter.get();
    if (quests == nullptr)
        return;
    const std::string location = encounter != nullptr ? encounter->SharedLocationName.str() : std::string();
    const std::string name = encounter != nullptr ? encounter->Name.str() : std::string();
    for (const QuestEntry& quest : ToEntries(CollectQuestsForEncounter(*quests, location, name, true, true))) {
        const std::vector<ObjectiveState>& records = quest.state->Objectives;
        // A quest without any objectives passes this test as well, so ending the mission at its
        // encounter completes it. UpdateObjectiveStep, by contrast, passes over such quests.
        if (std::all_of(records.begin(), records.end(),
                        [](const ObjectiveState& r) { return r.State == ObjectiveStatus::Reported; }))
            CompleteQuest(*quest.definition);
    }
}

bool MissionSimulator::StartPendingQuestEncounter()
{
    // Only the first quest that starts by itself is tried, and its outcome is the answer even when
    // a later one could have started.
    for (const QuestEntry& quest : AvailableQuests()) {
        if (!quest.definition->AutoStart)
            continue;
        const std::string encounter = quest.definition->Encounter.str();
        // A quest whose encounter cannot be built has started nothing: the level keeps its own ship.
        return simulator_->GetEncounterSimulator().StartEncounterNow(encounter, world_->encounterNodeName) != nullptr;
    }
    return false;
}

// ---- Activation ----

void MissionSimulator::ActivateObjectives(std::vector<ObjectiveState>& list)
{
    // A list with an active record is left alone, so a new group starts only when nothing of the
    // running one is active.
    if (list.empty() || std::any_of(list.begin(), list.end(),
                                    [](const ObjectiveState& r) { return r.State == ObjectiveStatus::Active; }))
        return;
    // The first created record decides the group. With groups 1, 1 and 2 all still created, the
    // first two start and the third waits for a later call.
    std::int32_t group = -1;
    for (ObjectiveState& record : list) {
        if (record.State != ObjectiveStatus::Created || (group != -1 && record.Group != group))
            continue;
        BeginObjective(record);
        ComputeRequired(record, list);
        group = record.Group;
    }
    // A count was asked for but no target was found: nothing can ever count, so it clears.
    for (ObjectiveState& record : list) {
        // A record asking for 3 without targets has been cut to 0 by ComputeRequired, and
        // AdvanceObjective then skips the counting and clears it. The loop visits the whole list,
        // but records that are not active are ignored there.
        const MissionObjectiveDefinition* definition = DefinitionOf(record);
        if (definition != nullptr && definition->Count > 0 && record.Count == 0)
            AdvanceObjective(*definition, record, kNoPoint, false);
    }
}

void MissionSimulator::BeginObjective(ObjectiveState& record)
{
    // The state has to change before the switch: a zone that cannot be found is cleared on the
    // spot, and only active records can be advanced.
    record.State = ObjectiveStatus::Active;
    const MissionObjectiveDefinition* definition = DefinitionOf(record);
    if (definition == nullptr)
        return;
    if (record.Hidden && definition->Reveal)
        record.Hidden = false;
    switch (definition->Type) {
    case ObjectiveType::Zone: {
        MarkerSimulator& markers = simulator_->GetMarkerSimulator();
        if (const GameObject* zone = markers.FindZoneObject(definition->Target.str())) {
            markers.CreateZone(ZoneType::ZoneObjective, definition->Target.str(), *zone);
            break;
        }
        // With no zone object to walk to, the objective counts as reached at once. The doors
        // locked for any played objective are then unlocked, so the crew is not shut out.
        CompleteZoneObjective(definition->Target.str());
        for (const std::vector<ObjectiveState>* list : PlayedLists()) {
            for (const ObjectiveState& other : *list) {
                const MissionObjectiveDefinition* otherDefinition = DefinitionOf(other);
                if (otherDefinition != nullptr && otherDefinition->LockedRoom)
                    SetRoomDoors(other, false);
            }
        }
        break;
    }
    case ObjectiveType::Evacuate:
    case ObjectiveType::EvacuateAuto:
        BeginEvacuation(record, definition->Type == ObjectiveType::EvacuateAuto);
        break;
    default:
        break;
    }
}

void MissionSimulator::BeginEvacuation(ObjectiveState& record, bool automatic)
{
    if (world_->encounter != nullptr)
        simulator_->GetEvacuationSimulator().ChooseEvacPoint(world_->enemyShipId, ToNumber(world_->encounter->EvacMode),
                                                             world_->encounter->EvacAmount);
    SequenceSimulator& sequence = simulator_->GetSequenceSimulator();
    for (const auto& [id, entity] : world_->registry.View(EntityType::TileMap)) {
        const auto& map = static_cast<const TileMap&>(*entity);
        for (const TileMapZone& zone : map.Zones) {
            // The id is kept even when no object answers to it, so code that reads the targets has
            // to look them up and skip the missing ones.
            record.Targets.push_back(zone.EntityId);
            const GameObject* object = world_->registry.GetGameObject(IdOf(zone.EntityId));
            if (object == nullptr)
                continue;
            // The step is filled in after it has been queued. Marked to be skipped, it still
            // activates the zone in UpdateEvacIntro but waits for no camera time.
            SequenceEvacIntro* intro = sequence.PostEvacIntro(object->id, IntroCameraSpeed(), "evac");
            // Nothing to show while the zone is under the fog of war.
            intro->skip = world_->IsEntityTileFree(*object);
            if (automatic) {
                // An automatic evacuation also queues the departure itself, one step for each zone
                // object, right behind that zone's introduction.
                SequenceEvac* evac = sequence.PostEvac(std::string());
                evac->unit = object->id;
                evac->automatic = true;
                if (world_->encounter != nullptr)
                    evac->name = world_->encounter->Name.str();
            }
        }
    }
}

// Sets how much a record needs, from its definition and the targets collected before; it must run
// after CollectTargets or the counts are cut to 0.
void MissionSimulator::ComputeRequired(ObjectiveState& record, const std::vector<ObjectiveState>& list)
{
    const MissionObjectiveDefinition* definition = DefinitionOf(record);
    if (definition == nullptr)
        return;
    const auto targets = static_cast<std::int32_t>(record.Targets.size());
    switch (definition->Type) {
    case ObjectiveType::Kill:
    case ObjectiveType::Collect:
        // No more can be asked for than exists: a count of 5 with 3 targets becomes 3.
        record.Count = std::min(record.Count, targets);
        break;
    case ObjectiveType::KillAny:
    case ObjectiveType::CollectAny:
    case ObjectiveType::Activate:
        // A definition without a count asks for all targets: with 4 of them the record needs 4.
        // With a count of its own, the record keeps it up to the number of targets.
        if (definition->Count <= 0)
            record.Count = targets;
        record.Count = std::min(record.Count, targets);
        break;
    case ObjectiveType::Wait:
        // Waiting has no targets to cap it; the count is the number of player turns that must end.
        record.Count = definition->Count;
        break;
    case ObjectiveType::Group:
        // A group record needs all the others of its group in this list. Beside three other
        // records it needs 3, and it does not count itself.
        record.Progress = 0;
        record.Count = static_cast<std::int32_t>(std::count_if(list.begin(), list.end(), [&](const ObjectiveState& r) {
            return r.Id != record.Id && r.Group == record.Group;
        }));
        break;
    default:
        break;
    }
}

void MissionSimulator::CollectTargets(std::vector<ObjectiveState>& list)
{
    const EntityRegistry& registry = world_->registry;
    for (ObjectiveState& record : list) {
        // Emptied first, so collecting again does not list a target twice.
        record.Targets.clear();
        const MissionObjectiveDefinition* definition = DefinitionOf(record);
        if (definition == nullptr)
            continue;
        const mapped_const_string_ref target = definition->Target;
        switch (definition->Type) {
        case ObjectiveType::Kill:
        case ObjectiveType::Collect:
            for (const auto& [id, entity] : registry.View(EntityType::GameObject)) {
                const auto& object = static_cast<const GameObject&>(*entity);
                // The record's id went into the placement entry and comes back as the object's
                // spawn value. Only objects placed for this very record count, not others of the
                // same kind.
                if (static_cast<std::uint32_t>(object.spawnValue) == record.Id)
                    record.Targets.push_back(ToInt(id));
            }
            break;
        case ObjectiveType::Activate:
            for (const auto& [id, entity] : registry.View(EntityType::GameObject)) {
                if (static_cast<const GameObject&>(*entity).GetDefinition().Name == target)
                    record.Targets.push_back(ToInt(id));
            }
            break;
        case ObjectiveType::KillAny:
            for (const auto& [id, unit] : registry.Actors()) {
                const GameObjectDefinition& kind = unit->GetDefinition();
                // Units of the player's faction are left out. An empty target accepts any kind
                // that may be an objective; otherwise the name has to match.
                if (unit->faction != world_->playerFactionName.c_str() && kind.CanBeObjectiveTarget &&
                    (target.empty() || kind.Name == target))
                    record.Targets.push_back(ToInt(id));
            }
            break;
        case ObjectiveType::CollectAny:
            for (const auto& [id, entity] : registry.View(EntityType::GameObject)) {
                const GameObjectDefinition& kind = static_cast<const GameObject&>(*entity).GetDefinition();
                // Loot is matched by its objective group, not by its name, so different items can
                // serve the same objective.
                if (kind.SpecialType == SmartObjectType::Loot && kind.CanBeObjectiveTarget &&
                    (target.empty() || kind.ObjectiveGroup == target))
                    record.Targets.push_back(ToInt(id));
            }
            break;
        case ObjectiveType::Zone:
            if (const GameObject* zone = simulator_->GetMarkerSimulator().FindZoneObject(target.str()))
                record.Targets.push_back(ToInt(zone->id));
            break;
        case ObjectiveType::Group:
            // A group has no targets of its own; its progress comes from the other records.
            UpdateGroupProgress(record);
            break;
        default:
            break;
        }
    }
}

void MissionSimulator::UpdateGroupProgress(ObjectiveState& record)
{
    const std::int32_t old = record.Progress;
    std::int32_t done = 0;
    for (const ObjectiveState* other : world_->GetObjectives()) {
        if (other->Id != record.Id && other->Group == record.Group &&
            (other->State == ObjectiveStatus::GoalReached || other->State == ObjectiveStatus::Reported))
            ++done;
    }
    // Progress is set to the counted number, and the silent advance below adds nothing to it.
    // Going from 1 to 2 of 3 runs the actions for 2; at 3 the group clears. Without a new clearing
    // nothing is advanced.
    record.Progress = done;
    const MissionObjectiveDefinition* definition = DefinitionOf(record);
    if (done > old && definition != nullptr)
        AdvanceObjective(*definition, record, kNoPoint, true);
}

// ---- Doors ----

// The room of the tile map that owns the entity, at the entity's tile; null outside every room.
const RoomInfo* MissionSimulator::RoomOf(const Entity& entity) const
{
    const TileMap* map = world_->GetTileMapAt(entity.GetTilePosition());
    return map != nullptr ? map->GetRoomAt(entity.GetTilePosition()) : nullptr;
}

// Locks or unlocks the doors of the rooms in which the record's targets stand, so it has no effect
// on a record without targets.
void MissionSimulator::SetRoomDoors(const ObjectiveState& record, bool locked)
{
    InteractionSimulator& interaction = simulator_->GetInteractionSimulator();
    for (std::int32_t target : record.Targets) {
        const Entity* entity = world_->registry.Find(IdOf(target));
        // A target outside every room has no doors to lock or unlock.
        const RoomInfo* room = entity != nullptr ? RoomOf(*entity) : nullptr;
        if (room == nullptr)
            continue;
        for (std::int32_t doorId : room->DoorIds) {
            GameObject* door = world_->registry.GetGameObject(IdOf(doorId));
            // The door's open state is passed back unchanged; only the lock follows the argument.
            if (door != nullptr && door->GetDefinition().SpecialType == SmartObjectType::Door)
                interaction.SetActive(*door, door->interaction.Active, locked, true);
        }
    }
}

void MissionSimulator::ApplyDoorRules()
{
    for (const std::vector<ObjectiveState>* list : PlayedLists())
        for (const ObjectiveState& record : *list)
            ApplyDoorRules(record);
    // Random doors come after the rules of all records, because a rule can forbid open doors in a
    // room, and that also holds back the doors leading into it from its neighbours.
    OpenRandomDoors();
}

void MissionSimulator::ApplyDoorRules(const ObjectiveState& record)
{
    const MissionObjectiveDefinition* definition = DefinitionOf(record);
    if (definition == nullptr)
        return;
    for (std::int32_t target : record.Targets) {
        const Entity* entity = world_->registry.Find(IdOf(target));
        if (entity == nullptr)
            continue;
        TileMap* map = world_->GetTileMapAt(entity->GetTilePosition());
        const std::int32_t index = map != nullptr ? map->GetRoomIndex(entity->GetTilePosition()) : -1;
        // A target outside every room has no room whose doors could follow the objective.
        if (map == nullptr || map->GetRoomAt(entity->GetTilePosition()) == nullptr)
            continue;
        // The room test above has to come before this conversion: the index is -1 without a map
        // and would turn into a huge number.
        RoomInfo& room = map->Rooms[static_cast<std::size_t>(index)];
        // One objective is enough to shut the room. The flag stays on it, so OpenRandomDoors also
        // leaves alone the doors that lead here from other rooms.
        if (definition->DisableOpenDoors || definition->DoorIcon || room.DisableOpenDoors) {
            room.OpenDoors = 0;
            room.DisableOpenDoors = true;
        }
        // The room's doors point the player at the objective until one of them is opened.
        if (definition->DoorIcon) {
            for (std::int32_t doorId : room.DoorIds) {
                auto* door = dynamic_cast<Door*>(world_->registry.GetGameObject(IdOf(doorId)));
                // The door is given the map's id and the room's index, which together name the
                // room it points to.
                if (door != nullptr && door->GetDefinition().SpecialType == SmartObjectType::Door)
                    door->cells.push_back({static_cast<std::int32_t>(map->id.value), index});
            }
        }
    }
    if (definition->LockedRoom)
        SetRoomDoors(record, true);
}

void MissionSimulator::OpenRandomDoors()
{
    // Without a generator (tools) the doors are taken in room order.
    Random* random = GetGlobalRandom();
    InteractionSimulator& interaction = simulator_->GetInteractionSimulator();
    for (TileMap* map : TileMapsOf(*world_)) {
        for (const RoomInfo& room : map->Rooms) {
            // OpenDoors is the number of doors to open in the room; 0 or less leaves all of them
            // as they are.
            if (room.OpenDoors <= 0)
                continue;
            std::vector<Door*> candidates;
            // Door ids and neighbour rooms are read by the same index. A door with no neighbour
            // entry gets -1 and remains a candidate.
            for (std::size_t i = 0; i < room.DoorIds.size(); ++i) {
                auto* door = dynamic_cast<Door*>(world_->registry.GetGameObject(IdOf(room.DoorIds[i])));
                if (door == nullptr || door->GetDefinition().InLadders)
                    continue;
                // A door into a room that keeps its doors shut stays shut.
                const std::int32_t other = i < room.NeighbourRooms.size() ? room.NeighbourRooms[i] : -1;
                if (other >= 0 && static_cast<std::size_t>(other) < map->Rooms.size() &&
                    map->Rooms[static_cast<std::size_t>(other)].DisableOpenDoors)
                    continue;
                candidates.push_back(door);
            }
            if (random != nullptr)
                Random::Shuffle(candidates, *random);
            // Fewer doors than asked for is no error: 3 wanted with 2 candidates opens 2.
            const std::size_t count = std::min(candidates.size(), static_cast<std::size_t>(room.OpenDoors));
            // Opening keeps the door's lock as it is.
            for (std::size_t i = 0; i < count; ++i)
                interaction.SetActive(*candidates[i], true, !candidates[i]->interaction.Enabled, false);
        }
    }
}

// ---- Counting ----

bool MissionSimulator::IsRequestPending() const
{
    // While the session holds a request for an encounter no objective advances, so the mission
    // being left cannot gain progress.
    return world_->gameSession != nullptr && world_->gameSession->pendingEncounter != nullptr;
}

// All counting and clearing passes through here. A silent call adds nothing, for a caller that has
// set the progress itself, but still runs the progress actions and the test for the goal. Records
// that are not active are left alone, so late or repeated events do no harm.
void MissionSimulator::AdvanceObjective(const MissionObjectiveDefinition& definition, ObjectiveState& record,
                                        const fpVector2& point, bool silent)
{
    if (record.State != ObjectiveStatus::Active || IsRequestPending())
        return;
    record.PositionX = point.x;
    record.PositionY = point.y;
    // A record that needs nothing skips the counting and clears with the first advance.
    if (record.Count > 0) {
        if (!silent)
            ++record.Progress;
        // With a count of 3, an advance from 2 to 3 reaches the goal, while one from 1 to 2 runs
        // its actions and stops below.
        const bool reached = record.Progress >= record.Count;
        if (reached)
            record.Progress = record.Count;
        for (const ObjectiveProgressEvents& entry : definition.OnProgress) {
            // A negative count matches any progress; otherwise the entry runs only at exactly that
            // number. The record is still active while these actions run.
            if (entry.Count < 0 || entry.Count == record.Progress)
                simulator_->GetEventActionSimulator().RunActions(entry.Events);
        }
        if (!reached)
            return;
    }
    // The goal is reached but not yet reported: OnComplete actions and quest completion wait until
    // the step posted below has run out in UpdateObjectiveStep.
    record.State = ObjectiveStatus::GoalReached;
    if (definition.Type == ObjectiveType::Zone) {
        MarkerSimulator& markers = simulator_->GetMarkerSimulator();
        if (const GameObject* zone = markers.FindZoneObject(definition.Target.str()))
            markers.RemoveZone(zone->id);
    }
    // The step is posted for hidden records and outside tactics too, because without it the record
    // would not move on to Reported.
    SequenceObjective* step = simulator_->GetSequenceSimulator().PostObjective(ObjectiveMode::Update);
    const bool tactics = world_->gameSession != nullptr && world_->gameSession->gameState == GameState::Tactics;
    if (!record.Hidden && tactics) {
        // The camera flies only to a real point, so an advance made with kNoPoint is announced
        // without moving the view.
        if (!definition.SkipCameraFocus && point.IsFinite()) {
            step->camera.to = point;
            step->camera.duration = kCameraApproachSeconds;
        } else {
            // Announced without a point: the camera stays where it is.
            step->noCamera = true;
        }
        step->announce = true;
        step->timer = kAnnounceSeconds;
    } else {
        step->noCamera = true;
    }
}

// Advances the active records of one type by one. A null target accepts any record of the type;
// otherwise the definition's target has to match. No point is given, so the camera stays put.
void MissionSimulator::AdvanceAll(ObjectiveType type, const char* target)
{
    for (ObjectiveState* record : world_->GetObjectives()) {
        const MissionObjectiveDefinition* definition = DefinitionOf(*record);
        if (record->State != ObjectiveStatus::Active || definition == nullptr || definition->Type != type)
            continue;
        if (target == nullptr || definition->Target == target)
            AdvanceObjective(*definition, *record, kNoPoint, false);
    }
}

fpVector2 MissionSimulator::FocusPointOf(Entity::ID id) const
{
    const GameObject* object = world_->registry.GetGameObject(id);
    if (object == nullptr)
        return kNoPoint;
    // Actors get their focus point from the tactics camera, other objects use their centre, and an
    // id without an object yields kNoPoint.
    if (object->IsActor())
        return simulator_->GetTacticsCamera().GetActorFocusPoint(static_cast<const Actor&>(*object));
    return object->GetCenter();
}

void MissionSimulator::OnObjectiveEvent(ObjectiveType type, Entity::ID entity, Entity::ID other)
{
    // The list is rebuilt by calls made while advancing, so it is copied first.
    const std::vector<ObjectiveState*> records = world_->GetObjectives();
    for (ObjectiveState* record : records) {
        const MissionObjectiveDefinition* definition = DefinitionOf(*record);
        if (record->State != ObjectiveStatus::Active || definition == nullptr || definition->Type != type)
            continue;
        // The entity must be among the targets collected for the record; being of the right kind
        // is not enough.
        if (std::find(record->Targets.begin(), record->Targets.end(), ToInt(entity)) == record->Targets.end())
            continue;
        fpVector2 point = FocusPointOf(entity);
        // When the other id names an object, the camera looks there instead of at the target
        // itself.
        if (world_->registry.GetGameObject(other) != nullptr)
            point = FocusPointOf(other);
        AdvanceObjective(*definition, *record, point, false);
    }
}

void MissionSimulator::CompleteScriptObjective(const std::string& text)
{
    AdvanceAll(ObjectiveType::Script, text.c_str());
}

bool MissionSimulator::FindSpeakObjective(const std::string& definitionName, std::string& conversation)
{
    for (const ObjectiveState* record : world_->GetObjectives()) {
        const MissionObjectiveDefinition* definition = DefinitionOf(*record);
        if (record->State != ObjectiveStatus::Active || definition == nullptr ||
            definition->Type != ObjectiveType::Speak)
            continue;
        // Only an objective that names its own conversation is offered; the first match wins. The
        // output text is left untouched when there is none.
        if (!definition->Target.empty() && definition->Target == definitionName.c_str() &&
            !definition->String.empty()) {
            conversation = definition->String.str();
            return true;
        }
    }
    return false;
}

void MissionSimulator::ProgressSpeakObjective(Entity::ID actor, const std::string& conversation)
{
    const Actor* unit = world_->registry.GetActor(actor);
    if (conversation.empty() || unit == nullptr)
        return;
    // Taken once, since the same unit is the place shown for any record advanced below.
    const fpVector2 point = simulator_->GetTacticsCamera().GetActorFocusPoint(*unit);
    const std::vector<ObjectiveState*> records = world_->GetObjectives();
    for (ObjectiveState* record : records) {
        const MissionObjectiveDefinition* definition = DefinitionOf(*record);
        if (record->State != ObjectiveStatus::Active || definition == nullptr ||
            definition->Type != ObjectiveType::Speak)
            continue;
        // An objective without a conversation of its own accepts any talk with the unit; otherwise
        // the conversation has to be the named one.
        if (definition->Target == unit->GetDefinition().Name &&
            (definition->String.empty() || definition->String == conversation.c_str()))
            AdvanceObjective(*definition, *record, point, false);
    }
}

void MissionSimulator::CompleteZoneObjective(const std::string& zoneName)
{
    AdvanceAll(ObjectiveType::Zone, zoneName.c_str());
}

void MissionSimulator::OnPlayerTurnEnd()
{
    // Turns that end while the round counter is still 0 do not count as waiting.
    if (world_->roundCounter > 0)
        AdvanceAll(ObjectiveType::Wait, nullptr);
}

void MissionSimulator::OnEvacConfirmed()
{
    // Both kinds of evacuation are confirmed together, whatever their targets.
    AdvanceAll(ObjectiveType::Evacuate, nullptr);
    AdvanceAll(ObjectiveType::EvacuateAuto, nullptr);
}

void MissionSimulator::OnNodeEvent(const std::string& node)
{
    // Quests whose place is that map node are done on arrival.
    const QuestLog* quests = Quests();
    if (quests == nullptr)
        return;
    // The visit alone is enough: these quests are completed without looking at the state of their
    // objectives.
    for (const QuestEntry& quest : ToEntries(CollectQuestsForEncounter(*quests, node, std::string(), true, false)))
        CompleteQuest(*quest.definition);
}

// ---- The frame ----

void MissionSimulator::Update(const FrameTime& frame)
{
    // The request is taken back before it is served, so one request advances one objective by one
    // step.
    if (missionProgressRequested) {
        missionProgressRequested = false;
        AdvanceFirstQuestObjective();
    }
    UpdateEvacIntro();
    UpdateObjectiveStep(frame.dt);
    bool pointerShown = false;
    // The console pointer gives way to the objectives: it is considered only when the panel was
    // built and none of its records showed a pointer.
    if (UpdatePanel(pointerShown) && !pointerShown)
        UpdateMapConsolePointer();
    UpdateQuestLoot();
}

void MissionSimulator::AdvanceFirstQuestObjective()
{
    // Takes the first active record with a definition among the available quests, including quests
    // set at other encounters, and stops there.
    for (const QuestEntry& quest : AvailableQuests()) {
        for (ObjectiveState& record : quest.state->Objectives) {
            const MissionObjectiveDefinition* definition = DefinitionOf(record);
            if (record.State == ObjectiveStatus::Active && definition != nullptr) {
                AdvanceObjective(*definition, record, kNoPoint, false);
                return;
            }
        }
    }
}

void MissionSimulator::UpdateEvacIntro()
{
    // Only the step at the front of the queue is handled, so an introduction waits for the steps
    // before it.
    auto* intro = dynamic_cast<SequenceEvacIntro*>(FindFirstUnfinishedStep(world_->sequenceQueue));
    if (intro == nullptr)
        return;
    GameObject* object = world_->registry.GetGameObject(intro->unit);
    if (object == nullptr) {
        intro->done = true;
        return;
    }
    // The camera's time on the step: its flight, then its linger at the zone (a flight is capped
    // at its duration, which may be shorter than the introduction).
    const float shown = intro->camera.elapsed + intro->camera.linger;
    // Activation and ending fall in different updates: the first plays the animation and sound
    // once, a later one closes the step. A skipped step therefore takes two updates.
    if (!intro->activated) {
        if (shown > 0.0f || intro->skip) {
            object->PlayAnimation("activate");
            world_->PlaySoundAtEntity(*object, object->GetDefinition().ActivateSound, 1.0f, 1.0f);
            intro->activated = true;
        }
    } else if (shown > kEvacIntroSeconds || intro->skip) {
        intro->done = true;
    }
}

void MissionSimulator::UpdateObjectiveStep(float dt)
{
    const SequenceQueue& queue = world_->sequenceQueue;
    Sequence* front = FindFirstUnfinishedStep(queue);
    SequenceObjective* step = nullptr;
    // An objective step normally has to be at the front. Behind an "evac" step it is served as
    // well, so clearings are still reported while the evacuation is under way.
    if (front != nullptr && front->key == "evac")
        step = dynamic_cast<SequenceObjective*>(FindUnfinishedStep(queue, "objective"));
    else if (front != nullptr && front->key == "objective")
        step = dynamic_cast<SequenceObjective*>(front);
    if (step == nullptr)
        return;
    if (step->announce) {
        // Cleared at once, so the effect and the sound play on a single update while the timer
        // keeps running.
        step->announce = false;
        if (step->mode == ObjectiveMode::Update) {
            for (const ObjectiveState* record : world_->GetObjectives()) {
                if (record->State != ObjectiveStatus::GoalReached || record->Hidden)
                    continue;
                if (IUserInterface* ui = simulator_->GetUserInterface()) {
                    ui->SpawnObjectiveEffect("objective_cleared", record->Name.str());
                    ui->FinishObjective(record->Name.str());
                }
                world_->PlaySound(mapped_const_string_ref::Intern("objective_complete"), 1.0f, 1.0f);
            }
        }
    }
    // At 1.75 seconds and a frame time of 0.25 the timer reaches 0 on the seventh update, and the
    // step ends there because 0 no longer holds it.
    step->timer -= dt;
    if (step->timer > 0.0f)
        return;
    step->done = true;
    // The end of a Completion step starts the next group of the lists that have nothing active.
    // This closes the circle that an Update step began.
    if (step->mode == ObjectiveMode::Completion) {
        BeginMission();
        return;
    }
    // All goal-reached records are reported together. When two clear shortly after one another,
    // the first step handles both and the second finds none left.
    for (ObjectiveState* record : world_->GetObjectives()) {
        if (record->State != ObjectiveStatus::GoalReached)
            continue;
        record->State = ObjectiveStatus::Reported;
        if (!record->Hidden) {
            if (IUserInterface* ui = simulator_->GetUserInterface())
                ui->FinishObjective(record->Name.str());
        }
        const MissionObjectiveDefinition* definition = DefinitionOf(*record);
        // The record is already Reported when its completion actions run.
        if (definition != nullptr && !definition->OnComplete.empty())
            simulator_->GetEventActionSimulator().RunActions(definition->OnComplete);
    }
    // Groups are counted after the reports. A group that clears here posts an Update step of its
    // own and is reported when that one ends. The list is copied because advancing can rebuild it.
    const std::vector<ObjectiveState*> records = world_->GetObjectives();
    for (ObjectiveState* record : records) {
        if (IsType(*record, ObjectiveType::Group))
            UpdateGroupProgress(*record);
    }
    for (const QuestEntry& quest : AvailableQuests()) {
        const std::vector<ObjectiveState>& list = quest.state->Objectives;
        // A quest without objectives would pass the test for all, so the empty list is ruled out
        // first.
        if (!list.empty() && std::all_of(list.begin(), list.end(),
                                         [](const ObjectiveState& r) { return r.State == ObjectiveStatus::Reported; }))
            CompleteQuest(*quest.definition);
    }
    simulator_->GetSequenceSimulator().PostObjective(ObjectiveMode::Completion)->noCamera = true;
}

bool MissionSimulator::UpdatePanel(bool& pointerShown)
{
    const SequenceQueue& queue = world_->sequenceQueue;
    const Sequence* front = FindFirstUnfinishedStep(queue);
    // The early exits from here on leave the panel's rows from the last build in place; they are
    // emptied only once all of these tests have passed.
    if (const auto* evac = dynamic_cast<const SequenceEvac*>(front);
        evac != nullptr && ToNumber(evac->state) >= kEvacLeavingStage)
        return false;
    if (world_->encounterPhase != EncounterState::Free && world_->encounterPhase != EncounterState::Battle)
        return false;
    if (const SequenceConversation* talk = FindActiveConversation(queue);
        talk != nullptr && talk->postTrigger == ConversationPostTrigger::EvacuationEnd)
        return false;
    const bool tactics = world_->gameSession != nullptr && world_->gameSession->gameState == GameState::Tactics;
    std::int32_t row = 0;
    panel.clear();
    for (ObjectiveState* record : world_->GetObjectives()) {
        const MissionObjectiveDefinition* definition = DefinitionOf(*record);
        if (definition == nullptr || record->Hidden ||
            (record->State != ObjectiveStatus::Active && record->State != ObjectiveStatus::GoalReached))
            continue;
        if (definition->Type == ObjectiveType::Speak) {
            if (definition->Target.empty())
                ThrowAssertReleaseError("Speak objectives must specify a target entity.");
            // The unit to talk to is looked up again on each build, so it is found even if it came
            // to the map later. Only the first one of that name gets the pointer.
            record->Targets.clear();
            for (const auto& [id, unit] : world_->registry.Actors()) {
                if (unit->GetDefinition().Name == definition->Target) {
                    record->Targets.push_back(ToInt(id));
                    break;
                }
            }
        }
        // The call stands on the left of the "or", so the pointers of later records are still
        // drawn after one has been shown.
        if (!record->Targets.empty() && !definition->Pointer.empty())
            pointerShown = ShowTargetPointers(*record, *definition) || pointerShown;
        if (tactics) {
            const bool countdown = definition->MissionItem.Countdown;
            // A countdown shows what is left and no total: 2 of 5 done appears as 3 with 0.
            // Otherwise the row carries 2 and 5.
            panel.push_back({row, static_cast<std::int32_t>(record->Id), definition->Name.str(),
                             definition->Description.str(), definition->MissionItem.Icon,
                             countdown ? record->Count - record->Progress : record->Progress,
                             countdown ? 0 : record->Count});
        }
        ++row;
    }
    return true;
}

bool MissionSimulator::ShowTargetPointers(const ObjectiveState& record, const MissionObjectiveDefinition& definition)
{
    bool shown = false;
    for (std::int32_t target : record.Targets) {
        const Entity* entity = world_->registry.Find(IdOf(target));
        if (entity == nullptr)
            continue;
        // A target hidden by the fog gets no pointer unless the definition lets it show through.
        if (!definition.PointerVisibleThroughFOW && world_->IsEntityTileFree(*entity))
            continue;
        fpVector2 point = entity->GetCenter();
        if (entity->type == EntityType::GameObject) {
            const auto& object = static_cast<const GameObject&>(*entity);
            point = point + object.GetDefinition().PointerOffset;
            // An object with this setting loses its pointer once it is active, while other targets
            // of the record keep theirs.
            if (object.GetDefinition().CanHideQuestPointer && object.interaction.Active)
                continue;
        }
        simulator_->GetPointerSimulator().ShowPointerFor(entity->id, point, definition.Pointer.str(), true);
        shown = true;
    }
    return shown;
}

GameObject* MissionSimulator::FindMapConsole()
{
    static const mapped_const_string_ref kConsole = mapped_const_string_ref::Intern("map_console");
    // The id found last time is tried first and checked by name, since it may no longer lead to a
    // console. Otherwise the objects are searched and the new id is remembered.
    GameObject* console = world_->registry.GetGameObject(IdOf(mapConsoleId));
    if (console != nullptr && console->GetDefinition().Name == kConsole)
        return console;
    for (const auto& [id, entity] : world_->registry.View(EntityType::GameObject)) {
        auto& object = static_cast<GameObject&>(*entity);
        if (object.GetDefinition().Name == kConsole) {
            mapConsoleId = ToInt(id);
            return &object;
        }
    }
    return nullptr;
}

void MissionSimulator::UpdateMapConsolePointer()
{
    GameSession* session = world_->gameSession;
    if (session == nullptr || session->gameState != GameState::Roaming ||
        FindUnfinishedStep(world_->sequenceQueue, "conversation") != nullptr)
        return;
    for (const QuestEntry& quest : AvailableQuests()) {
        const QuestDefinition& definition = *quest.definition;
        // The quest must ask for the console, name both an encounter and a pointer, not be locked
        // and lead somewhere other than the running encounter.
        if (!definition.HighlightMapConsole || definition.Encounter.empty() || definition.Pointer.empty() ||
            definition.ActiveLocked || IsQuestOfRunningEncounter(definition))
            continue;
        GameObject* console = FindMapConsole();
        if (console == nullptr)
            continue;
        // The pointer flies in only while the quest is new. Marking it as shown makes later frames
        // draw it without the flight.
        const bool first = quest.state->PresentationState == QuestPresentation::New;
        simulator_->GetPointerSimulator().ShowPointerFor(console->id,
                                                         console->GetCenter() + console->GetDefinition().PointerOffset,
                                                         definition.Pointer.str(), first);
        if (first)
            quest.state->PresentationState = QuestPresentation::PointerShown;
        // One quest at a time: the first that fits gets the console's pointer and the rest wait.
        return;
    }
}

void MissionSimulator::UpdateQuestLoot()
{
    GameSession* session = world_->gameSession;
    if (session == nullptr || session->persistent == nullptr)
        return;
    const std::vector<std::string>& questLoot = session->persistent->Stash.QuestLoot;
    // The index is kept between frames, so an entry is looked at once and only loot added at the
    // end is new. A negative index leaves the loot unread.
    while (questLootIndex >= 0 && static_cast<std::size_t>(questLootIndex) < questLoot.size()) {
        const LootDefinition* loot = LootDefinition::Find(questLoot[static_cast<std::size_t>(questLootIndex)].c_str());
        if (loot != nullptr && !loot->Quest.empty()) {
            if (const QuestDefinition* quest = QuestDefinition::Find(loot->Quest.c_str()))
                CompleteQuest(*quest);
        }
        // Moves on for unknown loot and loot without a quest too, so such entries do not hold up
        // those behind them.
        ++questLootIndex;
    }
}

} // namespace qrn
