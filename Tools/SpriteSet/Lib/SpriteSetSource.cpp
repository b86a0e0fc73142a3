/*
 * Turns an XML description of pictures and sprite definitions into a SpriteSetSource, and writes
 * that out as a folder of set data, atlas images and text lists. Each definition reads its labels
 * first, then its elements, tracks and shapes, with FrameNames turning label names into frame
 * numbers. Elements and keyframes end up in flat arrays of the set, which definitions and elements
 * address by first index and count. Bad input ends in a std::runtime_error, raised through Fail
 * where a node can be named. WriteGlobalAtlases is a separate path: it packs named atlases and one
 * shared map, without sprite definitions.
 */
#include "Tools/SpriteSet/Lib/SpriteSetSource.h"

#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Graphics/ButtonStateNames.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

namespace qrn::SpriteTool {

namespace {

namespace fs = std::filesystem;

// "<source>: <Tag Name="x">: what", naming the node by the first of Name, Instance and
// Symbol it has.
[[noreturn]] void Fail(const std::string& source, pugi::xml_node node, const std::string& what)
{
    std::string tag = std::string("<") + node.name();
    for (const char* key : {"Name", "Instance", "Symbol"})
        if (const char* value = node.attribute(key).value(); *value != 0) {
            tag += std::string(" ") + key + "=\"" + value + "\"";
            break;
        }
    throw std::runtime_error(source + ": " + tag + ">: " + what);
}

// The stream-buffer iterators take raw characters, so bytes that look like spaces or line ends are
// kept; formatted extraction would skip them.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, since an output stream cannot, and replaces an old file of the
// same name.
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

// Yields RGBA rows without gaps, four bytes a pixel, whichever source the node names; PackAtlases
// checks for exactly width * height * 4 bytes. Solid is looked at first, so a node with both Solid
// and File does not open the file. File is taken relative to baseDir.
Picture ReadPicture(pugi::xml_node node, const std::string& source, const fs::path& baseDir)
{
    Picture picture;
    picture.name = node.attribute("Name").value();
    if (picture.name.empty())
        Fail(source, node, "a picture needs a Name");
    if (const pugi::xml_attribute solid = node.attribute("Solid")) {
        const char* cursor = solid.value();
        // In order: width, height, then the four bytes of a pixel. "8 4 255 0 0 255" gives 32
        // pixels of 255 0 0 255, 128 bytes in all.
        int32_t values[6] = {};
        for (int32_t& value : values) {
            while (IsParseSpace(*cursor))
                ++cursor;
            value = static_cast<int32_t>(ParseDouble(cursor));
        }
        // Tested while still signed, so a negative size cannot turn into a huge unsigned one.
        // PackAtlases has a tighter width limit of its own and may still refuse the picture.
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
        // One or two channels mean grey, and that value goes into red, green and blue. Alpha is
        // the last channel of a two- or four-channel image and 255 otherwise: a two-channel pixel
        // 90 128 becomes 90 90 90 128.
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

// The frame ranges of one definition: numbers, or the names of its labels.
class FrameNames
{
public:
    // Keeps references only, so the definition and the source name must outlive this object, and
    // the definition must not move in memory meanwhile. Labels and frame count are read at each
    // call, not copied here.
    FrameNames(const SpriteDefinition& definition, const std::string& source) : definition_(definition), source_(source)
    {}

    // "first last", where either may be a label (its start, its end); a lone number is
    // both, a lone label its whole range. Without a Frames attribute: the fallback.
    std::pair<uint32_t, uint32_t> Read(pugi::xml_node node, std::pair<uint32_t, uint32_t> fallback) const
    {
        const pugi::xml_attribute frames = node.attribute("Frames");
        if (!frames)
            return fallback;
        std::vector<std::string> words;
        std::string word;
        // The loop handles the closing zero like a separator, so the last word is stored before
        // the break. Repeated separators find word empty and add nothing: "idle,  hover" gives two
        // words.
        for (const char* c = frames.value();; ++c) {
            if (*c == 0 || IsParseSpace(*c) || *c == ',') {
                if (!word.empty())
                    words.push_back(std::move(word));
                // A moved-from string has an unspecified value, so it must be emptied before it
                // collects the next word.
                word.clear();
                if (*c == 0)
                    break;
            } else {
                word += *c;
            }
        }
        if (words.empty() || words.size() > 2)
            Fail(source_, node, "Frames needs one or two frames or labels");
        // With a single word, front and back are the same one, which gives a lone label its whole
        // range. If idle covers 0 to 9 and hover 10 to 19, "idle" gives 0 to 9, "idle hover" 0 to
        // 19 and "5 hover" 5 to 19.
        const std::pair<uint32_t, uint32_t> first = Range(node, words.front());
        const std::pair<uint32_t, uint32_t> last = Range(node, words.back());
        // Callers count frames as last - first + 1 in unsigned arithmetic, which would wrap if the
        // range ran backwards.
        if (first.first > last.second)
            Fail(source_, node, "Frames \"" + std::string(frames.value()) + "\" runs backwards");
        return {first.first, last.second};
    }

    // The whole timeline of the definition.
    std::pair<uint32_t, uint32_t> All() const { return {0, std::max(definition_.frameCount, 1u) - 1}; }

private:
    // A word starting with a digit is taken as a number and not looked up, so a label named "2nd"
    // cannot be reached from Frames.
    std::pair<uint32_t, uint32_t> Range(pugi::xml_node node, const std::string& word) const
    {
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            const char* cursor = word.c_str();
            const double value = ParseDouble(cursor);
            // The number must use up the whole word. The upper limit is tested before the cast,
            // because converting a double that does not fit uint32_t is undefined. A fraction is
            // cut off by the cast.
            if (*cursor != 0 || value > 0xFFFFFFFFu)
                Fail(source_, node, "Frames holds \"" + word + "\", neither a frame nor a label");
            return {static_cast<uint32_t>(value), static_cast<uint32_t>(value)};
        }
        const auto found = definition_.labelRanges.find(word);
        // A label with a negative start is refused like an unknown one; the unsigned cast below
        // would make a huge frame number of it.
        if (found == definition_.labelRanges.end() || found->second.start < 0)
            Fail(source_, node, "Frames names \"" + word + "\", which is no label of '" + definition_.name + "'");
        return {static_cast<uint32_t>(found->second.start), static_cast<uint32_t>(found->second.end)};
    }

    const SpriteDefinition& definition_;
    const std::string& source_;
};

// The range is tested before the values are narrowed, so -1 or 256 is reported with the original
// text instead of wrapping into another colour.
std::array<uint16_t, 4> ReadColorBytes(pugi::xml_node node, const char* text, const std::string& source)
{
    const std::array<int32_t, 4> c = ParseInt4(text);
    std::array<uint16_t, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
        if (c[i] < 0 || c[i] > 255)
            Fail(source, node, "colour \"" + std::string(text) + "\" needs four values from 0 to 255");
        out[i] = static_cast<uint16_t>(c[i]);
    }
    return out;
}

void SetKeyframeColor(SpriteKeyframe& keyframe, const std::array<uint16_t, 4>& c)
{
    keyframe.red = c[0];
    keyframe.green = c[1];
    keyframe.blue = c[2];
    keyframe.alpha = c[3];
}

// Without Frames the keyframe covers frame 0 alone. Position, Scale and Color keep the defaults of
// SpriteKeyframe where the attribute is absent.
SpriteKeyframe ReadKeyframe(pugi::xml_node node, const FrameNames& frames, const std::string& source)
{
    SpriteKeyframe keyframe;
    const auto [first, last] = frames.Read(node, {0, 0});
    // The casts below keep 16 bits; without this test frame 65536 would silently become frame 0.
    if (first > 0xFFFF || last > 0xFFFF)
        Fail(source, node, "keyframe frames above 65535");
    keyframe.firstFrame = static_cast<uint16_t>(first);
    keyframe.lastFrame = static_cast<uint16_t>(last);
    ReadPair(node, "Position", keyframe.x, keyframe.y);
    ReadPair(node, "Scale", keyframe.scaleX, keyframe.scaleY);
    keyframe.rotation = node.attribute("Rotation").as_float(0.0f);
    if (const pugi::xml_attribute a = node.attribute("Color"))
        SetKeyframeColor(keyframe, ReadColorBytes(node, a.value(), source));
    return keyframe;
}

// A colour per frame over a range, multiplied into the keyframes of the frames it covers:
// <ColorTrack Frames="a b" From="r g b a" To="r g b a"/> blends linearly,
// <ColorTrack Frames="a b" Colors="r g b a; ..."/> lists one colour per frame,
// <AlphaTrack Frames="a b" From="255" To="0"/> blends the alpha alone.
struct ColorTrack
{
    // colors[i] belongs to frame first + i, so the length of colors also sets where the track
    // ends.
    uint32_t first = 0;
    std::vector<std::array<uint16_t, 4>> colors;
};

// Without Frames a track covers the range of what holds it.
ColorTrack ReadTrack(pugi::xml_node node, const FrameNames& frames, std::pair<uint32_t, uint32_t> holder,
                     const std::string& source)
{
    ColorTrack track;
    const auto [first, last] = frames.Read(node, holder);
    if (last > 0xFFFF)
        Fail(source, node, "track frames above 65535");
    track.first = first;
    // Both ends belong to the range: frames 10 to 14 need 5 colours.
    const size_t count = last - first + 1;
    const bool alpha = std::string_view(node.name()) == "AlphaTrack";
    if (const pugi::xml_attribute list = node.attribute("Colors"); list && !alpha) {
        std::string text = list.value();
        size_t begin = 0;
        // Each pass takes the text up to the next semicolon. When none is left, end is the text's
        // size, begin moves past it and the loop stops. Two semicolons therefore make three
        // pieces, and an empty text still makes one.
        while (begin <= text.size()) {
            const size_t end = std::min(text.find(';', begin), text.size());
            track.colors.push_back(ReadColorBytes(node, text.substr(begin, end - begin).c_str(), source));
            begin = end + 1;
        }
        if (track.colors.size() != count)
            Fail(source, node,
                 "Colors lists " + std::to_string(track.colors.size()) + " colours for " + std::to_string(count) +
                     " frames");
        return track;
    }
    const pugi::xml_attribute fromText = node.attribute("From");
    const pugi::xml_attribute toText = node.attribute("To");
    if (!fromText || !toText)
        Fail(source, node, alpha ? "an alpha track needs From and To" : "a colour track needs Colors, or From and To");
    // White at both ends. ApplyTracks multiplies by these values and divides by 255, so an alpha
    // track, which changes only entry 3, leaves red, green and blue as they were.
    std::array<uint16_t, 4> from{255, 255, 255, 255};
    std::array<uint16_t, 4> to = from;
    if (alpha) {
        for (const auto& [text, out] : {std::pair{fromText, &from}, std::pair{toText, &to}}) {
            const int value = ParseInt(text.value());
            if (value < 0 || value > 255)
                Fail(source, node, "alpha \"" + std::string(text.value()) + "\" needs a value from 0 to 255");
            (*out)[3] = static_cast<uint16_t>(value);
        }
    } else {
        from = ReadColorBytes(node, fromText.value(), source);
        to = ReadColorBytes(node, toText.value(), source);
    }
    for (size_t i = 0; i < count; ++i) {
        // Both ends are met exactly: alpha 255 to 0 over six frames gives 255, 204, 153, 102, 51,
        // 0. A single frame would divide by zero, so it takes the From colour.
        const double t = count > 1 ? double(i) / double(count - 1) : 0.0;
        std::array<uint16_t, 4>& c = track.colors.emplace_back();
        for (size_t k = 0; k < 4; ++k)
            c[k] = static_cast<uint16_t>(std::lround(from[k] + (double(to[k]) - double(from[k])) * t));
    }
    return track;
}

// An element's keyframes once its tracks are known: one keyframe per frame of its range,
// the authored keyframe of that frame (or the identity) times every track's colour, with
// equal neighbours joined again.
std::vector<SpriteKeyframe> ApplyTracks(const SpriteElement& element, const std::vector<SpriteKeyframe>& authored,
                                        const std::vector<const ColorTrack*>& tracks)
{
    std::vector<SpriteKeyframe> out;
    // The counter is wider than the 16-bit frame fields, so a range that reaches 65535 ends
    // instead of starting over. Frames above that get no keyframe, and authored keyframes count
    // only where they overlap the element's own range.
    for (uint32_t frame = element.firstFrame; frame <= element.lastFrame && frame <= 0xFFFF; ++frame) {
        SpriteKeyframe keyframe;
        // Where authored keyframes overlap, the first one listed wins.
        for (const SpriteKeyframe& k : authored)
            if (frame >= k.firstFrame && frame <= k.lastFrame) {
                keyframe = k;
                break;
            }
        keyframe.firstFrame = keyframe.lastFrame = static_cast<uint16_t>(frame);
        for (const ColorTrack* track : tracks) {
            // The first test protects the subtraction in the second, which would wrap for a frame
            // before the track. Frames outside a track keep their colour.
            if (frame < track->first || frame - track->first >= track->colors.size())
                continue;
            const std::array<uint16_t, 4>& c = track->colors[frame - track->first];
            // Adding 127 before the division rounds to the nearest value: 200 * 100 gives 20127 /
            // 255 = 78. Multiplying by 255 changes nothing, and several tracks on one frame take
            // effect one after the other.
            keyframe.red = static_cast<uint16_t>((keyframe.red * c[0] + 127) / 255);
            keyframe.green = static_cast<uint16_t>((keyframe.green * c[1] + 127) / 255);
            keyframe.blue = static_cast<uint16_t>((keyframe.blue * c[2] + 127) / 255);
            keyframe.alpha = static_cast<uint16_t>((keyframe.alpha * c[3] + 127) / 255);
        }
        if (!out.empty()) {
            // The new keyframe covers another frame than its neighbour, so the two could not
            // compare equal as they are. Both get the combined range first, and equality then
            // depends on the remaining fields. On a match the longer range replaces the last
            // entry, so three frames of one look become one keyframe.
            SpriteKeyframe joined = out.back();
            joined.lastFrame = keyframe.lastFrame;
            keyframe.firstFrame = joined.firstFrame;
            if (joined == keyframe) {
                out.back() = joined;
                continue;
            }
            // No match, so the keyframe gets its single frame back; firstFrame was borrowed from
            // the neighbour only for the comparison.
            keyframe.firstFrame = keyframe.lastFrame;
        }
        out.push_back(keyframe);
    }
    return out;
}

// A layout item's name: an item name, then "__" parts, each "key$value" or a bare word.
void CheckItemName(pugi::xml_node node, const std::string& name, const std::string& source)
{
    const size_t first = name.find("__");
    if (first == std::string::npos)
        return;
    const auto refuse = [&](const std::string& what) { Fail(source, node, what); };
    if (first == 0)
        refuse("the item name before \"__\" is empty");
    // Walks the parts after the first "__": "door__open__side$left" gives "open" and "side$left".
    // The exit sits after the checks, so a name that ends in "__" still has its empty last part
    // refused.
    for (size_t begin = first + 2;;) {
        const size_t end = std::min(name.find("__", begin), name.size());
        const std::string_view part = std::string_view(name).substr(begin, end - begin);
        if (part.empty())
            refuse("a \"__\" part is empty");
        if (part.front() == '$')
            refuse("the part \"" + std::string(part) + "\" has no key before \"$\"");
        if (end == name.size())
            break;
        begin = end + 2;
    }
}

// Holds an element together with what is merged into it later. Tracks beside the elements may come
// after them in the XML, so the final keyframes can be worked out only when all children of the
// definition have been read.
struct ReadElementResult
{
    SpriteElement element;
    std::vector<SpriteKeyframe> keyframes;
    std::vector<ColorTrack> tracks;
};

// The element's own frames are read before its children, because a track without Frames takes the
// element's range. Frame numbers in the children count on the definition's timeline, not from the
// element's first frame. Tracks are only collected here; ReadDefinition applies them.
ReadElementResult ReadElement(pugi::xml_node node, const FrameNames& frames, const std::string& source)
{
    ReadElementResult read;
    SpriteElement& element = read.element;
    element.instanceName = node.attribute("Instance").value();
    element.symbolName = node.attribute("Symbol").value();
    CheckItemName(node, element.instanceName, source);
    // The symbol name has to follow the naming rule only when there is no instance name.
    if (element.instanceName.empty())
        CheckItemName(node, element.symbolName, source);
    element.userValue = node.attribute("UserValue").as_float(0.0f);
    ReadPair(node, "Position", element.position[0], element.position[1]);
    element.rotation = node.attribute("Rotation").as_float(0.0f);
    ReadPair(node, "Scale", element.scale[0], element.scale[1]);
    // A child without Frames lives on the whole timeline of its parent.
    std::tie(element.firstFrame, element.lastFrame) = frames.Read(node, frames.All());
    if (const pugi::xml_attribute a = node.attribute("Color")) {
        const Color4 c = ParseFloat4(a.value());
        element.color[0] = c.r;
        element.color[1] = c.g;
        element.color[2] = c.b;
        element.color[3] = c.a;
    }
    element.flag = node.attribute("Flag").as_bool(true);
    for (pugi::xml_node child : node.children()) {
        const std::string_view kind = child.name();
        if (kind == "Keyframe")
            read.keyframes.push_back(ReadKeyframe(child, frames, source));
        else if (kind == "ColorTrack" || kind == "AlphaTrack")
            read.tracks.push_back(ReadTrack(child, frames, {element.firstFrame, element.lastFrame}, source));
    }
    return read;
}

void ReadShape(pugi::xml_node child, SpriteDefinition& definition, const FrameNames& frames, const std::string& source)
{
    SpriteShape& shape = definition.shapes.emplace_back();
    const pugi::xml_attribute color = child.attribute("Color");
    if (std::string_view(child.name()) == "Layout") {
        // The shorthand: the bounds rectangle, present in every frame.
        const fpRect r = ParseRect(child.attribute("Bounds").value());
        shape.name = "bounds";
        shape.kind = kSpriteBoundsShapeKind;
        // The four corners in order around the rectangle: x 10, y 20, width 100 and height 50 give
        // 10 20, 110 20, 110 70, 10 70.
        shape.points = {r.x, r.y, r.x + r.width, r.y, r.x + r.width, r.y + r.height, r.x, r.y + r.height};
        SpriteKeyframe& all = shape.keyframes.emplace_back();
        // Cut to 65535 rather than refused, unlike the frames of a written keyframe.
        all.lastFrame = static_cast<uint16_t>(std::min<uint32_t>(frames.All().second, 0xFFFF));
        if (color)
            SetKeyframeColor(all, ReadColorBytes(child, color.value(), source));
        return;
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
        // A cursor that has not moved means no number was read; without this test the loop would
        // stay on the same character for ever.
        if (cursor == before)
            Fail(source, child, "Points holds something that is not a number");
    }
    // The shape's Color is the default of its keyframes; a keyframe's own Color wins.
    for (pugi::xml_node keyframe : child.children("Keyframe")) {
        SpriteKeyframe& read = shape.keyframes.emplace_back(ReadKeyframe(keyframe, frames, source));
        if (color && !keyframe.attribute("Color"))
            SetKeyframeColor(read, ReadColorBytes(child, color.value(), source));
    }
}

void ReadDefinition(pugi::xml_node node, SpriteSet& set, const std::string& source)
{
    // This reference, and the one FrameNames keeps, point into set.definitions, so nothing may be
    // added to that vector before the function returns.
    SpriteDefinition& definition = set.definitions.emplace_back();
    // The size already includes this definition, so without an Id the first one gets 1, the second
    // 2 and so on.
    definition.id = node.attribute("Id").as_uint(static_cast<uint32_t>(set.definitions.size()));
    definition.name = node.attribute("Name").value();
    definition.textureName = node.attribute("Texture").value();
    definition.frameCount = node.attribute("FrameCount").as_uint(1);
    ReadPair(node, "ImageOffset", definition.imageOffset[0], definition.imageOffset[1]);
    // Labels first: the frame ranges below may name them.
    for (pugi::xml_node child : node.children()) {
        const std::string_view kind = child.name();
        if (kind == "Label") {
            definition.labelRecords.emplace_back(child.attribute("Frame").as_uint(0), child.attribute("Name").value());
        } else if (kind == "StateLabels") {
            // The button states in their fixed order, Length frames each from First.
            const uint32_t first = child.attribute("First").as_uint(0);
            const uint32_t length = child.attribute("Length").as_uint(1);
            if (length == 0)
                Fail(source, child, "Length must be 1 or more");
            // With First 10 and Length 5 the states start at frames 10, 15, 20 and so on.
            for (size_t i = 0; i < kButtonStateNames.size(); ++i)
                definition.labelRecords.emplace_back(first + uint32_t(i) * length, kButtonStateNames[i]);
            // Lengthens the timeline to take in the last state, but never shortens a larger
            // FrameCount. It has to happen before the second loop, where All() serves as the
            // default range of elements and tracks.
            definition.frameCount =
                std::max(definition.frameCount, first + uint32_t(kButtonStateNames.size()) * length);
        }
    }
    // FrameNames looks words up in the label ranges, so they must be built after the last label is
    // recorded and before the first Frames attribute is read.
    BuildSpriteLabelRanges(definition);
    const FrameNames frames(definition, source);

    std::vector<ReadElementResult> elements;
    std::vector<ColorTrack> sharedTracks;
    for (pugi::xml_node child : node.children()) {
        const std::string_view kind = child.name();
        if (kind == "Element") {
            // Tested before the element is added, so the number of elements always fits the 16-bit
            // count stored below.
            if (elements.size() == 0xFFFF)
                Fail(source, node, "more than 65535 elements");
            elements.push_back(ReadElement(child, frames, source));
        } else if (kind == "ColorTrack" || kind == "AlphaTrack") {
            sharedTracks.push_back(ReadTrack(child, frames, frames.All(), source));
        } else if (kind == "Shape" || kind == "Layout") {
            ReadShape(child, definition, frames, source);
        }
    }
    // A track beside the elements applies to every one of them.
    definition.elements.first = static_cast<uint32_t>(set.elements.size());
    // The definition's elements form one unbroken run in set.elements: with 40 there already and 3
    // read here, first is 40 and count 3. ReadElement adds nothing to the set itself, which keeps
    // the run whole.
    definition.elements.count = static_cast<uint16_t>(elements.size());
    for (ReadElementResult& read : elements) {
        // Pointers are taken only now that neither track vector grows any more; an earlier
        // push_back could have moved the tracks.
        std::vector<const ColorTrack*> tracks;
        for (const ColorTrack& track : read.tracks)
            tracks.push_back(&track);
        for (const ColorTrack& track : sharedTracks)
            tracks.push_back(&track);
        // Without tracks the authored keyframes stay as written, gaps included. With tracks they
        // are rebuilt for each frame of the element, and frames without an authored keyframe get
        // one too.
        if (!tracks.empty())
            read.keyframes = ApplyTracks(read.element, read.keyframes, tracks);
        if (read.keyframes.size() > 0xFFFF)
            Fail(source, node, "more than 65535 keyframes in '" + read.element.instanceName + "'");
        // The start index must be taken before the keyframes are appended, since it is the size of
        // the shared array at that moment.
        read.element.keyframes.first = static_cast<uint32_t>(set.keyframes.size());
        read.element.keyframes.count = static_cast<uint16_t>(read.keyframes.size());
        set.keyframes.insert(set.keyframes.end(), read.keyframes.begin(), read.keyframes.end());
        set.elements.push_back(std::move(read.element));
    }
}

} // namespace

// The name of the root element is not checked, and children other than Picture and Definition are
// passed over. Definitions keep their document order, which also numbers those without an Id.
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

// Packing and encoding come before the first write, so a picture that is too large or an image
// that cannot be encoded stops the work while the folder is still untouched.
void WriteSpriteSetFolder(const SpriteSetSource& source, const fs::path& folder, const std::string& setName)
{
    const std::vector<uint8_t> data = WriteSpriteSetData(source.set, setName);
    const std::vector<PackedAtlas> atlases = PackAtlases(source.pictures);
    std::vector<std::vector<uint8_t>> images;
    for (const PackedAtlas& atlas : atlases) {
        images.push_back(EncodePngImage(atlas.rgba.data(), atlas.width, atlas.height, {}));
        if (images.back().empty())
            throw std::runtime_error(setName + ": the atlas image could not be encoded");
    }
    WriteBytes(folder / "spriteset.dat", data.data(), data.size());
    std::string list = "atlases:\n";
    for (size_t i = 0; i < atlases.size(); ++i) {
        // Image and description share a stem counted from atlas0; atlas.lst names the images
        // alone, in the same order.
        const std::string name = "atlas" + std::to_string(i);
        std::string description;
        for (const std::string& line : atlases[i].lines)
            description += line + "\n";
        WriteBytes(folder / (name + ".png"), images[i].data(), images[i].size());
        WriteText(folder / (name + ".txt"), description);
        list += name + ".png\n";
    }
    WriteText(folder / "atlas.lst", list);
}

// Each Atlas node becomes a .png and a .txt of its own and a section of the shared map: a line
// with ":" and the atlas name, followed by the same picture lines as in the .txt.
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
        // The name becomes a file name below Atlases, so a slash or backslash in it would lead to
        // another folder.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos)
            Fail(sourceName, node, "an atlas needs a Name without folders");
        std::vector<Picture> pictures;
        for (pugi::xml_node picture : node.children("Picture"))
            pictures.push_back(ReadPicture(picture, sourceName, baseDir));
        // A node without pictures passes as well, because PackAtlases returns one atlas of 1 x 1
        // pixel for an empty list; front() below therefore has an element.
        const std::vector<PackedAtlas> packed = PackAtlases(pictures);
        // The map names one image per atlas.
        if (packed.size() != 1)
            Fail(sourceName, node,
                 "atlas '" + name + "' needs more room than one image of " + std::to_string(kMaxAtlasWidth) + " x " +
                     std::to_string(kMaxAtlasHeight) + " pixels");
        const PackedAtlas& atlas = packed.front();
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
    // Written after the loop, so an atlas that fails on the way leaves an existing map as it was.
    WriteText(bundleDir / "Atlases" / "atlases.map", map);
}

} // namespace qrn::SpriteTool
