#include "Tools/SpriteSet/Lib/SpriteSetSource.h"

#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace qrn::SpriteTool {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& source, pugi::xml_node node, const std::string& what)
{
    throw std::runtime_error(source + ": <" + node.name() + " Name=\"" + node.attribute("Name").value() +
                             "\">: " + what);
}

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const void* data, size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const fs::path& path, const std::string& text)
{
    WriteBytes(path, text.data(), text.size());
}

Picture ReadPicture(pugi::xml_node node, const std::string& source, const fs::path& baseDir)
{
    Picture picture;
    picture.name = node.attribute("Name").value();
    if (picture.name.empty())
        Fail(source, node, "a picture needs a Name");
    if (const pugi::xml_attribute solid = node.attribute("Solid")) {
        const char* cursor = solid.value();
        int32_t values[6] = {};
        for (int32_t& value : values) {
            while (IsParseSpace(*cursor))
                ++cursor;
            value = static_cast<int32_t>(ParseDouble(cursor));
        }
        if (values[0] <= 0 || values[1] <= 0 || values[0] > 4096 || values[1] > 4096)
            Fail(source, node, "Solid needs a width and a height from 1 to 4096");
        picture.width = static_cast<uint32_t>(values[0]);
        picture.height = static_cast<uint32_t>(values[1]);
        picture.rgba.resize(size_t(picture.width) * picture.height * 4);
        for (size_t i = 0; i < picture.rgba.size(); i += 4)
            for (size_t c = 0; c < 4; ++c)
                picture.rgba[i + c] = static_cast<uint8_t>(values[2 + c]);
        return picture;
    }
    const std::string file = node.attribute("File").value();
    if (file.empty())
        Fail(source, node, "a picture needs File or Solid");
    const std::vector<uint8_t> bytes = ReadBytes(baseDir / file);
    SharedBytes pixels;
    PngImageInfo info;
    if (!DecodePngImage(bytes.data(), bytes.size(), pixels, info))
        Fail(source, node, file + " is not a PNG");
    picture.width = static_cast<uint32_t>(info.rowWidth);
    picture.height = static_cast<uint32_t>(info.rowCount);
    const size_t count = size_t(picture.width) * picture.height;
    picture.rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels.get() + i * info.channels;
        const bool grey = info.channels < 3;
        picture.rgba[i * 4 + 0] = p[0];
        picture.rgba[i * 4 + 1] = grey ? p[0] : p[1];
        picture.rgba[i * 4 + 2] = grey ? p[0] : p[2];
        picture.rgba[i * 4 + 3] = info.channels == 4 ? p[3] : info.channels == 2 ? p[1] : 255;
    }
    return picture;
}

// Two numbers into a pair of fields; an absent attribute leaves them.
void ReadPair(pugi::xml_node node, const char* name, float& first, float& second)
{
    if (const pugi::xml_attribute attribute = node.attribute(name)) {
        const fpVector2 pair = ParseVector2(attribute.value());
        first = pair.x;
        second = pair.y;
    }
}

// "first last"; a lone number is both.
void ReadFrames(pugi::xml_node node, uint32_t& first, uint32_t& last)
{
    const pugi::xml_attribute frames = node.attribute("Frames");
    if (!frames)
        return;
    const iVector2 range = ParseIVector2(frames.value());
    first = static_cast<uint32_t>(range.x);
    const char* text = frames.value();
    last =
        std::string_view(text).find_first_of(" ,") == std::string_view::npos ? first : static_cast<uint32_t>(range.y);
}

SpriteKeyframe ReadKeyframe(pugi::xml_node node, const std::string& source)
{
    SpriteKeyframe keyframe;
    uint32_t first = 0;
    uint32_t last = 0;
    ReadFrames(node, first, last);
    if (first > 0xFFFF || last > 0xFFFF)
        Fail(source, node, "keyframe frames above 65535");
    keyframe.firstFrame = static_cast<uint16_t>(first);
    keyframe.lastFrame = static_cast<uint16_t>(last);
    ReadPair(node, "Position", keyframe.x, keyframe.y);
    ReadPair(node, "Scale", keyframe.scaleX, keyframe.scaleY);
    keyframe.rotation = node.attribute("Rotation").as_float(0.0f);
    if (const pugi::xml_attribute a = node.attribute("Color")) {
        const std::array<int32_t, 4> c = ParseInt4(a.value());
        keyframe.red = static_cast<uint16_t>(c[0]);
        keyframe.green = static_cast<uint16_t>(c[1]);
        keyframe.blue = static_cast<uint16_t>(c[2]);
        keyframe.alpha = static_cast<uint16_t>(c[3]);
    }
    return keyframe;
}

void ReadElement(pugi::xml_node node, SpriteSet& set, const std::string& source)
{
    SpriteElement element;
    element.instanceName = node.attribute("Instance").value();
    element.symbolName = node.attribute("Symbol").value();
    element.userValue = node.attribute("UserValue").as_float(0.0f);
    ReadPair(node, "Position", element.position[0], element.position[1]);
    element.rotation = node.attribute("Rotation").as_float(0.0f);
    ReadPair(node, "Scale", element.scale[0], element.scale[1]);
    ReadFrames(node, element.firstFrame, element.lastFrame);
    if (const pugi::xml_attribute a = node.attribute("Color")) {
        const Color4 c = ParseFloat4(a.value());
        element.color[0] = c.r;
        element.color[1] = c.g;
        element.color[2] = c.b;
        element.color[3] = c.a;
    }
    element.flag = node.attribute("Flag").as_bool(true);
    element.keyframes.first = static_cast<uint32_t>(set.keyframes.size());
    for (pugi::xml_node keyframe : node.children("Keyframe")) {
        if (element.keyframes.count == 0xFFFF)
            Fail(source, node, "more than 65535 keyframes");
        set.keyframes.push_back(ReadKeyframe(keyframe, source));
        ++element.keyframes.count;
    }
    set.elements.push_back(std::move(element));
}

void ReadDefinition(pugi::xml_node node, SpriteSet& set, const std::string& source)
{
    SpriteDefinition& definition = set.definitions.emplace_back();
    definition.id = node.attribute("Id").as_uint(static_cast<uint32_t>(set.definitions.size()));
    definition.name = node.attribute("Name").value();
    definition.textureName = node.attribute("Texture").value();
    definition.frameCount = node.attribute("FrameCount").as_uint(1);
    ReadPair(node, "ImageOffset", definition.imageOffset[0], definition.imageOffset[1]);
    definition.elements.first = static_cast<uint32_t>(set.elements.size());
    for (pugi::xml_node child : node.children()) {
        const std::string_view kind = child.name();
        if (kind == "Element") {
            if (definition.elements.count == 0xFFFF)
                Fail(source, node, "more than 65535 elements");
            ReadElement(child, set, source);
            ++definition.elements.count;
        } else if (kind == "Label") {
            definition.labelRecords.emplace_back(child.attribute("Frame").as_uint(0), child.attribute("Name").value());
        } else if (kind == "Shape" || kind == "Layout") {
            SpriteShape& shape = definition.shapes.emplace_back();
            if (kind == "Layout") {
                // The shorthand: the bounds rectangle, present in every frame.
                const fpRect r = ParseRect(child.attribute("Bounds").value());
                shape.name = "bounds";
                shape.kind = kSpriteBoundsShapeKind;
                shape.points = {r.x, r.y, r.x + r.width, r.y, r.x + r.width, r.y + r.height, r.x, r.y + r.height};
                SpriteKeyframe& all = shape.keyframes.emplace_back();
                all.lastFrame =
                    static_cast<uint16_t>(std::min<uint32_t>(std::max(definition.frameCount, 1u) - 1, 0xFFFF));
                continue;
            }
            shape.name = child.attribute("Name").value();
            shape.kind = child.attribute("Kind").as_int(0);
            if (shape.kind < 0 || shape.kind > 255)
                Fail(source, child, "Kind must be 0 to 255");
            const char* cursor = child.attribute("Points").value();
            while (true) {
                while (IsParseSpace(*cursor) || *cursor == ',')
                    ++cursor;
                if (*cursor == 0)
                    break;
                const char* before = cursor;
                shape.points.push_back(static_cast<float>(ParseDouble(cursor)));
                if (cursor == before)
                    Fail(source, child, "Points holds something that is not a number");
            }
            for (pugi::xml_node keyframe : child.children("Keyframe"))
                shape.keyframes.push_back(ReadKeyframe(keyframe, source));
        }
    }
}

} // namespace

SpriteSetSource ReadSpriteSetSource(const std::string& xml, const std::string& sourceName, const fs::path& baseDir)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed)
        throw std::runtime_error(sourceName + ": " + parsed.description());
    const pugi::xml_node root = document.document_element();
    SpriteSetSource source;
    source.set.framesPerSecond = root.attribute("FramesPerSecond").as_uint(30);
    for (pugi::xml_node child : root.children()) {
        const std::string_view kind = child.name();
        if (kind == "Picture")
            source.pictures.push_back(ReadPicture(child, sourceName, baseDir));
        else if (kind == "Definition")
            ReadDefinition(child, source.set, sourceName);
    }
    for (SpriteDefinition& definition : source.set.definitions)
        BuildSpriteLabelRanges(definition);
    return source;
}

void WriteSpriteSetFolder(const SpriteSetSource& source, const fs::path& folder, const std::string& setName)
{
    const std::vector<uint8_t> data = WriteSpriteSetData(source.set, setName);
    const PackedAtlas atlas = PackAtlas(source.pictures);
    const std::vector<uint8_t> png = EncodePngImage(atlas.rgba.data(), atlas.width, atlas.height, {});
    if (png.empty())
        throw std::runtime_error(setName + ": the atlas image could not be encoded");
    std::string description;
    for (const std::string& line : atlas.lines)
        description += line + "\n";
    WriteBytes(folder / "spriteset.dat", data.data(), data.size());
    WriteBytes(folder / "atlas0.png", png.data(), png.size());
    WriteText(folder / "atlas0.txt", description);
    WriteText(folder / "atlas.lst", "atlases:\natlas0.png\n");
}

void WriteGlobalAtlases(const std::string& xml, const std::string& sourceName, const fs::path& baseDir,
                        const fs::path& bundleDir)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed)
        throw std::runtime_error(sourceName + ": " + parsed.description());
    std::string map;
    for (pugi::xml_node node : document.document_element().children("Atlas")) {
        const std::string name = node.attribute("Name").value();
        if (name.empty() || name.find_first_of("/\\") != std::string::npos)
            Fail(sourceName, node, "an atlas needs a Name without folders");
        std::vector<Picture> pictures;
        for (pugi::xml_node picture : node.children("Picture"))
            pictures.push_back(ReadPicture(picture, sourceName, baseDir));
        const PackedAtlas atlas = PackAtlas(pictures);
        const std::vector<uint8_t> png = EncodePngImage(atlas.rgba.data(), atlas.width, atlas.height, {});
        std::string description;
        map += ":" + name + "\n";
        for (const std::string& line : atlas.lines) {
            description += line + "\n";
            map += line + "\n";
        }
        WriteBytes(bundleDir / "Atlases" / (name + ".png"), png.data(), png.size());
        WriteText(bundleDir / "Atlases" / (name + ".txt"), description);
    }
    WriteText(bundleDir / "Atlases" / "atlases.map", map);
}

} // namespace qrn::SpriteTool
