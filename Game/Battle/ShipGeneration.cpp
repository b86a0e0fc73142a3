/*
 * Passes the two halves of level building on: Build lays out the ship with a LevelBuilder made for
 * that one call, and Generate hands over to the EntityGenerator.
 */
#include "Game/Battle/ShipGeneration.h"

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Generation/EntityGenerator.h"
#include "Game/Generation/LevelBuilder.h"

namespace qrn {

void ShipGeneration::Build(BuilderContext&, const LevelGenerationSettings& settings, TileMap& map,
                           std::vector<PlacedEntity>& placed)
{
    // The local generator steps in when there is no global one, so the builder can draw either
    // way.
    Random* global = GetGlobalRandom();
    Random fallback;
    LevelBuilder(patches_, tilesets_, global != nullptr ? *global : fallback).Build(placed, settings, map);
}

void ShipGeneration::Generate(const LevelGenerationSettings& settings, PopulationContext& context, World& world,
                              TileMap& map, std::vector<PlacedEntity>& placed)
{
    EntityGenerator::Generate(settings, context, world, map, placed);
}

} // namespace qrn
