/*
 * Turns the XML text into an IrcDescription that refers to things by index, not name. Parse walks
 * the root's children one kind at a time, so that each name is in its map before something refers
 * to it; kinds may therefore be mixed freely in the XML, but a bone must come after its parent.
 * ReadAnimation then expands the sparse keys into one transform per bone and frame. Errors found
 * on the way leave as a DescriptionError, so a caller gets a whole description or none.
 */
#include "Tools/IrcBuild/Lib/IrcDescriptionXml.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <sstream>

#include <pugixml.hpp>

namespace qrn::IrcBuild {

namespace {

// Where a bone stands: the six numbers a description gives.
struct Pose
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float degrees = 0.0f;
    float sx = 1.0f;
    float sy = 1.0f;

    // Built last, after any mixing between keys: interpolation works on the six numbers, not on
    // matrix cells.
    fpMatrix43 Transform() const { return MakeIrcTransform(x, y, z, degrees, sx, sy); }
};

// The pose is already complete: attributes the key leaves out were filled in from the bone's rest
// pose when it was read.
struct Key
{
    std::uint32_t frame = 0;
    Pose pose;
};

// Good for one document: Parse fills the maps and rest_ and nothing clears them again.
class Parser
{
public:
    explicit Parser(std::string sourceName) : source_(std::move(sourceName)) {}

    IrcDescription Parse(const pugi::xml_node root);

private:
    // An element without a name attribute prints an empty one, as in "<Key >: missing "bone"".
    [[noreturn]] void Fail(pugi::xml_node node, const std::string& what) const
    {
        throw DescriptionError(source_ + ": <" + node.name() + " " + node.attribute("name").value() + ">: " + what);
    }
    // Only a missing attribute fails; one that is present but empty comes back as an empty string.
    std::string Text(pugi::xml_node node, const char* name) const
    {
        const pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute)
            Fail(node, std::string("missing \"") + name + "\"");
        return attribute.value();
    }
    float Float(pugi::xml_node node, const char* name, float fallback) const
    {
        const pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute)
            return fallback;
        const char* text = attribute.value();
        char* end = nullptr;
        const float value = std::strtof(text, &end);
        // strtof stops at the first character it cannot use, so "5px" leaves end on the 'p'. An
        // empty text leaves end on the terminator and needs the first test.
        if (*text == '\0' || *end != '\0')
            Fail(node, std::string("\"") + name + "\" is not a number");
        return value;
    }
    // from_chars takes no leading blank or sign here, so " 5", "+5" and "-5" are all refused. The
    // limit is what lets callers narrow the result to 8 bits without loss.
    std::uint32_t Unsigned(pugi::xml_node node, const char* name, std::uint32_t limit) const
    {
        const std::string text = Text(node, name);
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value > limit)
            Fail(node, std::string("\"") + name + "\" must be a whole number up to " + std::to_string(limit));
        return value;
    }
    // Attributes left out come from base: Pose{} (no offset, scale 1) for bones, quads and
    // empties, the bone's rest pose for keys.
    Pose ReadPose(pugi::xml_node node, const Pose& base) const
    {
        return {Float(node, "x", base.x),   Float(node, "y", base.y),
                Float(node, "z", base.z),   Float(node, "degrees", base.degrees),
                Float(node, "sx", base.sx), Float(node, "sy", base.sy)};
    }
    // Finds only names entered so far, which makes the reading order in Parse matter.
    std::uint32_t Lookup(const std::map<std::string, std::uint32_t>& names, pugi::xml_node node,
                         const char* attribute) const
    {
        const std::string name = Text(node, attribute);
        const auto it = names.find(name);
        if (it == names.end())
            Fail(node, std::string("\"") + attribute + "\" names nothing known: " + name);
        return it->second;
    }

    void ReadFormat(pugi::xml_node node, IrcDescription::Format& format) const;
    IrcDescription::Animation ReadAnimation(pugi::xml_node node) const;

    std::string source_;
    std::map<std::string, std::uint32_t> textures_;
    std::map<std::string, std::uint32_t> bones_;
    // Quads, then empties: their hidden bits.
    std::map<std::string, std::uint32_t> hideable_;
    // Indexed like the description's bones; supplies both the gaps in keys and the pose of a bone
    // without keys.
    std::vector<Pose> rest_;
    // Also the hidden bit of the first empty.
    std::size_t quadCount_ = 0;
    std::size_t hiddenBits_ = 0;
};

// Textures and bones come before quads, empties and shapes, which look them up; animations follow
// once the rest poses and hidden bits are complete.
IrcDescription Parser::Parse(const pugi::xml_node root)
{
    if (std::string_view(root.name()) != "Character")
        throw DescriptionError(source_ + ": the root element must be <Character>");
    IrcDescription d;
    d.frameRate = static_cast<std::uint8_t>(Unsigned(root, "frameRate", 255));
    for (pugi::xml_node node : root.children("Texture")) {
        // size() is taken before the push, so it is the new entry's index. With a repeated name
        // both textures stay in the list and lookups find the later one.
        textures_[Text(node, "name")] = static_cast<std::uint32_t>(d.textures.size());
        d.textures.push_back(Text(node, "name"));
    }
    for (pugi::xml_node node : root.children("Bone")) {
        IrcDescription::Bone& bone = d.bones.emplace_back();
        bone.name = Text(node, "name");
        // Looked up before this bone's own name is entered, so a parent's index is lower than its
        // child's, and a "parent" on the first bone fails.
        if (node.attribute("parent"))
            bone.parent = Lookup(bones_, node, "parent");
        else if (d.bones.size() > 1)
            Fail(node, "every bone but the first needs a \"parent\"");
        bones_[bone.name] = static_cast<std::uint32_t>(d.bones.size() - 1);
        // One push per bone keeps rest_ in step with d.bones.
        rest_.push_back(ReadPose(node, Pose{}));
    }
    for (pugi::xml_node node : root.children("Quad")) {
        IrcDescription::Quad& quad = d.quads.emplace_back();
        quad.name = Text(node, "name");
        quad.bone = Lookup(bones_, node, "bone");
        quad.texture = Lookup(textures_, node, "texture");
        quad.transform = ReadPose(node, Pose{}).Transform();
        hideable_[quad.name] = static_cast<std::uint32_t>(d.quads.size() - 1);
    }
    quadCount_ = d.quads.size();
    for (pugi::xml_node node : root.children("Empty")) {
        IrcDescription::Empty& empty = d.empties.emplace_back();
        empty.name = Text(node, "name");
        empty.bone = Lookup(bones_, node, "bone");
        empty.transform = ReadPose(node, Pose{}).Transform();
        for (pugi::xml_node property : node.children("Property"))
            empty.properties.emplace_back(Text(property, "key"), Text(property, "value"));
        // Empties are numbered on after the quads: with 3 quads, the second empty gets bit 3 + 2 -
        // 1 = 4. try_emplace leaves an existing entry alone, so a name shared with a quad keeps
        // meaning the quad.
        hideable_.try_emplace(empty.name, static_cast<std::uint32_t>(quadCount_ + d.empties.size() - 1));
    }
    // Has to be set before the animations are read, as it sizes each frame's hidden list.
    hiddenBits_ = d.quads.size() + d.empties.size();
    for (pugi::xml_node node : root.children("Shape")) {
        IrcDescription::Shape& shape = d.shapes.emplace_back();
        shape.name = Text(node, "name");
        shape.bone = Lookup(bones_, node, "bone");
        for (pugi::xml_node point : node.children("Point"))
            shape.points.push_back({Float(point, "x", 0.0f), Float(point, "y", 0.0f), Float(point, "z", 0.0f)});
    }
    for (pugi::xml_node node : root.children("Animation"))
        d.animations.push_back(ReadAnimation(node));
    if (pugi::xml_node format = root.child("Format"))
        ReadFormat(format, d.format);
    return d;
}

// Sorts the keys per bone, samples every bone at every frame, then lays the Hide ranges and
// markers over the finished frames.
IrcDescription::Animation Parser::ReadAnimation(pugi::xml_node node) const
{
    IrcDescription::Animation animation;
    animation.name = Text(node, "name");
    const std::uint32_t frameCount = Unsigned(node, "frames", 0xFFFF);
    std::vector<std::vector<Key>> keys(rest_.size());
    for (pugi::xml_node key : node.children("Key")) {
        const std::uint32_t bone = Lookup(bones_, key, "bone");
        // The key's frame is not held to the animation's length: a key past the end still steers
        // the frames that run towards it.
        keys[bone].push_back({Unsigned(key, "frame", 0xFFFF), ReadPose(key, rest_[bone])});
    }
    // Keys may be written in any order. Two on the same frame keep their document order: that
    // frame shows the first, and the frames after it start from the second.
    for (std::vector<Key>& list : keys)
        std::stable_sort(list.begin(), list.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });

    animation.frames.resize(frameCount);
    for (std::uint32_t f = 0; f < frameCount; ++f) {
        IrcDescription::Frame& frame = animation.frames[f];
        frame.hidden.assign(hiddenBits_, false);
        for (std::size_t b = 0; b < rest_.size(); ++b) {
            const std::vector<Key>& list = keys[b];
            Pose pose = rest_[b];
            if (!list.empty()) {
                // The first key at or after f; none means the last key has passed and its pose
                // holds.
                const auto next = std::find_if(list.begin(), list.end(), [f](const Key& k) { return k.frame >= f; });
                if (next == list.end()) {
                    pose = list.back().pose;
                } else if (next == list.begin() || next->frame == f) {
                    pose = next->pose;
                } else {
                    const Key& a = *(next - 1);
                    const Key& c = *next;
                    // Here a.frame < f < c.frame, so neither subtraction wraps and the divisor is
                    // not zero. With keys at frame 0 (0 degrees) and 30 (90 degrees), frame 10
                    // gives t = 1/3 and 30 degrees. Degrees mix as plain numbers, so 0 to 350
                    // turns through 175, not the short way round.
                    const float t = static_cast<float>(f - a.frame) / static_cast<float>(c.frame - a.frame);
                    const auto mix = [t](float p, float q) { return p + (q - p) * t; };
                    pose = {mix(a.pose.x, c.pose.x),   mix(a.pose.y, c.pose.y),
                            mix(a.pose.z, c.pose.z),   mix(a.pose.degrees, c.pose.degrees),
                            mix(a.pose.sx, c.pose.sx), mix(a.pose.sy, c.pose.sy)};
                }
            }
            frame.bones.push_back(pose.Transform());
        }
    }
    for (pugi::xml_node hide : node.children("Hide")) {
        const std::uint32_t bit = Lookup(hideable_, hide, "name");
        const std::uint32_t from = Unsigned(hide, "from", 0xFFFF);
        const std::uint32_t to = Unsigned(hide, "to", 0xFFFF);
        // Both ends are included: 10 to 20 hides 11 frames. A range past the end is cut short, and
        // one with from above to hides nothing.
        for (std::uint32_t f = from; f <= to && f < frameCount; ++f)
            animation.frames[f].hidden[bit] = true;
    }
    for (pugi::xml_node marker : node.children("Marker")) {
        const std::uint32_t f = Unsigned(marker, "frame", 0xFFFF);
        // Stricter than Hide: a marker outside the animation is an error. A second marker on the
        // same frame replaces the first.
        if (f >= frameCount)
            Fail(marker, "\"frame\" is past the animation's end");
        animation.frames[f].marker = Text(marker, "name");
    }
    return animation;
}

// Versions left out keep the values format came with; missing lists read as empty text and add
// nothing.
void Parser::ReadFormat(pugi::xml_node node, IrcDescription::Format& format) const
{
    if (node.attribute("qua"))
        format.quaVersion = static_cast<std::uint8_t>(Unsigned(node, "qua", 255));
    if (node.attribute("act"))
        format.actVersion = static_cast<std::uint8_t>(Unsigned(node, "act", 255));
    std::istringstream order(node.attribute("order").value());
    for (std::string tag; order >> tag;)
        format.order.push_back(tag);
    std::istringstream split(node.attribute("shapeChunks").value());
    for (std::string count; split >> count;) {
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
        if (error != std::errc() || end != count.data() + count.size())
            Fail(node, "\"shapeChunks\" must list whole numbers");
        format.shapeChunks.push_back(value);
    }
    for (pugi::xml_node chunk : node.children("Chunk")) {
        IrcDescription::ExtraChunk& extra = format.extra.emplace_back();
        extra.tag = Text(chunk, "tag");
        extra.version = static_cast<std::uint8_t>(Unsigned(chunk, "version", 255));
        std::istringstream bytes(chunk.attribute("bytes").value());
        for (std::string hex; bytes >> hex;) {
            std::uint32_t value = 0;
            // Base 16 without a prefix: "ff" gives 255, "0x1f" stops at the 'x' and fails, and
            // "100" is 256 and too large.
            const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
            if (error != std::errc() || end != hex.data() + hex.size() || value > 0xFF)
                Fail(chunk, "\"bytes\" must list hexadecimal bytes");
            extra.payload.push_back(static_cast<std::uint8_t>(value));
        }
    }
}

} // namespace

IrcDescription ParseDescription(const std::string& xmlText, const std::string& sourceName)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_string(xmlText.c_str());
    if (!parsed)
        throw DescriptionError(sourceName + ": " + parsed.description());
    // document_element() passes over a declaration or comments ahead of the root.
    return Parser(sourceName).Parse(document.document_element());
}

} // namespace qrn::IrcBuild
