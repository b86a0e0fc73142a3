/*
 * Turns the bytes of a sprite set file into linked records and back again. Reading fills flat
 * element and keyframe tables, into which definitions and elements hold runs; linking then
 * resolves symbol names to definition pointers. The Transfer templates fix the field order once
 * for both directions, and CheckSpriteSet guards both linking and writing. LinkSpriteSet has to
 * follow ReadSpriteSetData, and the definition table must not grow afterwards, because the
 * elements point into it.
 */
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ByteWriter.h"
#include "Framework/Code/Common/Core/ContentWarning.h"

#include <algorithm>
#include <limits>

namespace qrn {

namespace {

// The smallest records: what a count must leave room for in the remaining bytes.
constexpr size_t kMinDefinitionBytes = 4 + 2 + 2 + 8 + 4 + 12 + 6;
// 55 bytes: two empty strings with a 2-byte length each, six floats, two frame numbers, four
// colour floats, the flag and the keyframe count.
constexpr size_t kMinElementBytes = 2 + 2 + 4 * 6 + 8 + 16 + 1 + 2;
constexpr const char* kBottomScreenLabel = "bottom_screen";

// The fixed fields of the records in file order, for the reader (fields filled) and the
// writer (fields sent) alike.
template <class Io, class Keyframe>
void TransferKeyframe(Io& io, Keyframe& keyframe)
{
    // This order is the file layout. Reader and writer share it, so swapped fields would still
    // survive a write and read back while existing files were misread.
    io.Field(keyframe.firstFrame);
    io.Field(keyframe.lastFrame);
    io.Field(keyframe.x);
    io.Field(keyframe.y);
    io.Field(keyframe.scaleX);
    io.Field(keyframe.scaleY);
    io.Field(keyframe.rotation);
    io.Field(keyframe.red);
    io.Field(keyframe.green);
    io.Field(keyframe.blue);
    io.Field(keyframe.alpha);
    // The fields take 2 * 2 + 5 * 4 + 4 * 2 = 32 bytes; the pad brings the record to the 33 of
    // kSpriteKeyframeBytes.
    io.Pad();
}

// Stops before the element, label and shape counts: the writer takes them from the tables, while
// the reader needs them as loop limits.
template <class Io, class Definition>
void TransferDefinitionHead(Io& io, Definition& definition)
{
    io.Field(definition.id);
    io.Field(definition.name);
    io.Field(definition.textureName);
    io.Field(definition.imageOffset[0]);
    io.Field(definition.imageOffset[1]);
    io.Field(definition.frameCount);
    for (auto& value : definition.values)
        io.Field(value);
}

// Leaves out the flag, a byte in the file but a bool in memory, and the keyframe count, which the
// reader builds up from the keyframes it really gets.
template <class Io, class Element>
void TransferElementHead(Io& io, Element& element)
{
    io.Field(element.instanceName);
    io.Field(element.symbolName);
    io.Field(element.userValue);
    io.Field(element.position[0]);
    io.Field(element.position[1]);
    io.Field(element.rotation);
    io.Field(element.scale[0]);
    io.Field(element.scale[1]);
    io.Field(element.firstFrame);
    io.Field(element.lastFrame);
    for (auto& channel : element.color)
        io.Field(channel);
}

void ReadKeyframe(ByteReader& reader, SpriteKeyframe& keyframe)
{
    ByteFieldReader io{reader};
    TransferKeyframe(io, keyframe);
}

[[noreturn]] void Refuse(const std::string& folder, const std::string& reason)
{
    ThrowAssertReleaseError("Invalid sprite set " + folder + ": " + reason);
}

// Index of the definition each element shows (-1: none), by the first definition of the
// symbol's name.
std::vector<int32_t> FindElementLinks(const SpriteSet& set)
{
    std::unordered_map<std::string_view, int32_t> byName;
    // try_emplace ignores a later duplicate name, which matches what SpriteSet::FindDefinition
    // returns.
    for (size_t i = 0; i < set.definitions.size(); ++i)
        byName.try_emplace(set.definitions[i].name, static_cast<int32_t>(i));
    std::vector<int32_t> links(set.elements.size(), -1);
    for (size_t i = 0; i < set.elements.size(); ++i) {
        const auto it = byName.find(set.elements[i].symbolName);
        if (it != byName.end())
            links[i] = it->second;
    }
    return links;
}

// Every definition's node count below its root, refusing cycles and oversized trees.
// Iterative, so a long chain of symbols cannot exhaust the stack.
std::vector<int32_t> ComputeSubtreeSizes(const SpriteSet& set, const std::vector<int32_t>& links,
                                         const std::string& folder)
{
    enum : uint8_t
    {
        Unvisited,
        // On the stack, with its size not yet known; an element that leads back to such a
        // definition closes a cycle.
        Open,
        Done
    };
    const size_t count = set.definitions.size();
    std::vector<uint8_t> state(count, Unvisited);
    // 64 bits, because 65535 elements of 65536 nodes each add up to about 4.3 billion before the
    // limit is tested.
    std::vector<int64_t> sizes(count, 0);
    struct Frame
    {
        size_t definition;
        uint32_t next;
        int64_t sum;
    };
    std::vector<Frame> stack;
    for (size_t start = 0; start < count; ++start) {
        if (state[start] != Unvisited)
            continue;
        stack.push_back({start, 0, 0});
        state[start] = Open;
        while (!stack.empty()) {
            Frame& top = stack.back();
            const SpriteDefinition& definition = set.definitions[top.definition];
            if (top.next == definition.elements.count) {
                // One node per element plus all that lies below them. If A places B twice and B
                // places two childless symbols, B has size 2 and A has 2 + 2 + 2 = 6.
                const int64_t size = definition.elements.count + top.sum;
                if (size > kMaxSpriteSubtreeSize)
                    Refuse(folder, "definition '" + definition.name + "' makes trees of " + std::to_string(size) +
                                       " sprites (at most " + std::to_string(kMaxSpriteSubtreeSize) + ")");
                sizes[top.definition] = size;
                state[top.definition] = Done;
                stack.pop_back();
                if (!stack.empty())
                    stack.back().sum += size;
                // top refers to the removed entry now, so the loop has to fetch the new top.
                continue;
            }
            const int32_t child = links[definition.elements.first + top.next];
            // Advanced before a child is pushed: push_back may move the stack and leave top
            // dangling, and the parent must go on with its next element once the child is done.
            ++top.next;
            // An unlinked element still counts as one node through elements.count; it just adds
            // nothing below itself.
            if (child < 0)
                continue;
            // A definition is walked once; further uses add its stored size, so widely shared
            // symbols cost no repeated walks.
            if (state[child] == Done) {
                top.sum += sizes[child];
            } else if (state[child] == Open) {
                Refuse(folder, "definition '" + set.definitions[child].name + "' contains itself");
            } else {
                state[child] = Open;
                stack.push_back({static_cast<size_t>(child), 0, 0});
            }
        }
    }
    // Narrowing loses nothing, as no size got past the limit of 65536.
    return std::vector<int32_t>(sizes.begin(), sizes.end());
}

// The checks shared by the linker and the writer; returns the links and sizes.
void CheckSpriteSet(const SpriteSet& set, const std::string& folder, bool allowUnlinked, std::vector<int32_t>& links,
                    std::vector<int32_t>& sizes)
{
    // A set without definitions passes with 0, so an empty file ends in a warning instead of an
    // exception.
    if (set.framesPerSecond == 0 && !set.definitions.empty())
        Refuse(folder, "frames per second is 0");
    links = FindElementLinks(set);
    if (!allowUnlinked) {
        for (const SpriteDefinition& definition : set.definitions)
            for (uint32_t i = 0; i < definition.elements.count; ++i) {
                const uint32_t index = definition.elements.first + i;
                if (links[index] < 0)
                    Refuse(folder, "definition '" + definition.name + "' places '" + set.elements[index].instanceName +
                                       "' of unknown symbol '" + set.elements[index].symbolName + "'");
            }
    }
    // Runs for cut sets too, so cycles and oversized trees are refused even where unknown symbols
    // are let through.
    sizes = ComputeSubtreeSizes(set, links, folder);
}

} // namespace

const SpriteDefinition* SpriteSet::FindDefinition(std::string_view name) const
{
    for (const SpriteDefinition& definition : definitions)
        if (definition.name == name)
            return &definition;
    return nullptr;
}

void ReadSpriteSetData(const uint8_t* data, size_t size, SpriteSet& set)
{
    ByteReader reader(data, size);
    reader.ReadRaw(set.head, sizeof set.head);
    reader.Read(set.headerValue1);
    reader.Read(set.headerValue2);
    reader.Read(set.framesPerSecond);
    uint16_t definitionCount = 0;
    uint32_t elementTotal = 0;
    uint32_t keyframeTotal = 0;
    reader.Read(definitionCount);
    reader.Read(elementTotal);
    reader.Read(keyframeTotal);
    // The totals only hint: no more than the remaining bytes can hold.
    const size_t remaining = reader.Remaining();
    // With 380 bytes left, this reserves at most 10 definitions, 6 elements and 11 keyframes,
    // whatever the header claims.
    set.definitions.reserve(std::min<size_t>(definitionCount, remaining / kMinDefinitionBytes));
    set.elements.reserve(std::min<size_t>(elementTotal, remaining / kMinElementBytes));
    set.keyframes.reserve(std::min<size_t>(keyframeTotal, remaining / kSpriteKeyframeBytes));
    for (uint32_t i = 0; i < definitionCount && !reader.Failed(); ++i) {
        // Appended before it is read, so a cut record stays as the last definition; LinkSpriteSet
        // relies on this when it reports size() - 1 whole sprites.
        set.definitions.emplace_back();
        // The callee holds a reference into set.definitions, so it may grow the element and
        // keyframe tables but not this one.
        ReadSpriteRecord(reader, set.definitions.back(), set);
    }
    set.cut = reader.Failed();
}

void ReadSpriteRecord(ByteReader& reader, SpriteDefinition& definition, SpriteSet& set)
{
    ByteFieldReader io{reader};
    TransferDefinitionHead(io, definition);
    uint16_t elementCount = 0;
    uint16_t labelCount = 0;
    uint16_t shapeCount = 0;
    reader.Read(elementCount);
    reader.Read(labelCount);
    reader.Read(shapeCount);

    // The elements of a definition are appended one after another, so a first index and a count
    // are enough to find them.
    definition.elements.first = static_cast<uint32_t>(set.elements.size());
    for (uint32_t i = 0; i < elementCount && !reader.Failed(); ++i) {
        SpriteElement element;
        TransferElementHead(io, element);
        uint8_t flag = 1;
        reader.Read(flag);
        element.flag = flag != 0;
        uint16_t keyframeCount = 0;
        reader.Read(keyframeCount);
        if (reader.Failed())
            break;
        element.keyframes.first = static_cast<uint32_t>(set.keyframes.size());
        for (uint32_t k = 0; k < keyframeCount; ++k) {
            SpriteKeyframe keyframe;
            ReadKeyframe(reader, keyframe);
            if (reader.Failed())
                break;
            set.keyframes.push_back(keyframe);
            ++element.keyframes.count;
        }
        // Also reached after a cut among the keyframes: the element then stays, with the keyframes
        // that were read whole.
        set.elements.push_back(std::move(element));
        ++definition.elements.count;
    }

    for (uint32_t i = 0; i < labelCount && !reader.Failed(); ++i) {
        uint32_t frame = 0;
        std::string name;
        reader.Read(frame);
        reader.Read(name);
        if (!reader.Failed())
            definition.labelRecords.emplace_back(frame, std::move(name));
    }
    BuildSpriteLabelRanges(definition);

    for (uint32_t i = 0; i < shapeCount && !reader.Failed(); ++i) {
        // A cut shape stays in the list with whatever was read of it.
        SpriteShape& shape = definition.shapes.emplace_back();
        uint8_t kind = 0;
        uint16_t keyframeCount = 0;
        uint16_t valueCount = 0;
        reader.Read(shape.name);
        reader.Read(kind);
        reader.Read(keyframeCount);
        reader.Read(valueCount);
        shape.kind = kind;
        for (uint32_t k = 0; k < keyframeCount && !reader.Failed(); ++k) {
            SpriteKeyframe keyframe;
            ReadKeyframe(reader, keyframe);
            if (!reader.Failed())
                shape.keyframes.push_back(keyframe);
        }
        const size_t pointBytes = size_t(valueCount) * sizeof(float);
        // Points are taken all or none: if the block is not wholly there, the shape keeps an empty
        // list and no later shape is read.
        if (reader.Failed() || pointBytes > reader.Remaining()) {
            reader.Skip(pointBytes);
            break;
        }
        std::vector<uint8_t> raw(pointBytes);
        reader.ReadRaw(raw.data(), pointBytes);
        ByteReader values(raw.data(), raw.size());
        shape.points.resize(valueCount);
        for (float& value : shape.points)
            values.Read(value);
    }
}

void BuildSpriteLabelRanges(SpriteDefinition& definition)
{
    definition.labelsByFrame.clear();
    definition.labelRanges.clear();
    bool bottomScreen = false;
    // A later record at the same frame replaces the earlier one in labelsByFrame, though
    // labelRecords keeps both for writing.
    for (const auto& [frame, name] : definition.labelRecords) {
        if (name == kBottomScreenLabel)
            bottomScreen = true;
        else
            definition.labelsByFrame[static_cast<int32_t>(frame)] = name;
    }
    // The map is sorted by frame. With 30 frames, "idle" at 0 and "over" at 10 give 0..9 and
    // 10..29; a name used at two frames keeps the later range.
    for (auto it = definition.labelsByFrame.begin(); it != definition.labelsByFrame.end(); ++it) {
        const auto next = std::next(it);
        // The frame count is unsigned: the last frame wraps as the file's numbers do.
        const int32_t end =
            next == definition.labelsByFrame.end() ? static_cast<int32_t>(definition.frameCount - 1u) : next->first - 1;
        definition.labelRanges[it->second] = SpriteLabelRange{it->first, end};
    }
    // Added after the loop: as the key -1 it would otherwise be given a range up to the next
    // label.
    if (bottomScreen) {
        definition.labelsByFrame[-1] = kBottomScreenLabel;
        definition.labelRanges[kBottomScreenLabel] = SpriteLabelRange{-1, -1};
    }
}

void LinkSpriteSet(SpriteSet& set, const std::string& folder)
{
    set.root = SpriteElement();
    set.root.instanceName = "_root";
    set.root.symbolName = "_root";
    // Stays null when no definition has that name; this is not refused.
    set.root.definition = set.FindDefinition("_root");
    // Tested first, since size() - 1 in the other branch would wrap for an empty table.
    if (set.definitions.empty())
        WarnContent(folder + "/spriteset.dat", "sprite set", "holds no sprite; nothing of it is drawn");
    else if (set.cut)
        WarnContent(folder + "/spriteset.dat", "sprite set",
                    "cut short after " + std::to_string(set.definitions.size() - 1) +
                        " whole sprites; the rest is left out");
    std::vector<int32_t> links;
    std::vector<int32_t> sizes;
    CheckSpriteSet(set, folder, set.cut, links, sizes);
    for (size_t i = 0; i < set.elements.size(); ++i)
        set.elements[i].definition = links[i] < 0 ? nullptr : &set.definitions[links[i]];
    for (size_t i = 0; i < set.definitions.size(); ++i)
        set.definitions[i].subtreeSize = sizes[i];
}

std::vector<uint8_t> WriteSpriteSetData(const SpriteSet& set, const std::string& folder)
{
    std::vector<int32_t> links;
    std::vector<int32_t> sizes;
    // The links are worked out anew from the symbol names and none may be missing, so a set from a
    // cut file can load with unlinked elements and still be refused here.
    CheckSpriteSet(set, folder, false, links, sizes);
    std::vector<uint8_t> out;
    ByteWriter writer(out, "Invalid sprite set " + folder + ": ");
    ByteFieldWriter io{writer};
    for (uint8_t byte : set.head)
        writer.Write(byte);
    writer.Write(set.headerValue1);
    writer.Write(set.headerValue2);
    writer.Write(set.framesPerSecond);
    writer.WriteCount(set.definitions.size(), "the definition table");
    // Only the keyframes of elements count; shapes hold their own.
    writer.Write(static_cast<uint32_t>(set.elements.size()));
    writer.Write(static_cast<uint32_t>(set.keyframes.size()));
    for (const SpriteDefinition& definition : set.definitions) {
        TransferDefinitionHead(io, definition);
        writer.Write(definition.elements.count);
        writer.WriteCount(definition.labelRecords.size(), "definition '" + definition.name + "' labels");
        writer.WriteCount(definition.shapes.size(), "definition '" + definition.name + "' shapes");
        for (uint32_t i = 0; i < definition.elements.count; ++i) {
            // Elements are reached through the runs, in definition order; at() throws if a run
            // leaves the table.
            const SpriteElement& element = set.elements.at(definition.elements.first + i);
            TransferElementHead(io, element);
            writer.Write(static_cast<uint8_t>(element.flag ? 1 : 0));
            writer.Write(element.keyframes.count);
            for (uint32_t k = 0; k < element.keyframes.count; ++k)
                TransferKeyframe(io, set.keyframes.at(element.keyframes.first + k));
        }
        // The records are written rather than the ranges, which have dropped duplicates and are
        // rebuilt on reading.
        for (const auto& [frame, name] : definition.labelRecords) {
            writer.Write(frame);
            writer.Write(name);
        }
        for (const SpriteShape& shape : definition.shapes) {
            writer.Write(shape.name);
            writer.Write(static_cast<uint8_t>(shape.kind));
            writer.WriteCount(shape.keyframes.size(), "shape '" + shape.name + "' keyframes");
            writer.WriteCount(shape.points.size(), "shape '" + shape.name + "' points");
            for (const SpriteKeyframe& keyframe : shape.keyframes)
                TransferKeyframe(io, keyframe);
            for (float value : shape.points)
                writer.Write(value);
        }
    }
    return out;
}

} // namespace qrn
