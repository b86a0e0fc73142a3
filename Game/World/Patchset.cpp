/*
 * Loads a patchset from its XML file into named patches, each a list of layers with tiles,
 * entities, shapes, scripts and decals, and saves the lasting part of a layer to an archive. The
 * constructor runs ReadDocument, which calls ReadArea for each area, which calls ReadLayer for
 * each layer. Positions are shifted by the layer's tile offset as they are read, and connections
 * to player proxies are redirected once the whole area is known. Saved layers hold only the header
 * fields, decals and portal, not tiles, entities, shapes or scripts.
 */
#include "Game/World/Patchset.h"

#include <cstring>
#include <exception>
#include <string_view>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/World/Entity.h"

namespace qrn {

namespace {

constexpr const char* kWipPrefix = "wip_";
constexpr const char* kPlayerProxy = "player_proxy";
constexpr const char* kDefaultEnvironment = "default";
constexpr const char* kDefaultAnimation = "Idle";
// Kind, id, asset, position, scale, origin, rotation, colour, animation, time scale.
constexpr std::uint32_t kMinDecalBytes = 44;

// The Value text of the first "Property" whose Name is name; null when there is none.
const char* PropertyValue(const pugi::xml_node& properties, const char* name)
{
    // The result points into the loaded document, so callers must copy or intern it while the
    // document lives.
    for (pugi::xml_node property : properties.children("Property")) {
        if (std::strcmp(property.child_value("Name"), name) != 0)
            continue;
        // A matching property without a Value child does not end the search; a later one of the
        // same name can still answer.
        if (pugi::xml_node value = property.child("Value"))
            return value.child_value();
    }
    return nullptr;
}

// An unsigned decimal id; text that does not start with digits gives 0.
std::int32_t ParseId(const char* text)
{
    while (IsParseSpace(*text))
        ++text;
    return static_cast<std::int32_t>(ParseDigits(text));
}

std::int32_t RequiredId(const pugi::xml_node& element, const char* child)
{
    return ParseId(RequiredField<std::string>(element, child, nullptr).c_str());
}

// "Textures\\a\\b.png" -> "Textures/a/b".
std::string AssetPath(std::string path, bool dropExtension)
{
    // Only an extension of exactly three characters is cut: "a/b.png" has its dot at index 3 of 7
    // and becomes "a/b", while "a/b.jpeg" stays whole.
    if (dropExtension && path.size() >= 4 && path[path.size() - 4] == '.')
        path.resize(path.size() - 4);
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

// One row of tiles: exactly width decimal numbers separated by single spaces and nothing after
// the last, each kept modulo 256. False at the first break; the numbers before it are kept.
bool ReadTileRow(const char* text, std::int32_t width, std::uint8_t* row)
{
    for (std::int32_t i = 0; i < width; ++i) {
        if (i > 0) {
            if (*text != ' ')
                return false;
            ++text;
        }
        if (*text < '0' || *text > '9')
            return false;
        unsigned value = 0;
        // Masking after each digit gives the same result as masking the full number and cannot
        // overflow however many digits follow: 300 runs through 3 and 30 to 300, kept as 44.
        while (*text >= '0' && *text <= '9')
            value = (value * 10 + static_cast<unsigned>(*text++ - '0')) & 0xffu;
        row[i] = static_cast<std::uint8_t>(value);
    }
    // Text left over, even a single trailing space, fails the row although all its cells are
    // already written. With width 0 only an empty text passes.
    return *text == 0;
}

std::string MapSizeError(const std::string& path, const std::string& area, const std::string& layer,
                         const iVector2& size)
{
    return "Patchset '" + path + "' area '" + area + "' layer '" + layer + "': TileMapSize " + std::to_string(size.x) +
           " " + std::to_string(size.y) + " is outside 0 to " + std::to_string(Patchset::kMaxMapSide);
}

void LogSkipped(const std::string& path, const std::string& area, const std::string& layer, const std::string& what)
{
    LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
            "Patchsets: " + path + ": area '" + area + "' layer '" + layer + "': " + what);
}

} // namespace

// Every property needs both a Name and a Value; when a name repeats, the later value replaces the
// earlier one.
void ReadPatchProperties(const pugi::xml_node& properties, PatchProperties& out)
{
    for (pugi::xml_node property : properties.children("Property")) {
        std::string name = RequiredField<std::string>(property, "Name", nullptr);
        out[std::move(name)] = Variant(RequiredField<std::string>(property, "Value", nullptr));
    }
}

Patchset::Patchset(const std::string& path)
{
    Xml::FileDocument document(path, FileHandler::ContentRoot);
    try {
        // Everything is read while the document is still open, because the nodes and the texts
        // PropertyValue returns belong to it.
        ReadDocument(path, document.Root());
    } catch (const std::exception& error) {
        // The reader's own errors name the file where they know it; the field readers' do not.
        if (std::string_view(error.what()).find(path) != std::string_view::npos)
            throw;
        // An error whose text already holds the path is rethrown unchanged above; any other is
        // raised again with the path in front, so that the message tells which file failed.
        ThrowAssertReleaseError("Patchset '" + path + "': " + error.what());
    }
}

const Patchset::Patch* Patchset::FindPatch(const std::string& name) const
{
    const auto found = Patches.find(name);
    return found == Patches.end() ? nullptr : &found->second;
}

void Patchset::ReadDocument(const std::string& path, const pugi::xml_node& root)
{
    // Set before any area is read, since the size errors and skip warnings below name the file
    // through it.
    Path = path;
    Name = RequiredField<std::string>(root, "Name", nullptr);
    const pugi::xml_node areas = root.child("Areas");
    std::size_t count = 0;
    // The areas are counted first so that the table gets its buckets once instead of growing while
    // the patches go in. Skipped areas count too, which only leaves room to spare.
    for (pugi::xml_node area = areas.child("Area"); area; area = area.next_sibling("Area"))
        ++count;
    Patches.rehash(count);
    for (pugi::xml_node area = areas.child("Area"); area; area = area.next_sibling("Area"))
        ReadArea(area);
}

void Patchset::ReadArea(const pugi::xml_node& area)
{
    const std::string areaName = RequiredField<std::string>(area, "Name", nullptr);
    // An area whose name starts with the prefix leaves no patch behind, and its layers are not
    // even parsed.
    if (areaName.rfind(kWipPrefix, 0) == 0)
        return;
    // Two areas of one name share a patch: the second overwrites environment and room and appends
    // its layers to the first's.
    Patch& patch = Patches[areaName];
    // The patch points back at this very object, so the pointer holds only while the patchset
    // stays at its address.
    patch.Owner = this;
    patch.Name = areaName;
    const pugi::xml_node properties = area.child("Properties");
    const char* environment = PropertyValue(properties, "Environment");
    // The default stands in only for a missing property; one with an empty Value gives an empty
    // environment.
    patch.Environment = mapped_const_string_ref::Intern(environment ? environment : kDefaultEnvironment);
    const char* room = PropertyValue(properties, "Room");
    patch.Room = mapped_const_string_ref::Intern(room ? room : "");

    // ReadLayer also collects the ids of the area's player proxies in the patch, which the loop
    // below depends on.
    for (pugi::xml_node element : area.child("Layers").children())
        patch.Layers.push_back(ReadLayer(element, areaName, patch));

    // Runs after all layers are read because a script may target a proxy of a later layer. If the
    // second layer holds a proxy with id 17, a connection of the first layer with TargetId 17 now
    // gets kPlayerTarget.
    for (const std::shared_ptr<Layer>& layer : patch.Layers) {
        for (ScriptEntity& script : layer->ScriptEntities) {
            for (Connection& connection : script.Connections) {
                for (std::int32_t proxy : patch.PlayerProxyIds) {
                    if (connection.TargetId == proxy)
                        connection.TargetId = kPlayerTarget;
                }
            }
        }
    }
}

void Patchset::ReadTiles(const pugi::xml_node& element, const std::string& areaName, Layer& layer)
{
    ReadField(element, "Tileset", nullptr, layer.Tileset);
    ReadField(element, "TileMapSize", nullptr, layer.MapSize);
    ReadField(element, "TileSize", nullptr, layer.TileSize);
    ReadField(element, "TileOffset", nullptr, layer.TileOffset);
    const iVector2 size = layer.MapSize;
    // Must come before the cell count is computed: a negative side would turn into a huge unsigned
    // number there, and the upper limit bounds the allocation.
    if (size.x < 0 || size.y < 0 || size.x > kMaxMapSide || size.y > kMaxMapSide)
        ThrowAssertReleaseError(MapSizeError(Path, areaName, layer.Name, size));

    for (pugi::xml_node mapping : element.child("TileMappings").children("Mapping")) {
        TileMapping& added = layer.Mappings.emplace_back();
        ReadField(mapping, nullptr, "Name", added.Name);
        ReadField(mapping, nullptr, "FlipX", added.FlipX);
        ReadField(mapping, nullptr, "FlipY", added.FlipY);
    }

    const std::size_t count = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y);
    // The trailing parentheses zero the cells, so rows that are missing or unreadable read as tile
    // 0. An empty map still gets one byte.
    layer.Tiles = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[count == 0 ? 1 : count]());
    std::int32_t row = 0;
    // The range expression still means the layer element; inside the loop the same name stands for
    // the row.
    for (pugi::xml_node element : element.child("Tiles").children("Row")) {
        // Rows beyond the map's height are ignored without a warning, and so is a shortage of
        // rows.
        if (row >= size.y)
            break;
        // Cells lie row after row: with a width of 5, row 2 starts at cell 10.
        std::uint8_t* cells = layer.Tiles.get() + static_cast<std::size_t>(row) * static_cast<std::size_t>(size.x);
        if (!ReadTileRow(element.child_value(), size.x, cells)) {
            LogSkipped(Path, areaName, layer.Name,
                       "row " + std::to_string(row) + " does not hold " + std::to_string(size.x) +
                           " numbers; the rest of it and the rows after it stay empty");
            break;
        }
        ++row;
    }
}

// Builds one layer from its element: name, depth and properties first, then tiles, then the
// entities, sorted by element name into the layer's lists. Proxy ids go to the patch instead. An
// exception from a required field drops the whole layer, so no half-filled record survives.
std::shared_ptr<Patchset::Layer> Patchset::ReadLayer(const pugi::xml_node& element, const std::string& areaName,
                                                     Patch& patch)
{
    auto layer = std::make_shared<Layer>();
    ReadField(element, "Name", nullptr, layer->Name);
    ReadField(element, "Depth", nullptr, layer->Depth);
    const pugi::xml_node properties = element.child("Properties");
    // An empty Portal text is treated like a missing one and leaves the layer's initial portal.
    if (const char* portal = PropertyValue(properties, "Portal"); portal != nullptr && *portal != 0)
        layer->Portal = ParsePortalString(portal);
    if (const char* deck = PropertyValue(properties, "Deck"))
        layer->Deck = deck;
    // Has to precede the origin below, because ReadTiles is what fills in TileOffset. Layers of
    // another kind keep the initial offset.
    if (std::strcmp(element.name(), "TileLayer") == 0)
        ReadTiles(element, areaName, *layer);

    // The negated tile offset in world units: an offset of (3, -2) moves every position by -3 tile
    // widths and +2 tile heights.
    const fpVector2 origin(static_cast<float>(-layer->TileOffset.x) * kTileWidthUnits,
                           static_cast<float>(-layer->TileOffset.y) * kTileHeightUnits);
    // Decals take no id from the file. They are numbered 0, -1, -2 and so on within the layer, so
    // another layer's decals repeat the same ids.
    std::int32_t decalId = 0;
    for (pugi::xml_node child : element.child("Entities").children()) {
        const char* kind = child.name();
        if (std::strcmp(kind, "CustomEntity") == 0) {
            // Id and definition are read before a record is added, because a player proxy leaves
            // only its id and must not appear among the entities.
            const std::int32_t id = RequiredId(child, "Id");
            const auto definition = RequiredField<mapped_const_string_ref>(child, "Definition", nullptr);
            if (definition == kPlayerProxy) {
                patch.PlayerProxyIds.push_back(id);
                continue;
            }
            Entity& entity = layer->Entities.emplace_back();
            entity.Name = RequiredField<std::string>(child, "Name", nullptr);
            entity.Id = id;
            entity.Position = RequiredField<fpVector2>(child, "Position", nullptr) + origin;
            ReadField(child, "Scale", nullptr, entity.Scale);
            entity.Depth = layer->Depth;
            ReadField(child, "Rotation", nullptr, entity.Rotation);
            entity.Definition = definition;
            ReadPatchProperties(child.child("Properties"), entity.Properties);
        } else if (std::strcmp(kind, "ShapeEntity") == 0) {
            Shape& shape = layer->Shapes.emplace_back();
            shape.Name = RequiredField<std::string>(child, "Name", nullptr);
            shape.Id = RequiredId(child, "Id");
            shape.Position = RequiredField<fpVector2>(child, "Position", nullptr) + origin;
            const std::string form = RequiredField<std::string>(child, "Shape", nullptr);
            // A shape of another form is kept with its name, id and position, but its Kind and
            // Size stay at their initial values.
            if (form == "Rectangle") {
                shape.Kind = 1;
                shape.Size = RequiredField<fpVector2>(child, "ShapeDataValue", nullptr);
            }
        } else if (std::strcmp(kind, "ScriptEntity") == 0) {
            ScriptEntity& script = layer->ScriptEntities.emplace_back();
            script.Id = RequiredId(child, "Id");
            script.Name = RequiredField<std::string>(child, "Name", nullptr);
            script.Definition = RequiredField<mapped_const_string_ref>(child, "Definition", nullptr);
            script.Area = RequiredField<fpRect>(child, "Area", nullptr);
            // Only the corner moves with the layer; the area's width and height are left as read.
            script.Area.x += origin.x;
            script.Area.y += origin.y;
            for (pugi::xml_node link : child.child("Connections").children("Connection")) {
                Connection& connection = script.Connections.emplace_back();
                connection.SourceContact = RequiredField<std::string>(link, "SourceContact", nullptr);
                connection.TargetContact = RequiredField<std::string>(link, "TargetContact", nullptr);
                // Still the id written in the file; ReadArea replaces it later if it belongs to a
                // player proxy.
                connection.TargetId = RequiredId(link, "TargetId");
            }
            ReadPatchProperties(child.child("Properties"), script.Properties);
        } else if (const std::optional<DecalKind> decalKind = FindWord<DecalKind>(kind)) {
            Decal& decal = layer->Decals.emplace_back();
            decal.Kind = *decalKind;
            decal.Id = decalId--;
            decal.Position = RequiredField<fpVector2>(child, "Position", nullptr) + origin;
            ReadField(child, "Scale", nullptr, decal.Scale);
            ReadField(child, "Rotation", nullptr, decal.Rotation);
            ReadField(child, "Color", nullptr, decal.Color);
            if (decal.Kind == DecalKind::Texture) {
                const fpRect origin4 = RequiredField<fpRect>(child, "Origin", nullptr);
                const fpVector2 size = RequiredField<fpVector2>(child, "Size", nullptr);
                // The Origin field holds an absolute part in x and y and a fraction of the size in
                // width and height. With (4, 0, 0.5, 1) and a size of 32 by 64, the result is (4 +
                // 16, 0 + 64) = (20, 64).
                decal.Origin = {origin4.x + size.x * origin4.width, origin4.y + size.y * origin4.height};
                const auto asset = RequiredField<std::string>(child, "AssetName", nullptr);
                decal.Asset = mapped_const_string_ref::InternString(AssetPath(asset, true));
            } else {
                const auto asset = RequiredField<std::string>(child, "RigidCharacter", nullptr);
                // Unlike a texture's, a character's path keeps its extension; only the backslashes
                // change.
                decal.Asset = mapped_const_string_ref::InternString(AssetPath(asset, false));
                // Assigned before the field is read, so that a decal without an Animation element
                // plays the default.
                decal.Animation = mapped_const_string_ref::Intern(kDefaultAnimation);
                ReadField(child, "Animation", nullptr, decal.Animation);
                ReadField(child, "TimeScale", nullptr, decal.TimeScale);
            }
        } else {
            // An unknown element costs only itself: it is logged and the rest of the layer still
            // loads.
            LogSkipped(Path, areaName, layer->Name, "'" + std::string(kind) + "' is no kind of entity; skipped");
        }
    }
    return layer;
}

// Tile 0 is the answer outside the map and also for a layer without a tile array, such as one made
// by SavedPart or read into a fresh Layer from an archive.
std::uint8_t Patchset::Layer::GetTile(std::int32_t x, std::int32_t y) const
{
    if (!Tiles || x < 0 || y < 0 || x >= MapSize.x || y >= MapSize.y)
        return 0;
    return Tiles[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(MapSize.x)];
}

// Decal::Read takes the fields in exactly this order, with no names or tags between them, so the
// two must change together.
void Patchset::Decal::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteByte(static_cast<std::uint8_t>(ToNumber(Kind)));
    archive.WriteRaw4(Id);
    archive.WriteCString(Asset.c_str());
    archive.WriteRaw8(Position);
    archive.WriteRaw8(Scale);
    archive.WriteRaw8(Origin);
    archive.WriteRaw4(Rotation);
    archive.WriteRaw4(Color.value);
    archive.WriteCString(Animation.c_str());
    archive.WriteRaw4(TimeScale);
}

void Patchset::Decal::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadEnumByte(Kind);
    archive.ReadRaw4(Id);
    Asset = archive.ReadInternedString();
    archive.ReadRaw8(Position);
    archive.ReadRaw8(Scale);
    archive.ReadRaw8(Origin);
    archive.ReadRaw4(Rotation);
    archive.ReadRaw4(Color.value);
    Animation = archive.ReadInternedString();
    archive.ReadRaw4(TimeScale);
    // The archive may hold a kind byte that is neither of the two decal kinds handled here, so the
    // kind is checked by itself.
    archive.Check(Kind == DecalKind::Texture || Kind == DecalKind::RigidCharacter, "Invalid decal type");
}

// Tiles, mappings, entities, shapes, scripts and Deck are left out. A field added here also
// belongs in Layer::Read and SavedPart, and a larger decal record changes kMinDecalBytes.
void Patchset::Layer::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteString(Name);
    archive.WriteString(Tileset);
    archive.WriteRaw4(Depth);
    archive.WriteRaw8(MapSize);
    archive.WriteRaw8(TileSize);
    archive.WriteRaw8(TileOffset);
    archive.WriteVarUInt(static_cast<std::uint32_t>(Decals.size()));
    for (const Decal& decal : Decals)
        decal.Write(archive);
    archive.WriteRaw8(Portal);
}

// Copies the same fields that Layer::Write stores, so writing the copy gives the same bytes as
// writing the layer. The decals are copies of their own, and later changes to this layer do not
// reach them.
std::shared_ptr<Patchset::Layer> Patchset::Layer::SavedPart() const
{
    auto part = std::make_shared<Layer>();
    part->Name = Name;
    part->Tileset = Tileset;
    part->Depth = Depth;
    part->MapSize = MapSize;
    part->TileSize = TileSize;
    part->TileOffset = TileOffset;
    part->Decals = Decals;
    part->Portal = Portal;
    return part;
}

// Replaces the saved fields and leaves the others as they were; a layer that already had tiles
// would keep them beside the new MapSize.
void Patchset::Layer::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    Name = archive.ReadString();
    Tileset = archive.ReadString();
    archive.ReadRaw4(Depth);
    archive.ReadRaw8(MapSize);
    archive.ReadRaw8(TileSize);
    archive.ReadRaw8(TileOffset);
    const std::uint32_t count = archive.ReadVarUInt();
    // The count is checked before assign allocates for it. The least record is 44 bytes: version
    // 1, kind 1, id 4, empty asset 1, position, scale and origin 8 each, rotation 4, colour 4,
    // empty animation 1, time scale 4.
    archive.CheckCount(count, kMinDecalBytes);
    Decals.assign(count, Decal{});
    for (Decal& decal : Decals)
        decal.Read(archive);
    archive.ReadRaw8(Portal);
}

} // namespace qrn
