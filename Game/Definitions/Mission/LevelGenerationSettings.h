#pragma once
// How the level generator builds an encounter's ship: one fixed patch, or a
// generated layout with its rooms, spawns, placeholders and spawn rates.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Mission/PatchEntry.h"

namespace pugi {
class xml_node;
}

namespace qrn {

struct InstanceRoom
{
    mapped_const_string_ref Name;
    fpVector2 PlacementBias{0.0f, 0.0f};
    int32_t PlacementDepthMin = 0;
};

#define QRN_SPAWN_RATE_STRATEGY_WORDS(X)                                                                               \
    X(Default, 0, nullptr)                                                                                             \
    X(MaxDistance, 1, "max_distance")
QRN_VOCABULARY(SpawnRateStrategy, int32_t, QRN_SPAWN_RATE_STRATEGY_WORDS)

struct SpawnRate
{
    float RoomRate = 1.0f;     // in [0, 1]
    int32_t RoomMaxCount = -1; // negative: no limit
    int32_t GlobalMaxCount = -1;
    SpawnRateStrategy Strategy = SpawnRateStrategy::Default;
};

struct LevelGenerationSettings
{
    // Bounds of the layout counts and sizes the reader accepts.
    static constexpr int32_t kMaxOuterSize = 28;
    static constexpr int32_t kMaxInnerSize = 1000;
    static constexpr int32_t kMaxRouteCount = 1000;
    // The largest generated map is 3 * kMaxOuterSize + 1 cells on each side; a
    // placeholder deck cannot use more cards than that map has cells.
    static constexpr int32_t kMaxPlaceholderDeckCount = (3 * kMaxOuterSize + 1) * (3 * kMaxOuterSize + 1);

    std::string Name; // the encounter's name
    mapped_const_string_ref SpecificPatchset;
    mapped_const_string_ref SpecificPatch;
    mapped_const_string_ref HullType;
    mapped_const_string_ref PatchsetGroup;
    int32_t MainRouteCount = 0;
    int32_t ConnectorsCount = 0;
    int32_t AnnexesCount = 0;
    float SideConnectionChance = 1.0f;
    iVector2 InnerSize{0, 0};
    iVector2 OuterSize{28, 28};
    fpVector2 InnerAreaAlignment{0.5f, 0.5f};
    fpVector2 StartAlignment{0.0f, 0.5f};
    bool FowIgnoresDoorMask = false;
    std::vector<std::array<int32_t, 4>> ReservedAreas; // x, y, width, height
    std::vector<InstanceRoom> InstanceRooms;
    std::vector<mapped_const_string_ref> StartRooms;
    std::vector<mapped_const_string_ref> MainRouteRooms;
    std::vector<mapped_const_string_ref> ConnectorRooms;
    std::vector<mapped_const_string_ref> AnnexRooms;
    mapped_const_string_ref Pickups;
    std::vector<PatchEntry> EnemySpawn;
    float EnemySpawnBaseUnits = 0.0f;
    float EnemySpawnShipSizeScale = 0.0f;
    std::vector<PatchEntry> BonusSpawn;
    float BonusSpawnBaseUnits = 0.0f;
    float BonusSpawnShipSizeScale = 0.0f;
    int32_t LockedDoorsMin = 0;
    int32_t LockedDoorsMax = 0;
    bool DirectActorsTowardEntrance = true;
    std::unordered_map<mapped_const_string_ref, std::vector<mapped_const_string_ref>> PlaceholderDecks;
    std::unordered_map<mapped_const_string_ref, mapped_const_string_ref> Placeholders;
    std::unordered_map<mapped_const_string_ref, SpawnRate> SpawnRates;
    float LootTier = -1.0f;
    float LootMultiplier = 1.0f;

    bool IsSpecificPatch() const { return !SpecificPatchset.empty() || !SpecificPatch.empty(); }

    // Reads a `GeneratorDefinition` element onto the record; absent values keep
    // their current ones. Broken data throws AssertReleaseError; Name names the
    // encounter in the placeholder-deck error, so readers set it first.
    static void Read(const pugi::xml_node& element, LevelGenerationSettings& record);
};

} // namespace qrn
