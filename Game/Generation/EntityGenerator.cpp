/*
 * Populates a built map: it filters the entities that came with the rooms, then adds pickups,
 * required objects, enemies and bonus units. The steps share an Analysis with per-room tiles,
 * budgets and unit caps, the OccupancyLayers that record taken tiles, and the list of placed
 * entities. The layers store indices into that list, so an entity is dropped by setting its skip
 * flag and not by erasing it. All steps draw from one Random, so changing their order or the
 * number of draws changes the level a given seed yields.
 */
#include "Game/Generation/EntityGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/PickupDefinition.h"
#include "Game/Definitions/Mission/LevelGenerationSettings.h"
#include "Game/Generation/PlacedRoom.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Generation/SpawnPick.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/CellWord.h"
#include "Game/World/Entity.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr float kTwoPi = 6.2831855f;
// Rotation bounds of the four ways an entity hangs on the cells around it.
constexpr float kStandingBelow = 0.7853982f;
// The standing quarter wraps through zero and so needs two bounds, 7/4 pi and 1/4 pi; the other
// two bounds are 3/4 pi and 5/4 pi.
constexpr float kStandingAbove = 5.4977875f;
constexpr float kBackLeftBelow = 2.3561945f;
constexpr float kHangingBelow = 3.926991f;
// A bonus pick may take this many units of a room that still has some to spare.
constexpr std::int32_t kBonusUnitCount = 10;

bool IsAnnex(const RoomInfo& room)
{
    return room.RoomType == static_cast<std::int32_t>(RoomType::Annex);
}

iVector2 CellOfPoint(float x, float y)
{
    // Floor and not a plain cast, which rounds towards zero: a point half a tile left of the
    // origin belongs to column -1, not 0.
    return {static_cast<std::int32_t>(std::floor(x / kTileWidthUnits)),
            static_cast<std::int32_t>(std::floor(y / kTileHeightUnits))};
}

// Whether the entity at its rotation has free cells in front and solid cells behind it.
bool IsAttached(const PlacedEntity& entry, const TileMap& map)
{
    const fpVector2 p = entry.WorldPosition();
    // Free means that the cell has no tile index, solid that its solid flag is set. A cell with a
    // tile but without the flag is neither, and fails both tests.
    const auto isFree = [&](float dx, float dy) {
        return (map.GetLayerFlags(CellOfPoint(p.x + dx, p.y + dy)) & cell::kTileIndexMask) == 0;
    };
    const auto isSolid = [&](float dx, float dy) {
        return (map.GetLayerFlags(CellOfPoint(p.x + dx, p.y + dy)) & cell::kSolid) != 0;
    };
    const float rotation = entry.entity != nullptr ? entry.entity->Rotation : 0.0f;
    // fmod keeps the sign of its input, so a negative angle is moved up by a full turn: -1/2 pi
    // becomes 3/2 pi.
    float a = std::fmod(rotation, kTwoPi);
    if (a < 0.0f)
        a += kTwoPi;
    const float w = kTileWidthUnits;
    // Half a tile height, so that the samples fall in the middle of rows when the point lies on a
    // row border. At y = 10 tile heights, -h reads row 9, +h row 10 and +3h row 11.
    const float h = kTileHeightUnits / 2.0f;
    // The wrapped quarter is the one case that joins its bounds with "or". Handling it first lets
    // the later cases test an upper bound alone.
    if (a > kStandingAbove || a < kStandingBelow)
        return isFree(0.0f, h) && isSolid(0.0f, 3.0f * h);
    // Turned by about a quarter, the entity spans two rows: both cells at its own column must be
    // free and both cells one column towards smaller x solid.
    if (a < kBackLeftBelow)
        return isFree(0.0f, -h) && isFree(0.0f, h) && isSolid(-w, -h) && isSolid(-w, h);
    if (a < kHangingBelow)
        return isFree(0.0f, -h) && isSolid(0.0f, -3.0f * h);
    // What remains lies between 5/4 and 7/4 pi and mirrors the earlier quarter, with the solid
    // cells one column towards larger x.
    return isFree(0.0f, -h) && isFree(0.0f, h) && isSolid(w, -h) && isSolid(w, h);
}

// Skips the entries whose footing the built map no longer gives them.
void ValidatePlaced(TileMap& map, std::vector<PlacedEntity>& placed)
{
    for (PlacedEntity& entry : placed) {
        if (entry.skip)
            continue;
        // Each flag switches on its own test, so an entry with none of the three set keeps its
        // place whatever the map looks like.
        const SpawnEntry& resolved = entry.resolved;
        if (resolved.removeFlying) {
            const GraphNode* node = map.GetNode(resolved.tile);
            if (node == nullptr || !node->IsStandable()) {
                entry.skip = true;
                continue;
            }
        }
        if (resolved.removeBlocked && map.DoorTiles.count(resolved.tile) != 0) {
            entry.skip = true;
            continue;
        }
        if (resolved.removeUnattached && !IsAttached(entry, map))
            entry.skip = true;
    }
}

// Thins the groups twice, first within each room and then over the whole map. Both index lists are
// gathered before any thinning; the second pass still counts correctly because
// EntityGenerator::ApplySpawnRate ignores indices whose entries are skipped by then.
void ApplySpawnRates(const LevelGenerationSettings& settings, std::vector<PlacedEntity>& placed, Random& random)
{
    // Groups by name so that the draws fall to the same groups on every run.
    std::map<std::string, std::map<std::int32_t, std::vector<std::int32_t>>> byRoom;
    std::map<std::string, std::vector<std::int32_t>> byGroup;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const PlacedEntity& entry = placed[i];
        // Forced entries stay out of the groups, so they are neither removed nor counted against a
        // maximum.
        if (entry.skip || entry.resolved.spawnGroup.empty() || entry.resolved.forceSpawn)
            continue;
        byRoom[entry.resolved.spawnGroup][entry.room].push_back(static_cast<std::int32_t>(i));
        byGroup[entry.resolved.spawnGroup].push_back(static_cast<std::int32_t>(i));
    }
    const auto rateOf = [&](const std::string& group) -> const SpawnRate* {
        const auto found = settings.SpawnRates.find(mapped_const_string_ref::InternString(group));
        // A group without a rate in the settings yields null, and both passes leave it whole.
        return found != settings.SpawnRates.end() ? &found->second : nullptr;
    };
    for (const auto& [group, rooms] : byRoom) {
        const SpawnRate* rate = rateOf(group);
        if (rate == nullptr)
            continue;
        for (const auto& [room, indices] : rooms)
            EntityGenerator::ApplySpawnRate(indices, std::clamp(rate->RoomRate, 0.0f, 1.0f), rate->RoomMaxCount, 0,
                                            placed, random);
    }
    // With a rate of 1 only the global maximum can remove entries here. Three rooms of 4 at a room
    // rate of 0.5 keep 6 in all; a GlobalMaxCount of 5 then drops one more.
    for (const auto& [group, indices] : byGroup) {
        const SpawnRate* rate = rateOf(group);
        if (rate == nullptr)
            continue;
        EntityGenerator::ApplySpawnRate(indices, 1.0f, rate->GlobalMaxCount, static_cast<std::int32_t>(rate->Strategy),
                                        placed, random);
    }
}

// The standable tiles of the map: a bound of every count placed one to a tile.
std::int32_t StandableTiles(const EntityGenerator::Analysis& analysis)
{
    constexpr double kLargest = std::numeric_limits<std::int32_t>::max() - 1;
    // The limit is applied in double before the cast, as converting a float beyond the int range
    // is undefined.
    return static_cast<std::int32_t>(std::min(static_cast<double>(analysis.totalStandable), kLargest));
}

// A count the encounter asks for beyond the map's standable tiles is cut to them, with a warning naming
// the encounter's file, the encounter and the element.
std::int32_t BoundByTiles(const LevelGenerationSettings& settings, const std::string& element, std::int32_t count,
                          const EntityGenerator::Analysis& analysis)
{
    const std::int32_t tiles = StandableTiles(analysis);
    if (count <= tiles)
        return count;
    WarnContent(FindCatalogueEntry("EncounterDefinition").file, "encounter '" + settings.Name + "'",
                element + " asks for " + std::to_string(count) + ", more than the map's " + std::to_string(tiles) +
                    " standable tiles; " + std::to_string(tiles) + " at most are placed");
    return tiles;
}

// The integer part of a count, plus one when the fraction beats a draw.
std::int32_t RoundByChance(float value, Random& random)
{
    // Written as a negated comparison so that NaN also gives 0 and never reaches the cast below.
    if (!(value > 0.0f))
        return 0;
    const float whole = std::trunc(value);
    // Compared in double: the float nearest the int's end is 2^31, which no int holds.
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max() - 1;
    // The cap is one below the int maximum, which leaves room for the increment that the fraction
    // may add.
    auto count = static_cast<double>(whole) >= kLargest ? kLargest : static_cast<std::int32_t>(whole);
    const float fraction = value - whole;
    // 2.3 becomes 3 when the draw is below 0.3 and stays 2 otherwise. A whole value takes no draw
    // from the generator.
    if (fraction > 0.0f && fraction > random.NextFloat())
        ++count;
    return count;
}

// Works out how many pickups the level gets from its tier and size, raises that to the count the
// context wants, and places them through PlaceRequests in pickup mode.
void PlacePickups(const LevelGenerationSettings& settings, const PopulationContext& context, TileMap& map,
                  EntityGenerator::Analysis& analysis, EntityGenerator::OccupancyLayers& layers,
                  std::vector<PlacedEntity>& placed, Random& random)
{
    const PickupDefinition* pickup = TableOf<PickupDefinition>().Find(settings.Pickups.c_str());
    if (pickup == nullptr)
        return;
    const float tier = settings.LootTier;
    // A tier without a logarithm (0 or below) adds no logarithmic density.
    const float logarithmic = tier > 0.0f ? pickup->AmountDensityLogarithmic * std::log10(tier) : 0.0f;
    // The density is per standable tile, and AmountConstant is added unscaled. With a linear
    // density of 0.01, a tier of 2, a constant density of 0.02, no logarithmic part, a multiplier
    // of 1 and 500 tiles, the result is 0.04 * 500 = 20 plus the constant.
    const float amount = (pickup->AmountDensityLinear * tier + pickup->AmountDensityConstant + logarithmic) *
                             settings.LootMultiplier * analysis.totalStandable +
                         pickup->AmountConstant;
    std::int32_t count = RoundByChance(amount, random);
    // The wanted count can only raise the result: 30 lifts a computed 20, while 10 leaves it. It
    // comes before the test for zero, so it brings pickups even where the density gives none.
    const auto wanted = context.pickupCounts.find(pickup->GameObject);
    if (wanted != context.pickupCounts.end() && wanted->second >= 0)
        count = std::max(count, wanted->second);
    if (count <= 0)
        return;
    // One pickup to a tile: a count past the tiles only costs memory and time.
    count = BoundByTiles(settings, "the pickup count of GeneratorDefinition LootTier", count, analysis);
    const GameObjectDefinition* object = TableOf<GameObjectDefinition>().Find(pickup->GameObject.c_str());
    if (object == nullptr) {
        // Only the pickups are lost: the rest of the level is still populated.
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                std::string("Pickups: ") + FindCatalogueEntry("PickupDefinition").file + " pickup '" +
                    pickup->Name.c_str() + "': GameObject '" + pickup->GameObject.c_str() +
                    "' has no game object definition; no pickups are placed");
        return;
    }
    std::vector<EntityGenerator::SpawnRequest> requests;
    requests.reserve(static_cast<std::size_t>(count));
    // The 0 and -1 fill the fields where PlaceRequired puts an objective id and a loot index, and
    // mark the pickup as having neither.
    for (std::int32_t i = 0; i < count; ++i)
        requests.push_back({pickup->GameObject, object->PickupTable, 0, -1, object->SpawnMinDepth, true});
    EntityGenerator::ShuffleRequests(requests, random);
    EntityGenerator::PlaceRequests(map, requests, EntityGenerator::kPickupMode, analysis, layers, placed, random);
}

// Actors are searched first, so an actor wins over a game object of the same name. Null means that
// neither table knows the name.
const GameObjectDefinition* FindAnyDefinition(mapped_const_string_ref name)
{
    if (const ActorDefinition* actor = ActorDefinition::Find(name.c_str()))
        return actor;
    return TableOf<GameObjectDefinition>().Find(name.c_str());
}

// Meets each record from matching entities already on the map first and collects requests for the
// rest, which are then placed together in required mode.
void PlaceRequired(const PopulationContext& context, TileMap& map, EntityGenerator::Analysis& analysis,
                   EntityGenerator::OccupancyLayers& layers, std::vector<PlacedEntity>& placed, Random& random)
{
    std::vector<EntityGenerator::SpawnRequest> requests;
    for (const PopulationEntry& record : context.entries) {
        const GameObjectDefinition* definition = FindAnyDefinition(record.name);
        if (definition == nullptr)
            break;
        // The loop starts at the number claimed: with a count of 5 and 2 entities claimed, it adds
        // 3 requests.
        const std::int32_t claimed = EntityGenerator::AssignRequired(placed, layers, record, random);
        for (std::int32_t i = claimed; i < record.count; ++i)
            requests.push_back({record.name, definition->PickupTable, record.objectiveId, record.lootIndex,
                                definition->SpawnMinDepth, false});
    }
    EntityGenerator::PlaceRequests(map, requests, EntityGenerator::kRequiredMode, analysis, layers, placed, random);
}

float SpawnMultiplier(const World& world)
{
    const GameSession* session = world.gameSession;
    // Without a session or a save there is no difficulty to look up, and the budgets stay
    // unscaled.
    if (session == nullptr || session->persistent == nullptr)
        return 1.0f;
    const std::string& name = session->persistent->Summary.DifficultyName;
    const DifficultyDefinition* difficulty = TableOf<DifficultyDefinition>().Find(name);
    if (difficulty == nullptr) {
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "Enemy spawn: unknown difficulty '" + name + "', a spawn multiplier of 1 used");
        return 1.0f;
    }
    return difficulty->EnemySpawnMultiplier;
}

// Each room's share of the budget by its cell count.
void ShareBudget(const TileMap& map, float budget, EntityGenerator::Analysis& analysis)
{
    // A budget of 60 gives a room with 50 of 300 cells a share of 10. The shares overwrite the old
    // budgets, so the bonus units do not start from what the enemies left. Generate returns early
    // on a map without cells, which keeps this division valid.
    for (std::size_t room = 0; room < map.Rooms.size(); ++room)
        analysis.budgets[room] = budget * static_cast<float>(map.Rooms[room].GenerationA) / analysis.totalCells;
}

// Places the names in the room one by one until one finds no tile.
void PlaceNames(std::int32_t room, const std::vector<mapped_const_string_ref>& names, std::size_t& next, TileMap& map,
                EntityGenerator::TileList& tiles, EntityGenerator::Analysis& analysis,
                EntityGenerator::OccupancyLayers& layers, std::vector<PlacedEntity>& placed, Random& random)
{
    // The position is the caller's variable: after a room has run out of tiles, PlaceMinimumUnits
    // goes on in the next room with the name that failed.
    while (next < names.size() && EntityGenerator::PlaceInRoom(room, layers, map, tiles, 0.0f, names[next], 0, -1,
                                                               analysis, placed, random) != 0)
        ++next;
}

// Places entries that have a minimum before the rooms make their own picks, trying the most
// suitable rooms first and spreading one pick over several rooms where needed.
void PlaceMinimumUnits(const LevelGenerationSettings& settings, const std::vector<PatchEntry>& entries,
                       std::vector<std::int32_t>& useCounts, TileMap& map,
                       std::vector<EntityGenerator::TileList>& tiles, EntityGenerator::Analysis& analysis,
                       EntityGenerator::OccupancyLayers& layers, std::vector<PlacedEntity>& placed, Random& random)
{
    const std::vector<PreplacedCandidate> none;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PatchEntry& entry = entries[i];
        if (entry.Min <= 0)
            continue;
        // The counts may be shorter than the entries, and a missing one means not used yet. A
        // minimum of 3 with 1 use leaves 2 repeats.
        const std::int32_t used = i < useCounts.size() ? useCounts[i] : 0;
        // Every repeat places at least one unit on a tile of its own.
        const std::int32_t repeats =
            BoundByTiles(settings, "EnemySpawn Entry '" + entry.Name.str() + "' Min", entry.Min, analysis) - used;
        for (std::int32_t repeat = 0; repeat < repeats; ++repeat) {
            // Holds the entry's unit count and total cost, by which the rooms are compared and
            // later charged.
            SpawnPick units;
            SpawnPick::AddEntryUnits(units, entry, nullptr);
            std::vector<std::int32_t> rooms;
            for (std::size_t room = 0; room < map.Rooms.size(); ++room) {
                if (!IsAnnex(map.Rooms[room]))
                    rooms.push_back(static_cast<std::int32_t>(room));
            }
            // The stable sort keeps the shuffled order among rooms that compare equal, so ties are
            // broken by the generator and not by room index.
            Random::Shuffle(rooms, random);
            std::stable_sort(rooms.begin(), rooms.end(), [&](std::int32_t x, std::int32_t y) {
                return EntityGenerator::CompareRoomsForPick(x, y, units.count, units.total, analysis);
            });
            SpawnPick pick;
            // The largest float and int stand in for budget and cap, so neither limits a minimum.
            if (!SpawnPick::TryEntry(entries, i, useCounts, std::numeric_limits<float>::max(),
                                     std::numeric_limits<std::int32_t>::max(), pick, nullptr, none))
                continue;
            // Declared outside the room loop so that progress carries over: if two of three names
            // fit in the first room, the second room starts with the third name.
            std::size_t next = 0;
            for (const std::int32_t room : rooms) {
                const auto r = static_cast<std::size_t>(room);
                if (map.Rooms[r].Capacity == 0)
                    continue;
                PlaceNames(room, pick.names, next, map, tiles[r], analysis, layers, placed, random);
                // These deductions reduce what the room has left when PlaceEnemies makes its pick.
                // The values may fall below zero.
                analysis.budgets[r] -= units.total;
                analysis.spentUnitCaps[r] -= units.count;
                if (next >= pick.names.size())
                    break;
            }
        }
    }
}

// Shares a budget among the rooms, places the minimums, then walks the rooms in index order. In
// each room the pick chooses between new units and those already standing there, and budget left
// over moves on to the next room.
void PlaceEnemies(const LevelGenerationSettings& settings, float multiplier, TileMap& map,
                  EntityGenerator::Analysis& analysis, EntityGenerator::OccupancyLayers& layers,
                  std::vector<PlacedEntity>& placed, Random& random)
{
    const std::vector<PatchEntry>& entries = settings.EnemySpawn;
    // Returning here also leaves the units that came with the rooms untouched, including those
    // with a cost.
    if (entries.empty())
        return;
    // A base of 10, a scale of 0.05, 400 cells and a multiplier of 1.5 give (10 + 20) * 1.5 = 45
    // for the whole map.
    ShareBudget(map,
                (settings.EnemySpawnBaseUnits + settings.EnemySpawnShipSizeScale * analysis.totalCells) * multiplier,
                analysis);
    // A working copy shared by the minimums and the room picks, since PlaceInRoom gets the list by
    // a reference it may change.
    std::vector<EntityGenerator::TileList> tiles = analysis.roomTiles;
    std::vector<std::int32_t> useCounts;
    PlaceMinimumUnits(settings, entries, useCounts, map, tiles, analysis, layers, placed, random);

    float carry = 0.0f;
    for (std::size_t r = 0; r < map.Rooms.size(); ++r) {
        const auto room = static_cast<std::int32_t>(r);
        // If the previous room had 10 and spent 7, this one gets 3 more. An annex makes no pick
        // and leaves the carry as it is, so the amount reaches the next ordinary room.
        analysis.budgets[r] += carry;
        std::vector<PreplacedCandidate> candidates;
        std::vector<std::size_t> candidateEntries;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            PlacedEntity& entry = placed[i];
            // Claimed entries are passed over because AssignRequired has promised them to a
            // record; as candidates they could be dropped again.
            if (entry.room != room || entry.skip || entry.claimed ||
                entry.resolved.placementClass != kActorPlacementClass || entry.resolved.definition == nullptr)
                continue;
            const GameObjectDefinition& definition = *entry.resolved.definition;
            if (definition.SpawnCost > 0.0f) {
                // A unit with a cost stays only when the room's pick takes it.
                candidates.push_back({definition.Name});
                // Runs parallel to the candidates: the pick answers with positions in that list,
                // and this one turns them into indices of placed entities.
                candidateEntries.push_back(i);
                entry.skip = true;
            } else if (!definition.IsFlying) {
                // A unit without a cost stays in any case, so its tile is marked as taken before
                // new units are placed. Flying units take no tile here.
                layers.Record(entry.resolved.tile, EntityGenerator::OccupancyLayers::kUnits,
                              static_cast<std::int32_t>(i));
            }
        }
        // This follows the scan on purpose of order: free units of an annex are already recorded,
        // while those with a cost stay skipped because no pick takes them.
        if (IsAnnex(map.Rooms[r]))
            continue;
        SpawnPick pick;
        SpawnPick::FillByPriority(entries, useCounts, analysis.budgets[r], analysis.spentUnitCaps[r], pick, nullptr,
                                  candidates, random);
        for (const std::int32_t taken : pick.preplaced) {
            const std::size_t index = candidateEntries[static_cast<std::size_t>(taken)];
            PlacedEntity& entry = placed[index];
            // The tile is tested again because pickups, required objects or minimum units may have
            // taken it since. Only a unit that returns is recorded.
            if (EntityGenerator::IsTileFree(entry.resolved, entry.resolved.tile, map, layers)) {
                entry.skip = false;
                layers.Record(entry.resolved.tile, entry.resolved.placementClass, static_cast<std::int32_t>(index));
            }
        }
        // New units come after the returning ones, whose tiles are recorded by now.
        std::size_t next = 0;
        PlaceNames(room, pick.names, next, map, tiles[r], analysis, layers, placed, random);
        analysis.budgets[r] -= pick.total;
        analysis.spentUnitCaps[r] -= pick.count;
        // An overspent room passes on nothing; its debt does not reduce the next room's budget.
        carry = std::max(analysis.budgets[r], 0.0f);
    }
}

// Works like the enemy pass but with its own entries and budget, without minimums and without
// offering units that already stand in the rooms.
void PlaceBonusUnits(const LevelGenerationSettings& settings, float multiplier, TileMap& map,
                     EntityGenerator::Analysis& analysis, EntityGenerator::OccupancyLayers& layers,
                     std::vector<PlacedEntity>& placed, Random& random)
{
    const std::vector<PatchEntry>& entries = settings.BonusSpawn;
    if (entries.empty())
        return;
    ShareBudget(map,
                (settings.BonusSpawnBaseUnits + settings.BonusSpawnShipSizeScale * analysis.totalCells) * multiplier,
                analysis);
    // A fresh copy of the full tile lists; what the earlier steps occupy is known through the
    // layers.
    std::vector<EntityGenerator::TileList> tiles = analysis.roomTiles;
    std::vector<std::int32_t> useCounts;
    std::vector<PreplacedCandidate> none;
    float carry = 0.0f;
    for (std::size_t r = 0; r < map.Rooms.size(); ++r) {
        if (IsAnnex(map.Rooms[r]))
            continue;
        const float budget = analysis.budgets[r] + carry;
        // The cap as the enemies left it. With 3 to spare the pick may take up to kBonusUnitCount
        // units, while 0 or less is passed on unchanged.
        const std::int32_t spare = analysis.spentUnitCaps[r];
        SpawnPick pick;
        SpawnPick::FillByPriority(entries, useCounts, budget, spare < 1 ? spare : kBonusUnitCount, pick, nullptr, none,
                                  random);
        std::size_t next = 0;
        PlaceNames(static_cast<std::int32_t>(r), pick.names, next, map, tiles[r], analysis, layers, placed, random);
        // The room's budget plus the carry, less what was picked, goes to the next room. Annexes
        // are passed over and keep the carry intact.
        carry = std::max(budget - pick.total, 0.0f);
    }
}

// Units look towards where their room is entered from, or away from it.
void FaceEntrances(const TileMap& map, const EntityGenerator::Analysis& analysis, std::vector<PlacedEntity>& placed)
{
    for (PlacedEntity& entry : placed) {
        const GameObjectDefinition* definition = entry.resolved.definition;
        // The room index is checked before it selects an entrance, since an entity need not belong
        // to a room of the map.
        if (entry.skip || definition == nullptr || definition->DirectTowardEntrance == EntranceFacing::Off ||
            entry.entity == nullptr || entry.room < 0 || static_cast<std::size_t>(entry.room) >= map.Rooms.size())
            continue;
        const EntityGenerator::EntryTile& entrance = analysis.entryTiles[static_cast<std::size_t>(entry.room)];
        if (!entrance.IsSet())
            continue;
        const float s = definition->DirectTowardEntrance == EntranceFacing::BackFacing ? -1.0f : 1.0f;
        // With the entrance at column 4 and the unit at column 9, a unit facing it gets -1 and one
        // turned away gets 1. An entrance in the same column counts as lying towards larger x.
        entry.scaleX = entrance.tile.x < entry.resolved.tile.x ? -s : s;
    }
}

} // namespace

void EntityGenerator::Generate(const LevelGenerationSettings& settings, PopulationContext& context, World& world,
                               TileMap& map, std::vector<PlacedEntity>& placed)
{
    // Uses the program's global generator when there is one, and a default-constructed local one
    // otherwise.
    Random* global = GetGlobalRandom();
    Random fallback;
    Generate(settings, context, world, map, placed, global != nullptr ? *global : fallback);
}

void EntityGenerator::Generate(const LevelGenerationSettings& settings, PopulationContext& context, World& world,
                               TileMap& map, std::vector<PlacedEntity>& placed, Random& random)
{
    Analysis analysis;
    AnalyseRooms(map, analysis);
    // An empty map leaves the placed entities exactly as they came, without validation or spawn
    // rates.
    if (analysis.totalStandable == 0.0f || analysis.totalCells == 0.0f)
        return;
    // Entries without footing go first, so that they do not count towards the spawn rates.
    ValidatePlaced(map, placed);
    ApplySpawnRates(settings, placed, random);
    OccupancyLayers layers;
    // Collected after both filters, so that a dropped entity blocks no tile.
    CollectOccupancy(placed, layers);
    PlacePickups(settings, context, map, analysis, layers, placed, random);
    // Comes before the enemies, so that claimed units are already marked when PlaceEnemies looks
    // for candidates.
    PlaceRequired(context, map, analysis, layers, placed, random);
    const float multiplier = SpawnMultiplier(world);
    PlaceEnemies(settings, multiplier, map, analysis, layers, placed, random);
    PlaceBonusUnits(settings, multiplier, map, analysis, layers, placed, random);
    // Runs last so that units added by the steps above are turned as well.
    if (settings.DirectActorsTowardEntrance)
        FaceEntrances(map, analysis, placed);
}

void EntityGenerator::ResolveEntry(const PlacedEntity& placed, SpawnEntry& entry)
{
    const Patchset::Entity* entity = placed.entity.get();
    // Without an entity or a definition name the entry keeps the values the caller gave it.
    if (entity == nullptr || entity->Definition.empty())
        return;
    ResolveSpawnEntry(placed.WorldPosition(), entity->Definition, entry, &entity->Properties);
}

// Keeps a share of the listed entries, at most the maximum, and skips the rest. Which ones remain
// is either random or spread out by distance, depending on the strategy.
void EntityGenerator::ApplySpawnRate(const std::vector<std::int32_t>& indices, float rate, std::int32_t maximum,
                                     std::int32_t strategy, std::vector<PlacedEntity>& placed, Random& random)
{
    std::vector<std::int32_t> candidates;
    for (const std::int32_t index : indices) {
        if (!placed[static_cast<std::size_t>(index)].skip)
            candidates.push_back(index);
    }
    const auto n = static_cast<std::int32_t>(candidates.size());
    const float share = static_cast<float>(n) * rate;
    std::int32_t k = static_cast<std::int32_t>(share);
    const float fraction = share - static_cast<float>(k);
    // Five candidates at a rate of 0.5 give 2.5: two are kept, and a third when the draw is below
    // 0.5.
    if (fraction > 0.0f && fraction > random.NextFloat())
        ++k;
    // A negative maximum means no limit, while 0 removes every candidate.
    if (maximum >= 0)
        k = std::min(k, maximum);
    k = std::clamp(k, 0, n);
    // Keeping everything needs no choice, so nothing is shuffled and no further draws are used.
    if (k == n)
        return;
    const auto entryOf = [&](std::int32_t index) -> PlacedEntity& { return placed[static_cast<std::size_t>(index)]; };
    // All candidates are skipped first, and the chosen ones are switched back on afterwards.
    for (const std::int32_t index : candidates)
        entryOf(index).skip = true;
    if (k == 0)
        return;
    Random::Shuffle(candidates, random);
    if (strategy != static_cast<std::int32_t>(SpawnRateStrategy::MaxDistance)) {
        for (std::int32_t i = 0; i < k; ++i)
            entryOf(candidates[static_cast<std::size_t>(i)]).skip = false;
        return;
    }
    // Each further choice is the candidate farthest, in sum, from those already chosen.
    std::vector<std::int32_t> chosen{candidates.back()};
    candidates.pop_back();
    for (std::int32_t i = 1; i < k; ++i) {
        std::size_t best = 0;
        // Starts below zero so that a candidate at the same spot as all chosen ones, with a sum of
        // 0, can still be picked.
        float bestSum = -1.0f;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const fpVector2 p = entryOf(candidates[c]).WorldPosition();
            float sum = 0.0f;
            for (const std::int32_t other : chosen) {
                const fpVector2 q = entryOf(other).WorldPosition();
                sum += std::hypot(p.x - q.x, p.y - q.y);
            }
            // With 0 and 10 chosen on a line, a candidate at 4 sums to 10 and one at 12 to 14, so
            // 12 is taken. Equal sums keep the earlier candidate in shuffled order.
            if (sum > bestSum) {
                bestSum = sum;
                best = c;
            }
        }
        chosen.push_back(candidates[best]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
    }
    for (const std::int32_t index : chosen)
        entryOf(index).skip = false;
}

void EntityGenerator::CollectOccupancy(const std::vector<PlacedEntity>& placed, OccupancyLayers& layers)
{
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const PlacedEntity& entry = placed[i];
        const std::int32_t kind = entry.resolved.placementClass;
        // Only cover and loot are recorded at this point. Units follow in PlaceEnemies, once it is
        // settled which of them stay, or when a record claims them.
        if (!entry.skip && (kind == kCoverPlacementClass || kind == kLootPlacementClass))
            layers.Record(entry.resolved.tile, kind, static_cast<std::int32_t>(i));
    }
}

// Gives the record's objective id and loot index to randomly chosen entities of the same name and
// returns how many were found, so that the caller creates only the rest.
std::int32_t EntityGenerator::AssignRequired(std::vector<PlacedEntity>& placed, OccupancyLayers& layers,
                                             const PopulationEntry& record, Random& random)
{
    std::vector<std::int32_t> matches;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const PlacedEntity& entry = placed[i];
        // An entry that already carries an objective id or a loot index from an earlier record is
        // not matched again.
        if (!entry.skip && entry.requiredValue == 0 && entry.requiredTag < 0 && entry.resolved.definition != nullptr &&
            entry.resolved.definition->Name == record.name)
            matches.push_back(static_cast<std::int32_t>(i));
    }
    Random::Shuffle(matches, random);
    // A negative count takes none, and a count of 5 with 2 matches takes 2. The 64-bit type lets
    // the signed count and the list size be compared without wrapping.
    const auto taken =
        static_cast<std::size_t>(std::clamp<std::int64_t>(record.count, 0, std::int64_t(matches.size())));
    for (std::size_t i = 0; i < taken; ++i) {
        PlacedEntity& entry = placed[static_cast<std::size_t>(matches[i])];
        entry.requiredValue = record.objectiveId;
        entry.requiredTag = record.lootIndex;
        entry.claimed = true;
        // The layers get the entity's index in the placed list, not its position among the
        // matches.
        layers.Record(entry.resolved.tile, entry.resolved.placementClass, matches[i]);
    }
    return static_cast<std::int32_t>(taken);
}

void EntityGenerator::ShuffleRequests(std::vector<SpawnRequest>& requests, Random& random)
{
    Random::Shuffle(requests, random);
}

} // namespace qrn
