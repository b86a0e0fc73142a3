#pragma once
// The level building member of a battle: the level builder lays out each new ship from its patches
// and the entity generator populates it.
#include <vector>

#include "Game/Battle/SimulatorPorts.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/World/Tileset.h"

namespace qrn {

class ShipGeneration final : public LevelBuildingPort
{
public:
    // Neither is owned; both outlive the member. Draws come from the global generator.
    ShipGeneration(PatchsetCache& patches, const TilesetTable& tilesets) : patches_(patches), tilesets_(tilesets) {}

    void Build(BuilderContext& context, const LevelGenerationSettings& settings, TileMap& map,
               std::vector<PlacedEntity>& placed) override;
    void Generate(const LevelGenerationSettings& settings, PopulationContext& context, World& world, TileMap& map,
                  std::vector<PlacedEntity>& placed) override;

private:
    PatchsetCache& patches_;
    const TilesetTable& tilesets_;
};

} // namespace qrn
