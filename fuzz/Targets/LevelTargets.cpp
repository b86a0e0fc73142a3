// The level builder over patch files: the bytes replace the sample's derelict patch group, which
// then builds the derelict encounter's random layout and every one of its patches as a fixed ship,
// rooms, doors and entity list included.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/LevelBuilder.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

constexpr const char* kGroup = "derelict";
constexpr const char* kPatchsetName = "derelict/derelict_rooms";
constexpr const char* kPatchFile = "Patchsets/derelict/derelict_rooms.le";
constexpr const char* kEncounter = "cowbot_derelict";

// A build the data cannot make (no tiled layer of depth 0) ends in the builder's own error.
void BuildOne(PatchsetCache& cache, const TilesetTable& tilesets, const LevelGenerationSettings& settings)
{
    Random random(0x1234u, 0x5678u);
    TileMap map;
    std::vector<PlacedEntity> entities;
    try {
        LevelBuilder(cache, tilesets, random).Build(entities, settings, map);
    } catch (const AssertReleaseError&) {
        return;
    }
    // Every room index a cell holds names a room of the map.
    const TileMapLayer& active = map.GetActiveLayer();
    for (std::int32_t y = 0; y < active.Height; ++y) {
        for (std::int32_t x = 0; x < active.Width; ++x) {
            if (static_cast<std::size_t>(cell::RoomOf(active.GetCell(x, y))) >= map.Rooms.size())
                std::abort();
        }
    }
}

} // namespace

FuzzOutcome FuzzLevel(const std::uint8_t* data, std::size_t size)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    static const TilesetTable tilesets = LoadTilesets();
    static const std::vector<std::uint8_t> original = [] {
        std::vector<std::uint8_t> bytes;
        std::string text;
        FileHandler::ReadText(kPatchFile, text);
        bytes.assign(text.begin(), text.end());
        return bytes;
    }();
    environment.WriteContentFile(kPatchFile, data, size);
    const FuzzOutcome outcome = Refusing<std::runtime_error>::Run([&] {
        const LevelGenerationSettings& layout = EncounterDefinition::Get(kEncounter).GeneratorDefinition;
        PatchsetCache cache;
        BuildOne(cache, tilesets, layout);
        std::vector<std::string> names;
        for (const auto& [name, patch] : cache.Get(kPatchsetName)->Patches)
            names.push_back(name);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            LevelGenerationSettings fixed;
            fixed.SpecificPatchset = mapped_const_string_ref::InternString(kPatchsetName);
            fixed.SpecificPatch = mapped_const_string_ref::InternString(name);
            BuildOne(cache, tilesets, fixed);
        }
    });
    environment.WriteContentFile(kPatchFile, original.data(), original.size());
    return outcome;
}

} // namespace qrn::fuzz
