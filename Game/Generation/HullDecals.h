#pragma once
// Decals on a ship's hull: free stretches of the hull's outer line (spots), and on each one decal
// drawn at random among the definitions that fit, priority by priority.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Game/Definitions/Battle/HullDefinition.h"

namespace qrn {

class Random;
class TextureHandler;
class TileMap;
struct HullCellFractions;
struct HullVisual;

// One placed decal.
struct HullDecal
{
    const HullDecalDefinition* definition = nullptr;
    Texture texture;
    fpRect visualBounds;
    fpRect collisionBounds;
    fpVector2 position;
    float rotation = 0.0f; // radians in [0, 2pi)
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    PackedColor color{0xFFFFFFFFu};
    fpVector2 originOffset; // texture pixels
};

// A free stretch of the outer line, in the line's walking direction.
struct DecalSpot
{
    fpVector2 start;
    fpVector2 end;
    fpVector2 normal; // outwards
    HullDirection direction = HullDirection::None;
    std::string environment;
    // 1 for a whole segment, one more for each placement it was left over from.
    std::int32_t generation = 1;
    // Free room in front of the segment.
    float clearance = 0.0f;
};

// A decal under consideration for one spot.
struct DecalCandidate
{
    HullDecal decal;
    float extent = 0.0f; // along the spot
    fpVector2 rangeStart;
    fpVector2 rangeEnd;
    float weight = 0.0f;
};

// The decal definitions by direction bit and by priority.
class HullDecalTable
{
public:
    // In table order.
    explicit HullDecalTable(const DefinitionTable<HullDecalDefinition>& definitions);

    // The table of the loaded definitions, built on first use and kept for the run.
    static const HullDecalTable& Get();
    // Test only: the next Get builds the table again (tests reload the definitions).
    static void ResetForTests();

    // The definitions that allow a direction bit; empty for anything but a single bit.
    const std::vector<const HullDecalDefinition*>& WithDirection(HullDirection bit) const;
    const std::vector<const HullDecalDefinition*>& WithPriority(std::int32_t priority) const;
    // Highest first.
    const std::vector<std::int32_t>& Priorities() const { return priorities_; }

private:
    std::vector<const HullDecalDefinition*> byDirection_[8];
    std::map<std::int32_t, std::vector<const HullDecalDefinition*>> byPriority_;
    std::vector<std::int32_t> priorities_;
};

// Axis-aligned bounds of a quadrilateral.
fpRect BoundsOfCorners(const fpVector2 (&corners)[4]);

// The spots of the regions' lines (tile-map units) whose clearance is above 120, region by region.
std::vector<DecalSpot> FindDecalSpots(const TileMap& tileMap, const std::vector<Polyline>& regions);

// Places the decals of the tile map's hull definition on the regions' lines (their outer lines).
// The only user of the random state in hull building; the order of its draws is part of the result.
void PlaceHullDecals(const TileMap& tileMap, const std::vector<Polyline>& regions, HullVisual& visual,
                     TextureHandler& textures, const HullCellFractions& fractions, Random& random);

} // namespace qrn
