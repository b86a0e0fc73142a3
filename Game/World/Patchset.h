#pragma once
// A patch library: the named hand-made ship pieces of one ".le" file, each a stack of layers with
// a tile grid, tile mappings, placed entities, shapes, script entities and decals.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/Battle/RoomTemplate.h"

namespace qrn {

class OutputArchive;
class InputArchive;

// Property name to its value text.
using PatchProperties = std::unordered_map<std::string, Variant>;

// Every "Property" child of a "Properties" element: required "Name" and "Value"; a later property
// of the same name replaces the earlier one.
void ReadPatchProperties(const pugi::xml_node& properties, PatchProperties& out);

#define QRN_DECAL_KIND_WORDS(X)                                                                                        \
    X(Texture, 0, "TextureEntity")                                                                                     \
    X(RigidCharacter, 1, "RigidCharacterEntity")
QRN_VOCABULARY(DecalKind, int32_t, QRN_DECAL_KIND_WORDS)

class Patchset
{
public:
    // A patch layer's grid side may not exceed this many cells.
    static constexpr std::int32_t kMaxMapSide = 4096;

    struct TileMapping
    {
        mapped_const_string_ref Name;
        bool FlipX = false;
        bool FlipY = false;
    };

    // A custom entity: a game object or marker to spawn.
    struct Entity
    {
        std::string Name;
        std::int32_t Id = 0;
        fpVector2 Position;
        fpVector2 Scale{1.0f, 1.0f};
        float Depth = 0.0f;
        float Rotation = 0.0f;
        mapped_const_string_ref Definition;
        PatchProperties Properties;
    };

    // Shape kinds: 0 point, 1 rectangle.
    struct Shape
    {
        std::string Name;
        std::int32_t Id = 0;
        std::int32_t Kind = 0;
        fpVector2 Position;
        fpVector2 Size;
    };

    struct Connection
    {
        std::string SourceContact;
        std::string TargetContact;
        std::int32_t TargetId = 0; // kPlayerTarget: the player proxy
    };
    static constexpr std::int32_t kPlayerTarget = -1;

    struct ScriptEntity
    {
        std::int32_t Id = 0;
        std::string Name;
        mapped_const_string_ref Definition;
        fpRect Area;
        PatchProperties Properties;
        std::vector<Connection> Connections;
    };

    struct Decal
    {
        DecalKind Kind = DecalKind::Texture;
        std::int32_t Id = 0;
        mapped_const_string_ref Asset;
        fpVector2 Position;
        fpVector2 Scale{1.0f, 1.0f};
        fpVector2 Origin; // textures only
        float Rotation = 0.0f;
        PackedColor Color{0xffffffffu};
        mapped_const_string_ref Animation; // rigid characters only
        float TimeScale = 1.0f;            // rigid characters only

        void Write(OutputArchive& archive) const;
        void Read(InputArchive& archive);
    };

    struct Layer
    {
        std::string Name;
        std::string Tileset; // path of a loaded tileset
        float Depth = 0.0f;
        iVector2 MapSize;
        iVector2 TileSize;
        iVector2 TileOffset;
        std::vector<TileMapping> Mappings;
        std::vector<Entity> Entities;
        std::vector<Shape> Shapes;
        std::vector<ScriptEntity> ScriptEntities;
        // MapSize.x x MapSize.y mapping indices, row-major; null without tiles.
        std::shared_ptr<std::uint8_t[]> Tiles;
        std::vector<Decal> Decals;
        PortalMask Portal = 0;
        std::string Deck;

        // 0 outside the grid or without tiles.
        std::uint8_t GetTile(std::int32_t x, std::int32_t y) const;

        // The presentation part only: mappings, tiles, entities, shapes, script entities and the
        // deck stay in the file.
        void Write(OutputArchive& archive) const;
        void Read(InputArchive& archive);
        // A new record of what Write keeps: a built level holds this, not the patch file's layer,
        // so it holds what a loaded level holds and nothing outside the level shares it.
        std::shared_ptr<Layer> SavedPart() const;
    };

    struct Patch
    {
        const Patchset* Owner = nullptr;
        std::string Name;
        mapped_const_string_ref Environment;
        mapped_const_string_ref Room;
        std::vector<std::shared_ptr<Layer>> Layers;
        std::vector<std::int32_t> PlayerProxyIds;
    };

    Patchset() = default;
    // Reads the file through the file layer ("Patchsets/" + name + ".le").
    explicit Patchset(const std::string& path);
    Patchset(const Patchset&) = delete;
    Patchset& operator=(const Patchset&) = delete;

    void ReadDocument(const std::string& path, const pugi::xml_node& root);
    // Null when the patchset has no patch of that name.
    const Patch* FindPatch(const std::string& name) const;

    std::string Path;
    std::string Name;
    std::unordered_map<std::string, Patch> Patches;

private:
    void ReadArea(const pugi::xml_node& area);
    std::shared_ptr<Layer> ReadLayer(const pugi::xml_node& element, const std::string& areaName, Patch& patch);
    void ReadTiles(const pugi::xml_node& element, const std::string& areaName, Layer& layer);
};

} // namespace qrn
