// The reader of character files: RigidCharacterDefinition::Load and Read.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Framework/Code/Common/Core/ByteReader.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Effects/IrcReader.h"
#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

namespace qrn {

namespace {

using Definition = RigidCharacterDefinition;

constexpr std::size_t kStringLengthBytes = 2;
constexpr std::size_t kPointBytes = 12;
constexpr std::size_t kMatrix43Bytes = 48;
constexpr std::size_t kMatrix44Bytes = 64;
constexpr std::size_t kAxesBytes = 36;
constexpr std::size_t kPackedKeyBytes = 4;

// Four rows of stride floats (x, y, z axes, translation), each row's first three kept.
void MatrixFromRows(fpMatrix43& m, const float* f, int stride)
{
    for (int column = 0; column < 3; ++column) {
        m.m[0][column] = f[column];
        m.m[1][column] = f[stride + column];
        m.m[2][column] = f[2 * stride + column];
        m.t[column] = f[3 * stride + column];
    }
}

const char* const kMissingDependency = "Chunk is missing dependent chunk, or chunks are in wrong order.";

// Reads one chunk's payload; every read stops at the chunk's end. A false result or a failed reader
// means the payload overran.
class ChunkPayload
{
public:
    ChunkPayload(const std::uint8_t* data, std::size_t size) : data_(data), reader_(data, size) {}

    bool Failed() const { return reader_.Failed(); }
    ByteReader& Reader() { return reader_; }

    std::uint16_t U16()
    {
        std::uint16_t value = 0;
        reader_.Read(value);
        return value;
    }
    std::uint8_t Byte()
    {
        std::uint8_t value = 0;
        reader_.Read(value);
        return value;
    }
    // Interned straight from the payload; empty after an overrun.
    mapped_const_string_ref Name()
    {
        const std::uint16_t length = U16();
        const char* text = reinterpret_cast<const char*>(data_ + reader_.Position());
        reader_.Skip(length);
        if (reader_.Failed())
            return {};
        return mapped_const_string_ref::InternRange(text, length);
    }
    // Where the next read starts.
    const std::uint8_t* Here() const { return data_ + reader_.Position(); }
    // Whether count entries of at least minBytes each can still follow; marks an overrun when not.
    bool Fits(std::uint64_t count, std::uint64_t minBytes)
    {
        if (count * minBytes <= reader_.Remaining())
            return true;
        reader_.Skip(reader_.Remaining() + 1);
        return false;
    }
    fpMatrix43 Matrix43()
    {
        fpMatrix43 m;
        float f[12] = {};
        if (reader_.ReadRaw(f, sizeof f))
            MatrixFromRows(m, f, 3);
        return m;
    }
    // A 4x4 transform keeps the first three floats of each row.
    fpMatrix43 Matrix44()
    {
        fpMatrix43 m;
        float f[16] = {};
        if (reader_.ReadRaw(f, sizeof f))
            MatrixFromRows(m, f, 4);
        return m;
    }

private:
    const std::uint8_t* data_;
    ByteReader reader_;
};

// Whole transforms (four rows of kStride floats: x, y, z axes, translation): each of count keys
// gets a translation and a matrix of its own, from firstTranslation and firstMatrix on; the keys
// themselves are counted, not stored. The stride is fixed per layout so that the copies are plain moves.
template <std::size_t kStride>
void SplitKeys(const std::uint8_t* bytes, std::size_t count, Definition& def, std::size_t firstTranslation,
               std::size_t firstMatrix)
{
    constexpr std::size_t kRow = kStride * sizeof(float);
    std::array<float, 9>* matrices = def.matrices.data() + firstMatrix;
    fpVector3* translations = def.translations.data() + firstTranslation;
    for (std::size_t k = 0; k < count; ++k, bytes += 4 * kRow) {
        float* axes = matrices[k].data();
        if constexpr (kStride == 3) {
            // The three axis rows lie together, as the matrix holds them.
            std::memcpy(axes, bytes, kAxesBytes);
        } else {
            for (std::size_t r = 0; r < 3; ++r)
                std::memcpy(axes + 3 * r, bytes + r * kRow, 3 * sizeof(float));
        }
        std::memcpy(&translations[k], bytes + 3 * kRow, 3 * sizeof(float));
    }
}

// Packed keys (two little-endian 16-bit indexes each) copied as they are; highest holds the largest
// translation index in its even lanes and the largest matrix index in its odd ones.
#if defined(__SSE2__)
// SSE2 has only a signed 16-bit maximum, exact while no index has its top bit set: the top bits of
// every index are gathered beside it, and when one is set the stored keys are gone over again.
struct PackedLanes
{
    __m128i highest;
    __m128i anyBits;
};

PackedLanes NoPackedIndexes()
{
    return {_mm_setzero_si128(), _mm_setzero_si128()};
}

// Returns the lanes grown by the copied keys; by value, so that the caller's lanes can stay in
// registers from frame to frame.
PackedLanes CopyPackedKeys(const std::uint8_t* bytes, std::size_t count, BoneKeyTable::PackedKey* keys,
                           PackedLanes lanes)
{
    static_assert(sizeof(BoneKeyTable::PackedKey) == kPackedKeyBytes && std::endian::native == std::endian::little);
    constexpr std::size_t kKeysPerLoad = 4;
    __m128i highest = lanes.highest;
    __m128i anyBits = lanes.anyBits;
    const auto copy = [&](std::size_t at) {
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at * kPackedKeyBytes));
        highest = _mm_max_epi16(highest, packed);
        anyBits = _mm_or_si128(anyBits, packed);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keys + at), packed);
    };
    // Four loads a round: a frame's keys take few rounds, so the loop's own steps count.
    std::size_t k = 0;
    for (; k + 4 * kKeysPerLoad <= count; k += 4 * kKeysPerLoad) {
        copy(k);
        copy(k + kKeysPerLoad);
        copy(k + 2 * kKeysPerLoad);
        copy(k + 3 * kKeysPerLoad);
    }
    for (; k + kKeysPerLoad <= count; k += kKeysPerLoad)
        copy(k);
    if (k < count && count >= kKeysPerLoad) {
        // The last four keys, overlapping some already copied: the copy and the maximum come out
        // the same, and no call (which would take the lanes out of their registers) is needed.
        copy(count - kKeysPerLoad);
    } else if (k < count) {
        // Fewer keys than a load: one by one into zero-padded lanes; zeros never raise the maximum.
        alignas(16) std::uint32_t rest[kKeysPerLoad] = {};
        for (; k < count; ++k) {
            std::memcpy(&rest[k], bytes + k * kPackedKeyBytes, kPackedKeyBytes);
            std::memcpy(&keys[k], &rest[k], kPackedKeyBytes);
        }
        const __m128i packed = _mm_load_si128(reinterpret_cast<const __m128i*>(rest));
        highest = _mm_max_epi16(highest, packed);
        anyBits = _mm_or_si128(anyBits, packed);
    }
    return {highest, anyBits};
}

// The largest indexes of the keys copied with these lanes, which are all count keys from keys on.
void HighestIndexes(const PackedLanes& lanes, const BoneKeyTable::PackedKey* keys, std::size_t count,
                    std::uint16_t& translation, std::uint16_t& matrix)
{
    if (_mm_movemask_epi8(_mm_srai_epi16(lanes.anyBits, 15)) != 0) {
        translation = 0;
        matrix = 0;
        for (std::size_t k = 0; k < count; ++k) {
            translation = std::max(translation, keys[k].translation);
            matrix = std::max(matrix, keys[k].matrix);
        }
        return;
    }
    alignas(16) std::uint16_t values[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), lanes.highest);
    translation = std::max({values[0], values[2], values[4], values[6]});
    matrix = std::max({values[1], values[3], values[5], values[7]});
}
#else
using PackedLanes = std::array<std::uint16_t, 2>;

PackedLanes NoPackedIndexes()
{
    return {};
}

PackedLanes CopyPackedKeys(const std::uint8_t* bytes, std::size_t count, BoneKeyTable::PackedKey* keys,
                           PackedLanes highest)
{
    for (std::size_t k = 0; k < count; ++k, bytes += kPackedKeyBytes) {
        const auto translation = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
        const auto matrix = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
        keys[k] = {translation, matrix};
        highest[0] = std::max(highest[0], translation);
        highest[1] = std::max(highest[1], matrix);
    }
    return highest;
}

void HighestIndexes(const PackedLanes& highest, const BoneKeyTable::PackedKey*, std::size_t, std::uint16_t& translation,
                    std::uint16_t& matrix)
{
    translation = highest[0];
    matrix = highest[1];
}
#endif

// The keys of frameCount frames, boneCount from each frames[f], to keys one frame after another.
// One call an animation: no call inside, so the lanes stay in registers throughout.
[[gnu::noinline]] PackedLanes CopyPackedFrames(const std::uint8_t* const* frames, std::size_t frameCount,
                                               std::size_t boneCount, BoneKeyTable::PackedKey* keys, PackedLanes lanes)
{
    for (std::size_t f = 0; f < frameCount; ++f)
        lanes = CopyPackedKeys(frames[f], boneCount, keys + f * boneCount, lanes);
    return lanes;
}

class CharacterReader
{
public:
    CharacterReader(Definition& definition, const std::string& path, IrcTextureResolver& resolver)
        : def_(definition), path_(path), resolver_(resolver)
    {}

    // False when a payload overran or the tables do not hold together.
    bool Run(const std::uint8_t* data, std::size_t size);

private:
    bool Has(IrcChunk chunk) const { return seen_[static_cast<std::size_t>(chunk)]; }
    void Require(IrcChunk chunk) const
    {
        if (!Has(chunk))
            throw RigidCharacterDefinitionException(kMissingDependency);
    }
    bool ReadChunk(IrcChunk chunk, std::uint8_t version, ChunkPayload& payload);
    bool ReadTextures(ChunkPayload& payload);
    bool ReadTransforms(ChunkPayload& payload);
    bool ReadQuads(ChunkPayload& payload, std::uint8_t version);
    bool ReadEmpties(ChunkPayload& payload);
    bool ReadBones(ChunkPayload& payload);
    bool ReadAnimations(ChunkPayload& payload, std::uint8_t version);
    bool ReadShapes(ChunkPayload& payload);
    void ApplyAtlasScale();
    void LinkShapes();
    void PadVisibilitySets();
    bool IndexesHold() const;

    Definition& def_;
    const std::string& path_;
    IrcTextureResolver& resolver_;
    std::array<bool, kIrcChunkKinds> seen_{};
};

bool CharacterReader::Run(const std::uint8_t* data, std::size_t size)
{
    ByteReader file(data, size);
    IrcChunkHeader header;
    IrcReader::ReadChunkHeader(file, header);
    if (header.Tag() != IrcChunkTag(IrcChunk::Irc))
        throw RigidCharacterDefinitionException("Corrupted (unexpected chunk tag).");
    if (header.version != 0)
        throw RigidCharacterDefinitionException("Unsupported chunk version.");
    file.Skip(header.size);

    while (file.Position() < size) {
        IrcReader::ReadChunkHeader(file, header);
        const std::optional<IrcChunk> chunk = FindIrcChunk(header.Tag());
        if (chunk && *chunk != IrcChunk::Irc) {
            ChunkPayload payload(data + file.Position(), header.size);
            if (!ReadChunk(*chunk, header.version, payload) || payload.Failed())
                return false;
        }
        file.Skip(header.size);
    }

    for (IrcChunk required : {IrcChunk::Tex, IrcChunk::Hea, IrcChunk::Qua, IrcChunk::Bon, IrcChunk::Act})
        if (!Has(required))
            throw RigidCharacterDefinitionException("Missing required chunk.");
    LinkShapes();
    PadVisibilitySets();
    return IndexesHold();
}

bool CharacterReader::ReadChunk(IrcChunk chunk, std::uint8_t version, ChunkPayload& payload)
{
    if (version > IrcChunkMaxVersion(chunk))
        throw RigidCharacterDefinitionException("Unsupported chunk version.");
    if (chunk != IrcChunk::Sha && Has(chunk))
        throw RigidCharacterDefinitionException("Duplicate chunk.");
    if (chunk == IrcChunk::Qua)
        Require(IrcChunk::Tex);
    if (chunk == IrcChunk::Act) {
        Require(IrcChunk::Bon);
        Require(IrcChunk::Qua);
        Require(IrcChunk::Hea);
        if (version >= 2)
            Require(IrcChunk::Emp);
        if (version >= 3)
            Require(IrcChunk::Tra);
    }
    seen_[static_cast<std::size_t>(chunk)] = true;

    switch (chunk) {
    case IrcChunk::Tex:
        return ReadTextures(payload);
    case IrcChunk::Hea:
        def_.frameRate = static_cast<float>(payload.Byte());
        return true;
    case IrcChunk::Tra:
        return ReadTransforms(payload);
    case IrcChunk::Qua:
        return ReadQuads(payload, version);
    case IrcChunk::Emp:
        return ReadEmpties(payload);
    case IrcChunk::Bon:
        return ReadBones(payload);
    case IrcChunk::Act:
        return ReadAnimations(payload, version);
    case IrcChunk::Sha:
        return ReadShapes(payload);
    case IrcChunk::Irc:
        return true;
    }
    return true;
}

bool CharacterReader::ReadTextures(ChunkPayload& payload)
{
    const std::uint16_t count = payload.U16();
    if (!payload.Fits(count, kStringLengthBytes))
        return false;
    const const_string_range folder = GetFolderPath(PathRange(path_));
    def_.textures.resize(count);
    std::string name;
    for (Texture& texture : def_.textures) {
        payload.Reader().ReadString(name);
        if (payload.Failed())
            return false;
        texture = resolver_.GetTexture(NormalizePath(PathRange(JoinPath(folder, PathRange(name)))));
    }
    return true;
}

// Appended, so that keys an older "ACT" made before this chunk keep their entries.
bool CharacterReader::ReadTransforms(ChunkPayload& payload)
{
    const std::uint16_t translationCount = payload.U16();
    const std::uint16_t matrixCount = payload.U16();
    if (!payload.Fits(1, translationCount * kPointBytes + matrixCount * kAxesBytes))
        return false;
    const std::size_t translationsBefore = def_.translations.size();
    const std::size_t matricesBefore = def_.matrices.size();
    def_.translations.resize(translationsBefore + translationCount);
    def_.matrices.resize(matricesBefore + matrixCount);
    payload.Reader().ReadRaw(def_.translations.data() + translationsBefore, translationCount * kPointBytes);
    payload.Reader().ReadRaw(def_.matrices.data() + matricesBefore, matrixCount * kAxesBytes);
    return true;
}

bool CharacterReader::ReadQuads(ChunkPayload& payload, std::uint8_t version)
{
    const std::uint16_t count = payload.U16();
    const std::size_t transformBytes = version == 0 ? kMatrix44Bytes : kMatrix43Bytes;
    if (!payload.Fits(count, 4 + kStringLengthBytes + transformBytes))
        return false;
    def_.quads.resize(count);
    def_.quadIndex.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Definition::Quad& quad = def_.quads[i];
        quad.bone = payload.U16();
        quad.texture = payload.U16();
        quad.name = payload.Name();
        quad.transform = version == 0 ? payload.Matrix44() : payload.Matrix43();
        if (payload.Failed())
            return false;
        def_.quadIndex[quad.name.c_str()] = i;
    }
    ApplyAtlasScale();
    return true;
}

void CharacterReader::ApplyAtlasScale()
{
    const float atlasScale = resolver_.GetAtlasScale(path_);
    // A rule without a usable scale leaves the quads as drawn.
    if (atlasScale == 1.0f || !(atlasScale > 0.0f) || !std::isfinite(atlasScale))
        return;
    const double factor = 1.0 / static_cast<double>(atlasScale);
    for (Definition::Quad& quad : def_.quads)
        for (int row = 0; row < 2; ++row)
            for (float& value : quad.transform.m[row])
                value = static_cast<float>(value * factor);
}

bool CharacterReader::ReadEmpties(ChunkPayload& payload)
{
    const std::uint16_t count = payload.U16();
    if (!payload.Fits(count, 2 + kStringLengthBytes + kMatrix43Bytes + 1))
        return false;
    def_.empties.resize(count);
    for (Definition::Empty& empty : def_.empties) {
        empty.bone = payload.U16();
        empty.name = payload.Name();
        empty.transform = payload.Matrix43();
        const std::uint8_t properties = payload.Byte();
        if (payload.Failed() || !payload.Fits(properties, 2 * kStringLengthBytes))
            return false;
        empty.properties.resize(properties);
        for (auto& [key, value] : empty.properties) {
            key = payload.Name();
            value = payload.Name();
        }
        if (payload.Failed())
            return false;
    }
    return true;
}

bool CharacterReader::ReadBones(ChunkPayload& payload)
{
    const std::uint16_t count = payload.U16();
    // Without bones a frame takes no bytes, and a frame count could not be bounded by the file.
    if (count == 0 || !payload.Fits(count, 2 + kStringLengthBytes))
        return false;
    def_.bones.resize(count);
    def_.boneIndex.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Definition::Bone& bone = def_.bones[i];
        bone.parent = payload.U16();
        bone.name = payload.Name();
        if (payload.Failed())
            return false;
        def_.boneIndex[bone.name.c_str()] = i;
    }
    return true;
}

bool CharacterReader::ReadAnimations(ChunkPayload& payload, std::uint8_t version)
{
    const std::size_t boneCount = def_.bones.size();
    const std::size_t hiddenBits = def_.quads.size() + def_.empties.size();
    const std::size_t keyBytes = version == 0 ? kMatrix44Bytes : version < 3 ? kMatrix43Bytes : kPackedKeyBytes;
    const std::size_t frameBytes = boneCount * keyBytes + hiddenBits + (version >= 4 ? kStringLengthBytes : 0);

    const std::uint16_t count = payload.U16();
    if (!payload.Fits(count, kStringLengthBytes + 2))
        return false;
    // Room for as many frames as the chunk could hold, so the tables grow once.
    const std::size_t maxFrames = payload.Reader().Remaining() / frameBytes;
    def_.frames.reserve(def_.frames.size() + maxFrames);
    // Only one "ACT" fills the keys: packed as the file holds them, else counted from the entries
    // this chunk appends.
    if (version >= 3) {
        def_.boneKeys.StartPacked(maxFrames * boneCount);
    } else {
        def_.boneKeys.StartCounted(def_.translations.size(), def_.matrices.size());
        def_.translations.reserve(def_.translations.size() + maxFrames * boneCount);
        def_.matrices.reserve(def_.matrices.size() + maxFrames * boneCount);
    }
    def_.visibilitySets.Reserve(maxFrames, hiddenBits);
    def_.animations.resize(count);
    def_.animationIndex.reserve(count);
    const std::uint8_t* previousMarkerText = nullptr;
    std::size_t previousMarkerLength = 0;
    mapped_const_string_ref previousMarker;
    // Packed indexes are 16-bit in the file; their maximum is kept in lanes until the end.
    PackedLanes highest = NoPackedIndexes();
    // Each frame's packed keys and hidden bytes, copied and looked up as batches after the
    // animation's frames are found.
    std::vector<const std::uint8_t*> frameKeys;
    std::vector<const std::uint8_t*> hiddenSets;
    std::vector<std::uint32_t> setIndexes;
    for (std::uint32_t a = 0; a < count; ++a) {
        Definition::Animation& animation = def_.animations[a];
        animation.name = payload.Name();
        animation.firstFrame = static_cast<std::uint32_t>(def_.frames.size());
        animation.frameCount = payload.U16();
        if (payload.Failed() || !payload.Fits(animation.frameCount, frameBytes))
            return false;
        // The animation's tables are sized once and filled in place.
        const std::size_t keyCount = std::size_t{animation.frameCount} * boneCount;
        const std::size_t firstKey = def_.boneKeys.size();
        BoneKeyTable::PackedKey* packedKeys = nullptr;
        if (version >= 3)
            packedKeys = def_.boneKeys.AddPacked(keyCount);
        else
            def_.boneKeys.AddCounted(keyCount);
        def_.frames.resize(animation.firstFrame + std::size_t{animation.frameCount});
        // Below version 3 every key brings its own transform; a "TRA" read before keeps its entries.
        const std::size_t firstTranslation = def_.translations.size();
        const std::size_t firstMatrix = def_.matrices.size();
        if (version < 3) {
            def_.translations.resize(firstTranslation + keyCount);
            def_.matrices.resize(firstMatrix + keyCount);
        }
        frameKeys.resize(animation.frameCount);
        hiddenSets.resize(animation.frameCount);
        // The frames are walked with a pointer of their own, so that it stays in a register; the
        // payload moves past them once they are all read.
        const std::uint8_t* const start = payload.Here();
        const std::uint8_t* const end = start + payload.Reader().Remaining();
        const std::uint8_t* at = start;
        for (std::uint32_t f = 0; f < animation.frameCount; ++f) {
            // Keys, hidden bytes and the marker's length in one piece; the marker's text follows.
            if (static_cast<std::size_t>(end - at) < frameBytes)
                return false;
            const std::uint8_t* keys = at;
            at += frameBytes;
            if (version >= 3)
                frameKeys[f] = keys;
            else if (version == 0)
                SplitKeys<4>(keys, boneCount, def_, firstTranslation + f * boneCount, firstMatrix + f * boneCount);
            else
                SplitKeys<3>(keys, boneCount, def_, firstTranslation + f * boneCount, firstMatrix + f * boneCount);
            const std::uint8_t* hiddenBytes = keys + boneCount * keyBytes;
            hiddenSets[f] = hiddenBytes;
            if (version >= 4) {
                const std::uint8_t* lengthBytes = hiddenBytes + hiddenBits;
                const auto length = static_cast<std::uint16_t>(lengthBytes[0] | lengthBytes[1] << 8);
                // Frames without a marker keep the empty one they were made with.
                if (length != 0) {
                    if (static_cast<std::size_t>(end - at) < length)
                        return false;
                    const std::uint8_t* text = at;
                    at += length;
                    // A character uses few marker texts over and over: the last one is kept at hand.
                    if (length != previousMarkerLength || std::memcmp(text, previousMarkerText, length) != 0) {
                        previousMarker =
                            mapped_const_string_ref::InternRange(reinterpret_cast<const char*>(text), length);
                        previousMarkerText = text;
                        previousMarkerLength = length;
                    }
                    def_.frames[animation.firstFrame + f].marker = previousMarker;
                }
            }
        }
        payload.Reader().Skip(static_cast<std::size_t>(at - start));
        if (version >= 3)
            highest = CopyPackedFrames(frameKeys.data(), animation.frameCount, boneCount, packedKeys, highest);
        setIndexes.resize(animation.frameCount);
        def_.visibilitySets.FindOrAddEach(hiddenSets.data(), animation.frameCount, hiddenBits, setIndexes.data());
        Definition::Frame* frames = def_.frames.data() + animation.firstFrame;
        for (std::uint32_t f = 0; f < animation.frameCount; ++f) {
            frames[f].firstBoneKey = static_cast<std::uint32_t>(firstKey + f * boneCount);
            frames[f].visibilitySet = setIndexes[f];
        }
        // A rate of 0 would give an infinite or undefined length.
        const float lastFrame = static_cast<float>(static_cast<std::uint32_t>(animation.frameCount - 1u));
        animation.duration = def_.frameRate > 0.0f ? lastFrame / def_.frameRate : 0.0f;
        def_.animationIndex[animation.name.c_str()] = a;
    }
    // Packed keys point into the tables of "TRA", which came before.
    std::uint16_t highestTranslation = 0;
    std::uint16_t highestMatrix = 0;
    if (version >= 3 && !def_.boneKeys.empty())
        HighestIndexes(highest, &def_.boneKeys.From(0).packed[0], def_.boneKeys.size(), highestTranslation,
                       highestMatrix);
    return version < 3 || def_.boneKeys.empty() ||
           (highestTranslation < def_.translations.size() && highestMatrix < def_.matrices.size());
}

bool CharacterReader::ReadShapes(ChunkPayload& payload)
{
    const std::uint16_t count = payload.U16();
    if (!payload.Fits(count, kStringLengthBytes + 4))
        return false;
    const std::size_t first = def_.shapes.size();
    def_.shapes.resize(first + count);
    def_.shapeIndex.reserve(static_cast<std::uint32_t>(def_.shapes.size()));
    for (std::size_t i = first; i < def_.shapes.size(); ++i) {
        Definition::Shape& shape = def_.shapes[i];
        shape.name = payload.Name();
        shape.bone = payload.U16();
        shape.standalone = 1;
        const std::uint16_t points = payload.U16();
        if (payload.Failed() || !payload.Fits(points, kPointBytes))
            return false;
        shape.points.resize(points);
        payload.Reader().ReadRaw(shape.points.data(), points * kPointBytes);
        def_.shapeIndex[shape.name.c_str()] = static_cast<std::uint32_t>(i);
    }
    return true;
}

void CharacterReader::LinkShapes()
{
    // Most characters have no shapes: nothing to find, and every quad name would be hashed twice.
    if (def_.shapes.empty())
        return;
    for (Definition::Quad& quad : def_.quads) {
        const std::string_view name = quad.name.c_str();
        std::uint32_t shape = Definition::Find(def_.shapeIndex, name);
        if (shape == Definition::kNotFound) {
            const std::size_t underscore = name.find('_');
            if (underscore != std::string_view::npos)
                shape = Definition::Find(def_.shapeIndex, name.substr(0, underscore));
        }
        if (shape == Definition::kNotFound) {
            const std::size_t dot = name.rfind('.');
            if (dot != std::string_view::npos)
                shape = Definition::Find(def_.shapeIndex, name.substr(0, dot));
        }
        if (shape == Definition::kNotFound)
            continue;
        quad.shape = static_cast<std::int32_t>(shape);
        def_.shapes[shape].standalone = 0;
    }
}

void CharacterReader::PadVisibilitySets()
{
    def_.visibilitySets.PadTo(def_.quads.size() + def_.empties.size());
}

bool CharacterReader::IndexesHold() const
{
    const std::size_t bones = def_.bones.size();
    for (std::size_t b = 1; b < bones; ++b)
        if (def_.bones[b].parent >= b)
            return false;
    for (const Definition::Quad& quad : def_.quads)
        if (quad.bone >= bones || quad.texture >= def_.textures.size())
            return false;
    for (const Definition::Empty& empty : def_.empties)
        if (empty.bone >= bones)
            return false;
    for (const Definition::Shape& shape : def_.shapes)
        if (shape.bone >= bones)
            return false;
    return true;
}

} // namespace

void RigidCharacterDefinition::Load(const std::string& name, AssetHandler& handler)
{
    SetState(AssetLoading);
    SharedBytes bytes;
    fileSize_ = FileHandler::ReadFile(name, bytes, FileHandler::ContentRoot, false);
    TextureHandlerIrcResolver resolver(handler);
    Read(name, bytes.get(), fileSize_, resolver);
}

void RigidCharacterDefinition::Read(const std::string& path, const std::uint8_t* data, std::size_t size,
                                    IrcTextureResolver& resolver)
{
    SetState(AssetLoading);
    path_ = path;
    ResetTables();
    if (size == 0) {
        WarnContent(path, "character", "the file is empty; the character is left out");
        Clear();
        return;
    }
    try {
        if (!CharacterReader(*this, path_, resolver).Run(data, size)) {
            WarnContent(path, "character",
                        "its data runs past its end or points at nothing; the character is left out");
            Clear();
            return;
        }
    } catch (const RigidCharacterDefinitionException& error) {
        // A definition left loading would stay cached as such; nobody may read it half-filled.
        Clear();
        throw RigidCharacterDefinitionException(path_ + ": " + error.what());
    }
    SetState(AssetLoaded);
}

} // namespace qrn
