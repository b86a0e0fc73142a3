// The world's readers of outside data: tileset files, patch files, and the tile-map, entity and
// world-record blocks of a save.
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/Door.h"
#include "Game/World/Effect.h"
#include "Game/World/Ladder.h"
#include "Game/World/Patchset.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/RewardList.h"
#include "Game/World/ShapeObject.h"
#include "Game/World/SpaceGameState.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

template <class Record>
std::vector<std::uint8_t> Written(const Record& record)
{
    OutputArchive archive(256);
    record.Write(archive);
    return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
}

// A record read from its own writing writes the same bytes again.
template <class Record>
void CheckRoundTrip(const Record& record)
{
    const std::vector<std::uint8_t> first = Written(record);
    Record again;
    InputArchive input(first);
    again.Read(input);
    if (input.GetRemaining() != 0 || Written(again) != first)
        std::abort();
}

// Reads the bytes as the named file into a fresh Reader, then checks what was read.
template <class Reader, class Check>
FuzzOutcome ReadXmlFile(const std::uint8_t* data, std::size_t size, const char* fileName, Check&& check)
{
    FuzzEnvironment::Get();
    return Refusing<std::runtime_error>::Run([&] {
        Xml::FileInputDocument document;
        document.LoadFromFileBytes(fileName, ExactCopy(data, size), size);
        Reader reader;
        reader.ReadDocument(fileName, document.Root());
        check(reader);
    });
}

// Whether a writing of the object has one order only: hash containers of at most one entry.
template <class Object>
bool HasOneWriting(const Object& object)
{
    if constexpr (std::is_base_of_v<GameObject, Object>)
        return object.properties.size() <= 1;
    else
        return true;
}

bool HasOneWriting(const Actor& actor)
{
    return actor.properties.size() <= 1 && actor.modifiers.size() <= 1 && actor.cooldowns.size() <= 1 &&
           actor.useCounts.size() <= 1 && actor.idSet.size() <= 1 && actor.nameSet.size() <= 1;
}

// Reads one entity block into a fresh entity of its class; one that reads writes bytes that read
// back to the same bytes (hash-container order may change between writings, so only with one entry).
template <class Object>
void ReadEntity(InputArchive& input, const std::function<std::unique_ptr<Object>()>& make)
{
    const std::unique_ptr<Object> object = make();
    object->Read(input);
    if (HasOneWriting(*object)) {
        const std::vector<std::uint8_t> first = Written(*object);
        const std::unique_ptr<Object> again = make();
        InputArchive reread(first);
        again->Read(reread);
        if (reread.GetRemaining() != 0 || Written(*again) != first)
            std::abort();
    }
}

// Reads one world record; what reads writes bytes that read back to the same bytes.
template <class Record>
void ReadRecord(InputArchive& input)
{
    Record record;
    record.Read(input);
    CheckRoundTrip(record);
}

} // namespace

FuzzOutcome FuzzTileset(const std::uint8_t* data, std::size_t size)
{
    return ReadXmlFile<Tileset>(data, size, "Tilesets/fuzz.xml", [](const Tileset& tileset) {
        for (const TileRecord& tile : tileset.Tiles) {
            const std::uint32_t word = ComposeCellWord(tile, true, false);
            if (static_cast<std::int32_t>(word & cell::kTileIndexMask) != tile.Index &&
                tile.Special != TileSpecial::Remove && tile.Index != 0)
                std::abort();
        }
        CheckRoundTrip(tileset);
    });
}

FuzzOutcome FuzzPatchset(const std::uint8_t* data, std::size_t size)
{
    return ReadXmlFile<Patchset>(data, size, "Patchsets/fuzz.le", [](const Patchset& patchset) {
        for (const auto& [name, patch] : patchset.Patches) {
            for (const auto& layer : patch.Layers) {
                for (int y = 0; y < layer->MapSize.y; ++y) {
                    for (int x = 0; x < layer->MapSize.x; ++x)
                        (void)layer->GetTile(x, y);
                }
                CheckRoundTrip(*layer);
            }
        }
    });
}

FuzzOutcome FuzzTileMap(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    const SharedBytes bytes = ExactCopy(data, size);
    return Refusing<InputArchive::CorruptData>::Run([&] {
        InputArchive input(bytes, static_cast<std::uint32_t>(size));
        TileMap map;
        map.Read(input);
        // Hash-map order may change from one writing to the next; one entry cannot.
        if (map.NamedEntities.size() <= 1) {
            const std::vector<std::uint8_t> first = Written(map);
            TileMap again;
            InputArchive reread(first);
            again.Read(reread);
            if (Written(again) != first)
                std::abort();
        }
        // The queries over whatever was read.
        const TileMapLayer& layer = map.GetActiveLayer();
        const fpVector2 origin = map.GetPosition();
        const fpVector2 directions[] = {{1, 0}, {0, 1}, {-0.6f, 0.8f}, {0.8f, -0.6f}};
        RayCastHit hit;
        for (const fpVector2& d : directions) {
            (void)map.RayCast(d, origin + fpVector2(1.5f, 2.5f), 1e6f, 0xffffffffu, hit);
            (void)map.RayCast(d, origin - d * 500.0f, 1e30f, cell::kStopsProjectiles, hit);
        }
        (void)map.OverlapsRect({origin.x, origin.y, layer.Width * 120.0f, layer.Height * 60.0f}, ~0u, true);
        const iVector2 tile = map.GetOriginTile();
        (void)map.FindFloorNodeBelow(tile, -1);
        (void)map.GetRoomAt(tile);
        (void)map.GetLayerFlags(tile);
    });
}

FuzzOutcome FuzzEntity(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    if (size == 0)
        return FuzzOutcome::Refused;
    const SharedBytes bytes = ExactCopy(data + 1, size - 1);
    // A definition without an animation: a saved state name is refused.
    static const auto definition = std::make_shared<GameObjectDefinition>();
    static const auto physical = std::make_shared<PhysicalObjectDefinition>();
    static const auto effect = std::make_shared<EffectDefinition>();
    static const auto unit = std::make_shared<ActorDefinition>();
    return Refusing<InputArchive::CorruptData>::Run([&] {
        InputArchive input(bytes, static_cast<std::uint32_t>(size - 1));
        switch (data[0] % 10) {
        case 0:
            ReadEntity<GameObject>(input, [] { return std::make_unique<GameObject>(0, definition); });
            break;
        case 1:
            ReadEntity<Door>(input, [] { return std::make_unique<Door>(definition); });
            break;
        case 2:
            ReadEntity<Loot>(input, [] { return std::make_unique<Loot>(definition); });
            break;
        case 3:
            ReadEntity<PhysicalObject>(input, [] { return std::make_unique<PhysicalObject>(physical); });
            break;
        case 4:
            ReadEntity<Ladder>(input, [] { return std::make_unique<Ladder>(); });
            break;
        case 5:
            ReadEntity<ShapeObject>(input, [] { return std::make_unique<ShapeObject>(ShapeObject::kPoint); });
            break;
        case 6:
            ReadEntity<Effect>(input, [] { return std::make_unique<Effect>(effect); });
            break;
        case 7:
            // Modifiers, perks and actions are looked up in the sample bundle's tables.
            ReadEntity<Actor>(input, [] { return std::make_unique<Actor>(unit); });
            break;
        case 8:
            ReadRecord<RewardList>(input);
            break;
        default:
            ReadRecord<SpaceGameState>(input);
            break;
        }
    });
}

} // namespace qrn::fuzz
