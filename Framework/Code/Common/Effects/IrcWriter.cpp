/*
 * Turns a character description into the bytes of a character file. Write makes an IrcWriter,
 * which starts with the IRC chunk, and AddDescription hands the rest to a short-lived
 * DescriptionWriter that settles the chunk order, encodes the payloads and appends them through
 * AddChunk. Bytes puts the headers in front only at the end, so sizes can still be overridden
 * until then. Order matters twice: the key tables are filled before any chunk is written, and the
 * animation payload depends on whether an EMP chunk came earlier. DescribeCharacter goes the other
 * way, from a loaded definition to a description.
 */
#include "Framework/Code/Common/Effects/IrcWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ByteWriter.h"
#include "Framework/Code/Common/Effects/IrcReader.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn {

namespace {

const char* const kErrorPrefix = "Character file: ";

using Bytes = std::vector<std::uint8_t>;

void WriteMatrix43(ByteWriter& out, const fpMatrix43& m)
{
    for (const auto& row : m.m)
        for (float value : row)
            out.Write(value);
    for (float value : m.t)
        out.Write(value);
}

// Rows of four; the fourth column is (0, 0, 0, 1).
void WriteMatrix44(ByteWriter& out, const fpMatrix43& m)
{
    for (int row = 0; row < 4; ++row) {
        // The translation serves as the fourth row, which is why that row ends in 1 and the others
        // in 0.
        const float* values = row < 3 ? m.m[row] : m.t;
        for (int column = 0; column < 3; ++column)
            out.Write(values[column]);
        out.Write(row < 3 ? 0.0f : 1.0f);
    }
}

void WritePoint(ByteWriter& out, const fpVector3& p)
{
    out.Write(p.x);
    out.Write(p.y);
    out.Write(p.z);
}

// Refuses an index that is too large instead of cutting it off: 65535 is written, but 65536 would
// wrap to 0 and silently point at the first entry.
void WriteIndex(ByteWriter& out, std::uint32_t index, const char* what)
{
    if (index > 0xFFFFu)
        ThrowAssertReleaseError(std::string(kErrorPrefix) + what + " index " + std::to_string(index) +
                                " does not fit in 16 bits");
    out.Write(static_cast<std::uint16_t>(index));
}

// The shared translation and axis tables of packed bone keys, each entry stored once.
struct KeyTables
{
    std::vector<std::array<std::uint32_t, 3>> translations;
    std::vector<std::array<std::uint32_t, 9>> matrices;
    // The maps give an entry's position in the vectors above; the vectors keep the order of first
    // use, which is the order in the file.
    std::map<std::array<std::uint32_t, 3>, std::uint32_t> translationIndex;
    std::map<std::array<std::uint32_t, 9>, std::uint32_t> matrixIndex;

    // Returns the positions of the key's translation and axes, adding whichever is new. Keys that
    // differ only in translation share their axes: (t0, A) followed by (t1, A) gives (0, 0) and
    // then (1, 0).
    std::pair<std::uint32_t, std::uint32_t> Add(const fpMatrix43& m)
    {
        std::array<std::uint32_t, 3> t{};
        std::array<std::uint32_t, 9> axes{};
        for (int i = 0; i < 3; ++i) {
            // Entries are compared by their bits, so 0.0 and -0.0 stay apart and are written back
            // exactly, and a NaN is an ordinary key instead of upsetting the map's ordering.
            t[i] = std::bit_cast<std::uint32_t>(m.t[i]);
            for (int j = 0; j < 3; ++j)
                axes[static_cast<std::size_t>(i * 3 + j)] = std::bit_cast<std::uint32_t>(m.m[i][j]);
        }
        // The size before the push_back is the position the new entry will take; for a known entry
        // try_emplace changes nothing and the old position stands.
        const auto [ti, tAdded] = translationIndex.try_emplace(t, static_cast<std::uint32_t>(translations.size()));
        if (tAdded)
            translations.push_back(t);
        const auto [mi, mAdded] = matrixIndex.try_emplace(axes, static_cast<std::uint32_t>(matrices.size()));
        if (mAdded)
            matrices.push_back(axes);
        return {ti->second, mi->second};
    }
};

fpMatrix43 FrameBone(const IrcDescription::Frame& frame, std::size_t bone)
{
    return bone < frame.bones.size() ? frame.bones[bone] : fpMatrix43{};
}

// Encodes one description. It keeps only a reference, so the description must outlive it.
class DescriptionWriter
{
public:
    explicit DescriptionWriter(const IrcDescription& description) : d_(description)
    {
        // All keys are collected up front because TRA normally comes before ACT and must already
        // hold every entry that ACT refers to. Bones missing from a frame go in as the identity,
        // just as they are written later.
        if (d_.format.actVersion >= 3)
            for (const IrcDescription::Animation& animation : d_.animations)
                for (const IrcDescription::Frame& frame : animation.frames)
                    for (std::size_t b = 0; b < d_.bones.size(); ++b)
                        tables_.Add(FrameBone(frame, b));
    }

    std::vector<std::string> Order() const
    {
        if (!d_.format.order.empty())
            return d_.format.order;
        std::vector<std::string> order = {"TEX", "HEA"};
        if (d_.format.actVersion >= 3)
            order.push_back("TRA");
        order.push_back("QUA");
        if (!d_.empties.empty() || d_.format.actVersion >= 2)
            order.push_back("EMP");
        order.push_back("BON");
        if (!d_.shapes.empty())
            order.push_back("SHA");
        order.push_back("ACT");
        return order;
    }

    // Walks the order once. With the order QUA, QUA and a single extra QUA chunk, the extra is
    // written first and the second place gets the chunk made from the description.
    void AddTo(IrcWriter& writer)
    {
        const std::vector<std::string> order = Order();
        std::vector<bool> extraUsed(d_.format.extra.size(), false);
        // The next unused extra chunk of the tag (any tag when empty), written in its place.
        const auto addExtra = [&](const std::string& tag) {
            for (std::size_t i = 0; i < d_.format.extra.size(); ++i)
                if (!extraUsed[i] && (tag.empty() || d_.format.extra[i].tag == tag)) {
                    extraUsed[i] = true;
                    const IrcDescription::ExtraChunk& extra = d_.format.extra[i];
                    // An extra EMP chunk counts as well, since what matters to the animation
                    // payload is that some EMP stands before it.
                    empBeforeAct_ = empBeforeAct_ || extra.tag == "EMP";
                    writer.AddChunk(extra.tag, extra.version, extra.payload);
                    return true;
                }
            return false;
        };
        for (const std::string& tag : order) {
            if (addExtra(tag))
                continue;
            // A tag without an extra chunk is dropped if the format does not know it, as there is
            // nothing to build it from. IRC is left out because the writer's constructor adds it.
            if (!FindIrcChunk(tag).has_value() || tag == "IRC")
                continue;
            empBeforeAct_ = empBeforeAct_ || tag == "EMP";
            AddChunk(writer, tag);
        }
        // The empty tag matches any extra chunk, and each call uses one up, so the loop ends once
        // all are written.
        while (addExtra({})) {}
    }

private:
    void AddChunk(IrcWriter& writer, const std::string& tag)
    {
        if (tag == "SHA") {
            // Splits the shapes by the requested counts. With three shapes, counts of 2 and 5 give
            // chunks of two and one, since the end is capped at the list; a single count of 1
            // leaves two shapes for the chunk after the loop.
            std::size_t next = 0;
            for (std::uint32_t count : d_.format.shapeChunks) {
                const std::size_t end = std::min(d_.shapes.size(), next + count);
                writer.AddChunk(tag, 0, Shapes(next, end));
                next = end;
            }
            // An empty count list gets here even without shapes, so a SHA asked for in the order
            // is still written, with a count of zero.
            if (next < d_.shapes.size() || d_.format.shapeChunks.empty())
                writer.AddChunk(tag, 0, Shapes(next, d_.shapes.size()));
            return;
        }
        Bytes payload;
        ByteWriter out(payload, kErrorPrefix);
        // Stays 0 for the chunks that have only one layout; QUA and ACT take theirs from the
        // description.
        std::uint8_t version = 0;
        if (tag == "TEX") {
            out.WriteCount(d_.textures.size(), "the texture list");
            for (const std::string& name : d_.textures)
                out.Write(name);
        } else if (tag == "HEA") {
            out.Write(d_.frameRate);
        } else if (tag == "TRA") {
            out.WriteCount(tables_.translations.size(), "the translation table");
            out.WriteCount(tables_.matrices.size(), "the matrix table");
            // Writes the stored bit patterns as integers, so the values never pass through a float
            // again.
            for (const auto& t : tables_.translations)
                for (std::uint32_t bits : t)
                    out.Write(bits);
            for (const auto& m : tables_.matrices)
                for (std::uint32_t bits : m)
                    out.Write(bits);
        } else if (tag == "QUA") {
            version = d_.format.quaVersion;
            Quads(out, version);
        } else if (tag == "EMP") {
            Empties(out);
        } else if (tag == "BON") {
            out.WriteCount(d_.bones.size(), "the bone list");
            for (const IrcDescription::Bone& bone : d_.bones) {
                WriteIndex(out, bone.parent, "parent");
                out.Write(bone.name);
            }
        } else if (tag == "ACT") {
            version = d_.format.actVersion;
            Animations(out, version);
        }
        writer.AddChunk(tag, version, std::move(payload));
    }

    void Quads(ByteWriter& out, std::uint8_t version) const
    {
        out.WriteCount(d_.quads.size(), "the quad list");
        for (const IrcDescription::Quad& quad : d_.quads) {
            WriteIndex(out, quad.bone, "bone");
            WriteIndex(out, quad.texture, "texture");
            out.Write(quad.name);
            if (version == 0)
                WriteMatrix44(out, quad.transform);
            else
                WriteMatrix43(out, quad.transform);
        }
    }

    void Empties(ByteWriter& out) const
    {
        out.WriteCount(d_.empties.size(), "the empty list");
        for (const IrcDescription::Empty& empty : d_.empties) {
            WriteIndex(out, empty.bone, "bone");
            out.Write(empty.name);
            WriteMatrix43(out, empty.transform);
            // The count takes one byte, so 256 properties would be written as 0 and the strings
            // after it would be misread.
            if (empty.properties.size() > 0xFFu)
                ThrowAssertReleaseError(std::string(kErrorPrefix) + "empty '" + empty.name +
                                        "' has more than 255 properties");
            out.Write(static_cast<std::uint8_t>(empty.properties.size()));
            for (const auto& [key, value] : empty.properties) {
                out.Write(key);
                out.Write(value);
            }
        }
    }

    void Animations(ByteWriter& out, std::uint8_t version)
    {
        // A reader counts the empties it has seen before this chunk.
        const std::size_t hiddenBytes = d_.quads.size() + (empBeforeAct_ ? d_.empties.size() : 0);
        // Without an EMP chunk before this one, the hidden flags cover the quads alone: three
        // quads and two empties take five bytes per frame with it and three without.
        out.WriteCount(d_.animations.size(), "the animation list");
        for (const IrcDescription::Animation& animation : d_.animations) {
            out.Write(animation.name);
            out.WriteCount(animation.frames.size(), "animation '" + animation.name + "'");
            for (const IrcDescription::Frame& frame : animation.frames) {
                for (std::size_t b = 0; b < d_.bones.size(); ++b) {
                    const fpMatrix43 m = FrameBone(frame, b);
                    // The version decides how a key is stored: sixteen floats in version 0, twelve
                    // in 1 and 2, and from 3 on two 16-bit positions in the TRA tables.
                    if (version == 0) {
                        WriteMatrix44(out, m);
                    } else if (version < 3) {
                        WriteMatrix43(out, m);
                    } else {
                        // The constructor has already entered this key, so this only looks it up;
                        // a new entry here would be missing from a TRA chunk written earlier.
                        const auto [t, axes] = tables_.Add(m);
                        WriteIndex(out, t, "translation");
                        WriteIndex(out, axes, "matrix");
                    }
                }
                // The byte count is fixed by the quads and empties, not by the frame's own list: a
                // short list is filled up with 0 (shown) and surplus flags are ignored.
                for (std::size_t bit = 0; bit < hiddenBytes; ++bit)
                    out.Write(static_cast<std::uint8_t>(bit < frame.hidden.size() && frame.hidden[bit] ? 1 : 0));
                if (version >= 4)
                    out.Write(frame.marker);
            }
        }
    }

    Bytes Shapes(std::size_t begin, std::size_t end) const
    {
        Bytes payload;
        ByteWriter out(payload, kErrorPrefix);
        out.WriteCount(end - begin, "a shape chunk");
        for (std::size_t i = begin; i < end; ++i) {
            const IrcDescription::Shape& shape = d_.shapes[i];
            out.Write(shape.name);
            WriteIndex(out, shape.bone, "bone");
            out.WriteCount(shape.points.size(), "shape '" + shape.name + "'");
            for (const fpVector3& p : shape.points)
                WritePoint(out, p);
        }
        return payload;
    }

    const IrcDescription& d_;
    KeyTables tables_;
    bool empBeforeAct_ = false;
};

} // namespace

// Scaling the first two rows after the rotation is built means points are scaled before they turn,
// as points are row vectors. With 90 degrees and sx = 2, (1, 0) lands on about (0, 2) before the
// move.
fpMatrix43 MakeIrcTransform(float x, float y, float z, float degrees, float sx, float sy)
{
    fpMatrix43 m = RotationTransform(degrees * std::numbers::pi_v<float> / 180.0f);
    for (float& value : m.m[0])
        value *= sx;
    for (float& value : m.m[1])
        value *= sy;
    m.t[0] = x;
    m.t[1] = y;
    m.t[2] = z;
    return m;
}

// Unpacks the definition's shared storage: frames, bone keys and visibility sets are reached
// through indices there, while the description gets its own full copy for each frame.
IrcDescription DescribeCharacter(const RigidCharacterDefinition& definition, std::vector<std::string> textures,
                                 std::uint8_t quaVersion, std::uint8_t actVersion)
{
    IrcDescription d;
    d.frameRate = static_cast<std::uint8_t>(definition.frameRate);
    d.textures = std::move(textures);
    d.format.quaVersion = quaVersion;
    d.format.actVersion = actVersion;
    for (const auto& bone : definition.bones)
        d.bones.push_back({bone.name.c_str(), bone.parent});
    for (const auto& quad : definition.quads)
        d.quads.push_back({quad.name.c_str(), quad.bone, quad.texture, quad.transform});
    for (const auto& empty : definition.empties) {
        IrcDescription::Empty& out = d.empties.emplace_back();
        out.name = empty.name.c_str();
        out.bone = empty.bone;
        out.transform = empty.transform;
        for (const auto& [key, value] : empty.properties)
            out.properties.emplace_back(key.c_str(), value.c_str());
    }
    for (const auto& shape : definition.shapes)
        d.shapes.push_back({shape.name.c_str(), shape.bone, shape.points});
    for (const auto& animation : definition.animations) {
        IrcDescription::Animation& out = d.animations.emplace_back();
        out.name = animation.name.c_str();
        for (std::uint32_t f = 0; f < animation.frameCount; ++f) {
            const RigidCharacterDefinition::Frame& frame = definition.frames[animation.firstFrame + f];
            IrcDescription::Frame& outFrame = out.frames.emplace_back();
            // A frame's keys lie next to each other in bone order, so bone b is at firstBoneKey +
            // b.
            for (std::size_t b = 0; b < definition.bones.size(); ++b)
                outFrame.bones.push_back(definition.GetKeyTransform(definition.boneKeys[frame.firstBoneKey + b]));
            outFrame.hidden = definition.visibilitySets[frame.visibilitySet].ToBools();
            outFrame.marker = frame.marker.c_str();
        }
    }
    return d;
}

IrcWriter::IrcWriter(bool withIrcChunk)
{
    if (withIrcChunk)
        AddChunk("IRC", 0, {});
}

std::vector<std::uint8_t> IrcWriter::Write(const IrcDescription& description)
{
    IrcWriter writer;
    writer.AddDescription(description);
    return writer.Bytes();
}

void IrcWriter::SaveFile(const IrcDescription& description, const std::string& filePath)
{
    const std::vector<std::uint8_t> bytes = Write(description);
    const std::filesystem::path path(filePath);
    std::error_code error;
    // The error code keeps a failed folder creation from throwing here; the file then cannot be
    // opened, and the check after the write reports it.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        ThrowAssertReleaseError(std::string(kErrorPrefix) + "cannot write " + filePath);
}

std::size_t IrcWriter::AddDescription(const IrcDescription& description)
{
    const std::size_t first = chunks_.size();
    DescriptionWriter(description).AddTo(*this);
    return first;
}

std::size_t IrcWriter::AddChunk(const std::string& tag, std::uint8_t version, std::vector<std::uint8_t> payload)
{
    chunks_.push_back({tag, version, std::move(payload)});
    return chunks_.size() - 1;
}

// Changes only the size field; Bytes still writes the whole payload. An index that no AddChunk
// call returned makes at() throw std::out_of_range.
void IrcWriter::OverrideSize(std::size_t chunk, std::uint32_t size)
{
    chunks_.at(chunk).sizeOverridden = true;
    chunks_.at(chunk).size = size;
}

void IrcWriter::TruncateAt(std::size_t byteCount)
{
    truncateAt_ = byteCount;
}

std::vector<std::uint8_t> IrcWriter::Bytes() const
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes, kErrorPrefix);
    for (const Chunk& chunk : chunks_) {
        for (std::size_t i = 0; i < 3; ++i)
            out.Write(static_cast<std::uint8_t>(i < chunk.tag.size() ? chunk.tag[i] : 0));
        out.Write(chunk.version);
        out.Write(chunk.sizeOverridden ? chunk.size : static_cast<std::uint32_t>(chunk.payload.size()));
        bytes.insert(bytes.end(), chunk.payload.begin(), chunk.payload.end());
    }
    // The limit starts at the largest size_t, so nothing is cut unless TruncateAt was called, and
    // a limit beyond the end does not pad the file.
    if (bytes.size() > truncateAt_)
        bytes.resize(truncateAt_);
    return bytes;
}

} // namespace qrn
