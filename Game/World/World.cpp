/*
 * Answers questions about the running battle from state that other code changes: whose turn it is,
 * which map and cell lie under a tile, what the player has seen, and which objectives apply. The
 * tile queries build on one map search, FindTileMapAt, and the fog and wall tests first move a
 * solid slope's tile to its open side. Turn and crew lists hold plain ids that are looked up in
 * the registry on each call, so an entity that is gone gives null or is skipped. Sounds are not
 * played here but queued on the session.
 */
#include "Game/World/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <box2d/box2d.h>

#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"

namespace qrn {

namespace {

// Outside the ship, or a wall: a cell that stops shots and is no slope (the physics member's
// blocked test).
bool IsWallOrOutside(std::uint32_t c)
{
    return (c & cell::kOutside) != 0 || ((c & cell::kStopsProjectiles) != 0 && (c & cell::kSlope) == 0);
}

// The player has seen the cell: it is revealed, or it lies outside the hull, which is never fogged.
bool IsSeen(std::uint32_t c)
{
    return (c & (cell::kOutside | cell::kRevealed)) != 0;
}

// The tile an actor is bound for or stands on while it walks, else none.
std::optional<iVector2> NodeTile(const Entity& entity, bool onlyWhileWalking)
{
    // The cast below relies on this test.
    if (!entity.IsActor())
        return std::nullopt;
    const Locomotion& locomotion = static_cast<const Actor&>(entity).locomotion;
    // With onlyWhileWalking false, an actor standing still on a node also yields that node's tile.
    if (locomotion.node == nullptr || (onlyWhileWalking && !locomotion.HasPath() && !locomotion.IsMoving()))
        return std::nullopt;
    return iVector2(locomotion.node->tileX, locomotion.node->tileY);
}

} // namespace

World::World(GameSession* session) : gameSession(session)
{
    physics.Create();
}

// Defined here, where Projectile is a complete type, because the header only declares it and the
// World owns one through a unique_ptr.
World::~World() = default;

std::uint32_t World::TakeNextId(std::uint32_t& counter)
{
    // The counter holds the last id handed out: from 0 the first is 1, and after 0xFFFFFFFF comes
    // 1 again.
    counter = counter == 0xFFFFFFFFu ? 1u : counter + 1u;
    return counter;
}

Actor* World::GetActiveActor() const
{
    if (turnIndex < 0 || static_cast<std::size_t>(turnIndex) >= turnOrder.size())
        return nullptr;
    Actor* actor = registry.GetActor(IDType<Entity>(static_cast<std::uint32_t>(turnOrder[turnIndex])));
    // An actor whose destroyState is set can still be in the registry, so finding it there is not
    // enough.
    return actor != nullptr && actor->destroyState == 0 ? actor : nullptr;
}

fpVector2 World::GetTileMapOffset(const Entity& entity) const
{
    const TileMap* map = GetTileMapAt(entity.GetTilePosition());
    return map != nullptr ? map->GetOffset() : fpVector2();
}

const std::string& World::GetActiveFactionName() const
{
    if (factionIndex >= 0 && static_cast<std::size_t>(factionIndex) < factionOrder.size())
        return factionOrder[factionIndex];
    return defaultFactionName;
}

bool World::IsPlayerFactionActive() const
{
    return GetActiveFactionName() == playerFactionName;
}

const ExperienceState* World::GetCrewMember(const Actor& actor) const
{
    if (gameSession == nullptr || gameSession->persistent == nullptr)
        return nullptr;
    const Persistent::CrewRecords& crew = gameSession->persistent->Crew;
    if (crew.empty())
        return nullptr;
    // Records are keyed by the definition's name, so actors sharing a definition share one record.
    const auto it = crew.find(actor.GetActorDefinition().Name.c_str());
    return it != crew.end() ? &it->second : nullptr;
}

ExperienceState* World::GetCrewMember(const Actor& actor)
{
    // as_const selects the const overload; without it this function would call itself without end.
    return const_cast<ExperienceState*>(std::as_const(*this).GetCrewMember(actor));
}

TileMap* World::GetTileMapAt(const iVector2& tile) const
{
    std::uint32_t cell = 0;
    return FindTileMapAt(tile, cell);
}

// Leaves the caller's cell untouched when no map covers the tile.
TileMap* World::FindTileMapAt(const iVector2& tile, std::uint32_t& cell) const
{
    // Where maps overlap the lowest id wins: the registry's order differs from load to load.
    TileMap* found = nullptr;
    for (const auto& [id, entity] : registry.View(EntityType::TileMap)) {
        auto* map = static_cast<TileMap*>(entity);
        // With maps met in the order 7, 3, 5, all covering the tile, 7 is taken, 3 replaces it and
        // 5 is skipped. A map that does not cover the tile never displaces the one found.
        if (map->destroyState != 0 || (found != nullptr && found->id.value < map->id.value))
            continue;
        std::uint32_t covered = 0;
        if (map->CoversTile(tile, map->GetOriginTile(), covered)) {
            found = map;
            cell = covered;
        }
    }
    return found;
}

IDType<Entity> World::GetTileMapIdAt(const Entity& entity) const
{
    const TileMap* map = GetTileMapAt(entity.GetTilePosition());
    return map != nullptr ? map->id : IDType<Entity>();
}

std::uint32_t World::GetWorldCell(const iVector2& tile) const
{
    std::uint32_t cell = 0;
    // The 0 for no map has no flag set, so the tests below read such a tile as unseen and also as
    // open.
    return FindTileMapAt(tile, cell) != nullptr ? cell : 0u;
}

std::int32_t World::CountCrewOnTiles(const std::vector<iVector2>& tiles) const
{
    std::int32_t count = 0;
    for (std::int32_t id : crewIds) {
        const Actor* actor = registry.GetActor(IDType<Entity>(static_cast<std::uint32_t>(id)));
        if (actor == nullptr)
            continue;
        // Crew on the move count at the node they are bound for, and those without a node are not
        // counted. A tile listed twice still counts a unit once.
        const std::optional<iVector2> tile = NodeTile(*actor, false);
        if (tile && std::find(tiles.begin(), tiles.end(), *tile) != tiles.end())
            ++count;
    }
    return count;
}

const std::vector<ObjectiveState*>& World::GetObjectives()
{
    // The view is rebuilt on each call and points into the objective lists themselves, so changes
    // made through it reach the originals. Adding to the World's objectives can move them and
    // leave these pointers dangling.
    objectiveView_.clear();
    for (ObjectiveState& objective : objectives)
        objectiveView_.push_back(&objective);
    if (gameSession == nullptr || gameSession->persistent == nullptr)
        return objectiveView_;
    const Persistent& progress = *gameSession->persistent;
    for (const auto& [name, quest] : progress.Quests.Quests) {
        if (quest == nullptr || quest->Objectives.empty())
            continue;
        const QuestDefinition* definition = QuestDefinition::Find(name.c_str());
        // A quest contributes only if its definition exists, its encounter is the current one and
        // it is available.
        if (definition == nullptr || !IsCurrentEncounterName(definition->Encounter) ||
            !IsQuestAvailable(progress, name))
            continue;
        for (ObjectiveState& objective : quest->Objectives)
            objectiveView_.push_back(&objective);
    }
    return objectiveView_;
}

bool World::IsCurrentEncounterName(mapped_const_string_ref name) const
{
    // This case answers for the bar: it holds with no encounter at all, or with one of mission
    // type Bar, and returns before the encounter's own names are compared.
    if (name == "")
        return encounter == nullptr || encounter->MissionType == MissionType::Bar;
    return encounter != nullptr && (name == encounter->Name || name == encounter->SharedLocationName);
}

bool World::IsActionSuppressed(mapped_const_string_ref name) const
{
    return !suppressedActions.empty() && suppressedActions.count(name) != 0;
}

iVector2 World::OpenSideOf(const iVector2& tile) const
{
    const std::uint32_t c = GetWorldCell(tile);
    // A solid slope is judged by the cell on its open side.
    if ((c & cell::kSlope) != 0 && (c & cell::kStopsProjectiles) != 0)
        return {tile.x, tile.y + ((c & cell::kSlopeFloor) != 0 ? -1 : 1)};
    return tile;
}

bool World::IsTileFree(const iVector2& tile, bool neighbours) const
{
    const iVector2 at = OpenSideOf(tile);
    if (IsSeen(GetWorldCell(at)))
        return false;
    if (!neighbours)
        return true;
    // The neighbours are those of the shifted tile: for the floor slope at (4, 7) they surround
    // (4, 6) and include the slope itself.
    for (const iVector2& step : {iVector2(0, -1), iVector2(0, 1), iVector2(-1, 0), iVector2(1, 0)}) {
        if (IsSeen(GetWorldCell(at + step)))
            return false;
    }
    return true;
}

bool World::IsTileOpen(const iVector2& tile) const
{
    // A tile under no map passes as open, so callers that need a map must check for one
    // themselves.
    return !IsWallOrOutside(GetWorldCell(OpenSideOf(tile)));
}

bool World::HasUnsettledEntity() const
{
    // Box2D puts a body to sleep once it has come to rest; static bodies are never awake.
    return std::any_of(registry.All().begin(), registry.All().end(), [](const auto& entry) {
        const b2Body* body = entry.second->body;
        // Entities without a body count as settled.
        return body != nullptr && body->IsAwake();
    });
}

bool World::IsEntityTileFree(const Entity& entity) const
{
    // A walking unit is judged at the node it is bound for, not at the tile it is leaving.
    const std::optional<iVector2> walking = NodeTile(entity, true);
    return IsTileFree(walking ? *walking : entity.GetTilePosition(), false);
}

namespace {

// A NaN volume fails the comparison too.
bool IsAudible(mapped_const_string_ref cue, float volume)
{
    return cue != "" && volume > 0.0f;
}

} // namespace

// Needs a session as soon as the cue is audible. The closing true marks a sound without a
// position, so the two zeros before the volume are placeholders.
void World::PlaySound(mapped_const_string_ref cue, float volume, float pitch)
{
    if (IsAudible(cue, volume))
        gameSession->soundRequests.push_back({cue, 0.0f, 0.0f, volume, pitch, true});
}

// Volume comes before the cue here, unlike in the other two sound methods.
void World::PlaySoundAt(const fpVector2& position, float volume, mapped_const_string_ref cue, float pitch)
{
    if (IsAudible(cue, volume))
        gameSession->soundRequests.push_back({cue, position.x, position.y, volume, pitch, false});
}

// Takes the entity's centre at the time of the call, so the queued sound does not follow it
// afterwards.
void World::PlaySoundAtEntity(const Entity& entity, mapped_const_string_ref cue, float volume, float pitch)
{
    PlaySoundAt(entity.GetCenter(), volume, cue, pitch);
}

} // namespace qrn
