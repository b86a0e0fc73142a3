// The static geometry of the tile maps: tile and ladder quads grouped by texture into spans with a
// rectangle tree for culling, and the hulls generated from their seeds.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/RectOps.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Ladder.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Tiles are grouped in blocks of this many columns and rows.
constexpr std::int32_t kBlockColumns = 4;
// Blocks at the right and bottom edges are clipped by BuildTileSpans, so a layer's size need not
// be a multiple of 4 by 6. A tile at column 5, row 7 falls into the block that starts at column 4,
// row 6.
constexpr std::int32_t kBlockRows = 6;
// The low ten bits of a cell hold the tile index, so it runs from 0 to 1023: a cell of 0x0c05
// gives index 5. RoomEnvironment gets the unmasked cell.
constexpr std::uint32_t kTileIndexMask = 0x3ffu;

// Top-left, bottom-left, top-right, bottom-right, white, second colour (slot, 0, 0, environment).
LightQuad MakeQuad(const fpRect& r, float z, const TileTexture& tile, std::int32_t slot, std::uint8_t environment)
{
    // The corner order is a contract: BuildTileSpans widens a quad by moving vertices 2 and 3,
    // which must stay the right-hand pair.
    const float xs[4] = {r.x, r.x, r.Right(), r.Right()};
    const float ys[4] = {r.y, r.Bottom(), r.y, r.Bottom()};
    const float us[4] = {tile.uLeft, tile.uLeft, tile.uRight, tile.uRight};
    const float vs[4] = {tile.vTop, tile.vBottom, tile.vTop, tile.vBottom};
    LightQuad quad{};
    for (std::size_t i = 0; i < quad.size(); ++i) {
        LightOverlayVertex& v = quad[i];
        v.x = xs[i];
        v.y = ys[i];
        v.z = z;
        v.color = 0xffffffffu;
        v.u = us[i];
        v.v = vs[i];
        v.color2[0] = static_cast<std::uint8_t>(slot);
        v.color2[1] = 0;
        v.color2[2] = 0;
        v.color2[3] = environment;
    }
    return quad;
}

TextureSpan& OpenSpan(TileLayerVisual& layer, const Texture& texture, const fpRect& bounds)
{
    // The reference points into the layer's own span list. Callers that open further spans keep an
    // index or take the new reference, so growth of the list cannot leave them with a stale one.
    TextureSpan& span = layer.spans.emplace_back();
    span.owner = layer.tileMap;
    span.texture = texture;
    span.bounds = bounds;
    return span;
}

// "w,z" as two unsigned 32-bit words; false unless both parts are whole numbers.
bool ParseSeedPair(std::string_view text, std::uint32_t (&seed)[2])
{
    // The split is at the first comma, so "12, 34" gives 12 and 34, while "1,2,3" fails because
    // the second part does not end after its 2. On failure seed[0] may already be overwritten;
    // UpdateHullSeeds then replaces both words.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    const std::string_view parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        // from_chars does not skip leading blanks, hence the trimming by hand on both sides.
        std::string_view part = parts[i];
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        const char* end = part.data() + part.size();
        const auto [stop, error] = std::from_chars(part.data(), end, seed[i]);
        // Reading must stop exactly at the end, which rejects "12a". A minus sign or a value
        // beyond 32 bits comes back as an error.
        if (part.empty() || error != std::errc() || stop != end)
            return false;
    }
    return true;
}

} // namespace

// Rebuilds the quads of one map, then gives the seed logic its turn over all maps. hullBuilt is
// not cleared here, so a hull that was already generated is kept unless the regeneratePlayerHull
// switch asks for a new one.
void Visualizer::OnHullChanged(TileMap& map)
{
    const auto found = tileMapVisuals.find(map.id.value);
    if (found == tileMapVisuals.end())
        return;
    RebuildLayerSpans(*found->second);
    UpdateHullSeeds();
}

// Rebuilds each layer from nothing in a fixed order: tile spans, ladder spans, then the tree. The
// tree stores raw pointers to the spans, so it can only be filled once the last span has been
// appended, and the span list must not grow while the tree is in use.
void Visualizer::RebuildLayerSpans(TileMapVisual& visual)
{
    TileMap& map = *visual.tileMap;
    std::vector<const Ladder*> ladders;
    for (TileLayerVisual& record : visual.layers) {
        record.spans.clear();
        // The old tree points at the spans just cleared. A layer that ends up without spans is
        // left with no tree at all.
        record.spanTree.reset();
        if (!record.hidden && record.Layer().HasCells())
            BuildTileSpans(record);
        if (record.hasLadders && world != nullptr) {
            ladders.clear();
            const fpRect mapBounds = map.GetBounds();
            for (const auto& [id, entity] : world->registry.View(EntityType::Ladder)) {
                // Ownership alone is not enough: a ladder that lies wholly outside its map's
                // bounds is left out.
                if (entity->ownerMapId == map.id && RectsOverlap(entity->GetBounds(), mapBounds))
                    ladders.push_back(static_cast<const Ladder*>(entity));
            }
            // The registry's order is a hash order; the spans are built in id order.
            std::sort(ladders.begin(), ladders.end(),
                      [](const Ladder* a, const Ladder* b) { return a->id.value < b->id.value; });
            for (const Ladder* ladder : ladders)
                BuildLadderSpans(record, *ladder);
        }
        if (record.spans.empty())
            continue;
        // Starting from a real span instead of an empty rectangle keeps the origin from being
        // pulled into the union.
        fpRect bounds = record.spans.front().bounds;
        for (const TextureSpan& span : record.spans)
            bounds = RectUnion(bounds, span.bounds);
        const fpRect area = services.screenArea ? services.screenArea() : fpRect{};
        record.spanTree = std::make_shared<BinTree2D>(bounds, area.height * 0.5f);
        for (TextureSpan& span : record.spans)
            record.spanTree->Insert(&span, span.bounds);
    }
}

// Makes one span per physical texture within each block, which keeps span bounds small enough for
// culling to be useful. Neighbouring "solid" tiles in a row of a block collapse into one stretched
// quad. A layer 10 columns wide is cut into columns 0-3, 4-7 and 8-9.
void Visualizer::BuildTileSpans(TileLayerVisual& record)
{
    const TileMapLayer& layer = record.Layer();
    if (!layer.HasCells() || !record.tiles)
        return;
    const TileCoordinateList& tiles = *record.tiles;
    const TileMap& map = *record.tileMap;
    const std::int32_t slot = record.visual != nullptr ? record.visual->slot : 0;
    // Per block: the span of each physical texture, as an index into the layer's spans.
    std::vector<std::pair<const PhysicalTexture*, std::size_t>> blockSpans;
    for (std::int32_t bx = 0; bx < layer.Width; bx += kBlockColumns) {
        for (std::int32_t by = 0; by < layer.Height; by += kBlockRows) {
            // Forgetting the previous block's spans is what makes the same texture open a new span
            // here.
            blockSpans.clear();
            const std::int32_t columnEnd = std::min(bx + kBlockColumns, layer.Width);
            const std::int32_t rowEnd = std::min(by + kBlockRows, layer.Height);
            for (std::int32_t row = by; row < rowEnd; ++row) {
                // Reset for every row of every block, so a run cannot cross a row or a block edge.
                // A run may only continue the quad of the tile directly to its left.
                bool previousFiller = false;
                for (std::int32_t column = bx; column < columnEnd; ++column) {
                    const std::uint32_t cell = layer.GetCell(column, row);
                    const std::uint32_t index = cell & kTileIndexMask;
                    // A tile the tileset does not have draws nothing.
                    const bool known = index < tiles.tiles.size() && tiles.tiles[index].texture.physical;
                    // solidIndex is -1 for a tileset without the piece, which no masked index can
                    // equal, so such a tileset forms no runs.
                    const bool filler = known && static_cast<std::int32_t>(index) == tiles.solidIndex;
                    const bool joinsRun = filler && previousFiller;
                    // Stored before the unknown-tile test below, so that a gap also ends the run.
                    previousFiller = filler;
                    if (!known)
                        continue;
                    const TileTexture& tile = tiles.tiles[index];
                    const fpRect rect{static_cast<float>(column) * kTileWidthUnits + layer.WorldOffset.x,
                                      static_cast<float>(row) * kTileHeightUnits + layer.WorldOffset.y, kTileWidthUnits,
                                      kTileHeightUnits};
                    const PhysicalTexture* physical = tile.texture.physical.get();
                    const auto found = std::find_if(blockSpans.begin(), blockSpans.end(),
                                                    [physical](const auto& entry) { return entry.first == physical; });
                    TextureSpan* span = nullptr;
                    if (found == blockSpans.end()) {
                        // The size is read before OpenSpan appends, so it is the index the new
                        // span is about to get.
                        blockSpans.emplace_back(physical, record.spans.size());
                        span = &OpenSpan(record, tile.texture, rect);
                    } else {
                        span = &record.spans[found->second];
                        span->bounds = RectUnion(span->bounds, rect);
                    }
                    if (joinsRun) {
                        // joinsRun means that the previous column was the same tile, so this span
                        // exists and its last quad is the left neighbour's. Only the right edge
                        // moves: solid tiles in columns 4 to 6 become one quad from the left of 4
                        // to the right of 6. Its texture coordinates and environment stay those of
                        // column 4.
                        LightQuad& last = span->quads.back();
                        last[2].x = rect.Right();
                        last[3].x = rect.Right();
                    } else {
                        span->quads.push_back(MakeQuad(rect, layer.Depth, tile, slot, RoomEnvironment(map, cell)));
                    }
                }
            }
        }
    }
}

void Visualizer::BuildLadderSpans(TileLayerVisual& record, const Entity& entity)
{
    if (!record.tiles || entity.type != EntityType::Ladder)
        return;
    const auto& ladder = static_cast<const Ladder&>(entity);
    const TileCoordinateList& tiles = *record.tiles;
    const TileMap& map = *record.tileMap;
    const TileMapLayer& layer = record.Layer();
    const std::int32_t slot = record.visual != nullptr ? record.visual->slot : 0;
    // Quads are laid out relative to the map's position, not in world space.
    const fpVector2 d = ladder.GetPosition() - map.GetPosition();
    const std::int32_t height = ladder.length;
    const std::int32_t column = FloorToCell(static_cast<double>(d.x) / kTileWidthUnits);
    // The probe is taken 30 units above the foot, so a foot standing exactly on a row boundary
    // counts to the row above that boundary, and small rounding errors in d.y do not change the
    // row.
    const std::int32_t footRow = FloorToCell((static_cast<double>(d.y) - 30.0) / kTileHeightUnits);
    const bool hasPlatform = tiles.ladderPlatform.texture.physical != nullptr;

    TextureSpan* span = nullptr;
    // Piece h sits h steps of 60 units above the foot: with d at (300, 600), piece 0 starts at
    // (240, 540) and piece 2 at (240, 420). Consecutive pieces with the same physical texture
    // share a span, and a change of texture opens another. A piece without a picture is skipped
    // and leaves the current span as it is.
    const auto addPiece = [&](std::int32_t h, const TileTexture& piece) {
        if (!piece.texture.physical)
            return;
        const fpRect rect{d.x - 60.0f, d.y - 60.0f * static_cast<float>(h + 1), kTileWidthUnits, kTileHeightUnits};
        const std::uint8_t environment = RoomEnvironment(map, layer.GetCell(column, footRow - h));
        if (span == nullptr || span->texture.physical != piece.texture.physical)
            span = &OpenSpan(record, piece.texture, rect);
        else
            span->bounds = RectUnion(span->bounds, rect);
        span->quads.push_back(MakeQuad(rect, layer.Depth, piece, slot, environment));
    };

    if (height < 1)
        return;
    // Pieces go from the foot upwards. A length of 5 gives the bottom at 0, middles at 1 to 3, the
    // platform at 4 and the end pieces from 5 on. A length of 2 has no middles, and a length of 1
    // puts bottom and platform in the same place.
    addPiece(0, tiles.ladderBottom);
    if (!tiles.ladderMids.empty()) {
        for (std::int32_t h = 1; h <= height - 2; ++h) {
            // Middles repeat in turn: with two of them, h = 1, 2, 3 takes entries 0, 1, 0.
            const TileTexture& middle = tiles.ladderMids[static_cast<std::size_t>(h - 1) % tiles.ladderMids.size()];
            // A floor crossing the ladder above this piece: the platform piece shows it.
            const GraphNode* above = map.SearchGraph.GetNode(iVector2{column, footRow - h - 1});
            // Without a platform picture the ordinary middle is used, since addPiece would
            // otherwise leave a hole in the ladder.
            const bool platform = hasPlatform && above != nullptr && (above->flags & GraphNode::kFloor) != 0;
            addPiece(h, platform ? tiles.ladderPlatform : middle);
        }
    }
    addPiece(height - 1, tiles.ladderPlatform);
    for (std::size_t i = 0; i < tiles.ladderEnds.size(); ++i)
        addPiece(height + static_cast<std::int32_t>(i), tiles.ladderEnds[i]);
}

// Generates the hull of each map whose hullBuilt is false, from the configured seed or from the
// program's generator, and writes the seed used back to the settings. The player's ship has its
// own switch and key; the other maps share the enemy ones.
void Visualizer::UpdateHullSeeds()
{
    const bool fixedPlayer = switches.useFixedPlayerHullSeed;
    const bool fixedEnemy = switches.useFixedEnemyHullSeed;
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (!switches.freezeHulls) {
        for (auto& [id, visualPtr] : tileMapVisuals) {
            TileMapVisual& visual = *visualPtr;
            TileMap& map = *visual.tileMap;
            const bool player = world != nullptr && map.id == world->playerShipId;
            if (switches.regeneratePlayerHull && player) {
                // A one-shot request: it is consumed when the loop reaches the player's ship and
                // stays pending while that ship has no visual.
                switches.regeneratePlayerHull = false;
                visual.hullBuilt = false;
            }
            const bool useFixed = player ? fixedPlayer : fixedEnemy;
            const bool changed = useFixed != (player ? lastFixedPlayerSeed_ : lastFixedEnemySeed_);
            const char* key = player ? kPlayerHullSeed : kEnemyHullSeed;
            if (visual.hullBuilt) {
                // When the fixed seed has just been switched on, a finished hull is not generated
                // again. The code falls through to save the seed it already has, so the setting
                // now describes the hull on screen.
                if (!(useFixed && changed))
                    continue;
            } else {
                visual.hullBuilt = true;
                bool fixed = false;
                if (useFixed) {
                    const std::string text = settings != nullptr ? settings->GetString(key) : std::string();
                    fixed = ParseSeedPair(text, visual.seed);
                    if (!fixed)
                        LogLine(LogCategory::General, LogHandler::LevelWarning,
                                std::string("Visualizer: the setting ") + key + " holds '" + text +
                                    "', not two numbers separated by ','; the hull takes a random seed");
                }
                // The pair names the generator's words in its step's order: the 36969 word (z)
                // first, the 18000 word (w) second.
                Random fixedGenerator(visual.seed[1], visual.seed[0]);
                Random unset;
                Random* generator = &fixedGenerator;
                if (!fixed) {
                    // The program's generator: the hull advances it.
                    generator = GetGlobalRandom() != nullptr ? GetGlobalRandom() : &unset;
                    // The state must be copied before generateHull advances the generator. Only
                    // the state from before generation, fed back as a fixed seed, starts the
                    // generator at the same point.
                    visual.seed[0] = generator->z;
                    visual.seed[1] = generator->w;
                }
                if (services.generateHull && textureHandler != nullptr)
                    services.generateHull(map, visual.hull, *textureHandler, *generator);
            }
            // Written as "z,w", the form ParseSeedPair reads. Text that could not be parsed is
            // replaced here by the pair that was drawn instead.
            if (settings != nullptr)
                settings->SetValue(key, Variant(std::to_string(visual.seed[0]) + "," + std::to_string(visual.seed[1])));
        }
    }
    // Updated after the loop because several enemy maps compare against the same old value. It
    // also happens while hulls are frozen, so a switch flipped during the freeze does not count as
    // a change afterwards.
    lastFixedPlayerSeed_ = fixedPlayer;
    lastFixedEnemySeed_ = fixedEnemy;
}

} // namespace qrn
