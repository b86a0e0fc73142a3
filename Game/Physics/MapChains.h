#pragma once
// Collision chains of tile maps: the outline of a map's solid cells as it faces open cells inside the
// hull, made on the map's own body and copied onto the bodies of maps docked beside it.
#include <cstdint>
#include <vector>

#include "Game/Physics/GridOutlines.h"

class b2Body;
class b2Fixture;

namespace qrn {

class Entity;
class TileMap;
class TileMapLayer;

// The open cells of a layer in a grid one cell wider on every side, row-major over (width + 2) by
// (height + 2): the border and every cell that is empty or a ladder are 1, unless its tile is a
// hole; all others 0.
std::vector<std::int32_t> FillOpenGrid(const TileMapLayer& layer);

// Turns the open cells that join the border corner (0, 0) into 2: the exterior.
void MarkExterior(std::vector<std::int32_t>& open, std::int32_t width, std::int32_t height);

// One code per layer cell for the outline tracer: 2 exterior, 1 plus the slope kind x 256 for a
// solid cell, 0 open. A slope only stays a slope when both cells on its open side are inside the map
// and not exterior; else it is traced as a full block.
OutlineGrid BuildOutlineCodes(const TileMapLayer& layer, const std::vector<std::int32_t>& open);

// The outline rings of a layer in world units relative to the map's grid origin.
std::vector<std::vector<fpVector2>> TraceMapOutlines(const TileMapLayer& layer);

// Fixture user data of a map chain: the map it was traced from.
Entity* GetChainSource(const b2Fixture& fixture);

// Makes the map's chains (category "interior", the map as user data) on its own body and on the body of every other map
// that held chains of it before (those are removed first). Maps without a body are skipped.
void BuildMapChains(TileMap& map, const std::vector<TileMap*>& maps);

// Copies the chain fixtures of the source's body onto the target's body, moved by the offset of the
// two; nothing when they are the same entity or one lacks a body.
void CopyMapChains(const TileMap& source, Entity& target);

// Removes, from every map other than the entity, the fixtures that refer to the entity.
void RemoveMapChainCopies(const Entity& entity, const std::vector<TileMap*>& maps);

} // namespace qrn
