#pragma once
// Writes character (".irc") files: from a description built in code (the authoring tool and tests),
// or chunk by chunk with sizes and lengths that need not add up (hostile test files).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"

namespace qrn {

class RigidCharacterDefinition;

struct IrcDescription
{
    struct Bone
    {
        std::string name;
        // Below the bone's own index; ignored for bone 0.
        std::uint32_t parent = 0;
    };
    struct Quad
    {
        std::string name;
        std::uint32_t bone = 0;
        std::uint32_t texture = 0;
        fpMatrix43 transform;
    };
    struct Empty
    {
        std::string name;
        std::uint32_t bone = 0;
        fpMatrix43 transform;
        std::vector<std::pair<std::string, std::string>> properties;
    };
    struct Shape
    {
        std::string name;
        std::uint32_t bone = 0;
        std::vector<fpVector3> points;
    };
    struct Frame
    {
        // One per bone, relative to its parent; missing ones are the identity.
        std::vector<fpMatrix43> bones;
        // Quads, then empties; missing ones are shown.
        std::vector<bool> hidden;
        std::string marker;
    };
    struct Animation
    {
        std::string name;
        std::vector<Frame> frames;
    };
    struct ExtraChunk
    {
        std::string tag;
        std::uint8_t version = 0;
        std::vector<std::uint8_t> payload;
    };
    struct Format
    {
        std::uint8_t quaVersion = 1;
        std::uint8_t actVersion = 4;
        // Chunk tags in file order after "IRC"; a tag listed twice is written twice. Empty: TEX, HEA,
        // TRA (ACT from version 3), QUA, EMP (when there are empties or ACT is from version 2), BON,
        // SHA (when there are shapes), ACT, then the extra chunks.
        std::vector<std::string> order;
        // Shapes per "SHA" chunk, in order; empty: one chunk with all of them.
        std::vector<std::uint32_t> shapeChunks;
        // Each takes the place of the next chunk of its tag in the order (instead of the chunk made
        // from the description); the ones left over come after the rest.
        std::vector<ExtraChunk> extra;
    };

    // Frames per second, one byte in the file.
    std::uint8_t frameRate = 30;
    // Relative to the character file's folder.
    std::vector<std::string> textures;
    std::vector<Bone> bones;
    std::vector<Quad> quads;
    std::vector<Empty> empties;
    std::vector<Shape> shapes;
    std::vector<Animation> animations;
    Format format;
};

// Scale (sx, sy), then a turn by degrees (positive turns x towards y), then the move to (x, y, z).
fpMatrix43 MakeIrcTransform(float x, float y, float z, float degrees, float sx = 1.0f, float sy = 1.0f);

// What a loaded definition holds, as a description with the given chunk versions. Texture names
// are not kept by a definition; pass the ones it was read with.
IrcDescription DescribeCharacter(const RigidCharacterDefinition& definition, std::vector<std::string> textures,
                                 std::uint8_t quaVersion = 1, std::uint8_t actVersion = 4);

class IrcWriter
{
public:
    // Starts with the "IRC" chunk unless told not to.
    explicit IrcWriter(bool withIrcChunk = true);

    static std::vector<std::uint8_t> Write(const IrcDescription& description);
    // Creates the folders; errors are AssertReleaseErrors.
    static void SaveFile(const IrcDescription& description, const std::string& filePath);

    // Appends the description's chunks; returns the index of its first one.
    std::size_t AddDescription(const IrcDescription& description);
    // Returns the chunk's index. The tag is written as given (its first three bytes, zero-padded).
    std::size_t AddChunk(const std::string& tag, std::uint8_t version, std::vector<std::uint8_t> payload);
    std::size_t GetChunkCount() const { return chunks_.size(); }
    // The size field written for the chunk, whatever its payload.
    void OverrideSize(std::size_t chunk, std::uint32_t size);
    // The file ends after byteCount bytes.
    void TruncateAt(std::size_t byteCount);
    std::vector<std::uint8_t> Bytes() const;

private:
    struct Chunk
    {
        std::string tag;
        std::uint8_t version = 0;
        std::vector<std::uint8_t> payload;
        bool sizeOverridden = false;
        std::uint32_t size = 0;
    };

    std::vector<Chunk> chunks_;
    std::size_t truncateAt_ = static_cast<std::size_t>(-1);
};

} // namespace qrn
