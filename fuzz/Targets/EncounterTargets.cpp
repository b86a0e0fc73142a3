// The encounter build's counts: the bytes are an encounters document, read into a table of its own.
// Each of its first encounters lends its crew limit and its generator's counts (pickups, loot tier and
// multiplier, spawn entries and budgets) to the outpost encounter's ship, which is built and then
// populated by the entity generator. Whatever the numbers, the build ends, the crew limit admits a
// crew, and no more entities are placed than the map has standable tiles for each count.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/EntityGenerator.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/PlayerStart.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

constexpr const char* kEncounter = "cowbot_outpost";
constexpr const char* kEncountersFile = "Definitions/encounters.xml";
// The first encounters of a document each make one build.
constexpr std::size_t kBuilds = 3;

void Populate(const TilesetTable& tilesets, const LevelGenerationSettings& settings)
{
    PatchsetCache cache;
    Random random(0x1234u, 0x5678u);
    World world(nullptr);
    TileMap map;
    std::vector<PlacedEntity> placed;
    try {
        LevelBuilder(cache, tilesets, random).Build(placed, settings, map);
    } catch (const AssertReleaseError&) {
        return;
    }
    for (const PlacedEntity& entry : placed) {
        if (entry.entity != nullptr && entry.entity->Definition == "exit")
            map.ExitTile = PlayerStart::TileOf(entry.WorldPosition());
    }
    // The search graph as the battle links it, over this map alone.
    map.id = world.TakeEntityId();
    map.BuildGraph();
    world.registry.Register(map);
    TileMapSimulator navigation(world);
    map.UpdateFlightData(navigation);
    navigation.RebuildGraph();
    const std::size_t before = placed.size();
    EntityGenerator::Analysis analysis;
    EntityGenerator::AnalyseRooms(map, analysis);
    PopulationContext context(nullptr, nullptr);
    EntityGenerator::Generate(settings, context, world, map, placed, random);
    world.registry.Unregister(map);
    // Pickups, minimum units, the enemies and the bonus units each take a tile of their own.
    const auto bound = static_cast<std::size_t>(analysis.totalStandable) * 4;
    if (placed.size() - before > bound)
        std::abort();
}

} // namespace

FuzzOutcome FuzzEncounter(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    static const TilesetTable tilesets = LoadTilesets();
    return Refusing<std::runtime_error>::Run([&] {
        pugi::xml_document document;
        if (!document.load_buffer(data, size))
            throw std::runtime_error("not XML");
        DefinitionTable<EncounterDefinition> table("EncounterDefinitions", "Encounter", "Name", "", 2);
        DefinitionTableBase::ReadElements(&table, document.document_element(), kEncountersFile);
        const LevelGenerationSettings& layout = EncounterDefinition::Get(kEncounter).GeneratorDefinition;
        for (std::size_t i = 0; i < std::min(table.size(), kBuilds); ++i) {
            const EncounterDefinition& read = table.At(i);
            if (read.CharacterLimit < 1 || read.CharacterLimit > kMaxCharacterLimit)
                std::abort();
            const LevelGenerationSettings& counts = read.GeneratorDefinition;
            LevelGenerationSettings settings = layout;
            settings.Name = read.Name.str();
            settings.Pickups = counts.Pickups;
            settings.LootTier = counts.LootTier;
            settings.LootMultiplier = counts.LootMultiplier;
            settings.EnemySpawn = counts.EnemySpawn;
            settings.EnemySpawnBaseUnits = counts.EnemySpawnBaseUnits;
            settings.EnemySpawnShipSizeScale = counts.EnemySpawnShipSizeScale;
            settings.BonusSpawn = counts.BonusSpawn;
            settings.BonusSpawnBaseUnits = counts.BonusSpawnBaseUnits;
            settings.BonusSpawnShipSizeScale = counts.BonusSpawnShipSizeScale;
            settings.SpawnRates = counts.SpawnRates;
            Populate(tilesets, settings);
        }
    });
}

} // namespace qrn::fuzz
