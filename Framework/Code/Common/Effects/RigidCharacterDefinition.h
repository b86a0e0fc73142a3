#pragma once
// Asset of kind "Character": one rigid-character file (".irc"): flat textured quads riding on a bone
// hierarchy, named locators (empties), collision shapes and frame-by-frame animations.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Containers/UninitializedAllocator.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Effects/BoneKeyTable.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"
#include "Framework/Code/Common/Effects/VisibilitySets.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

class IrcTextureResolver;

// A structural fault of a character file (bad tag, version, order, duplicate or missing chunk).
class RigidCharacterDefinitionException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class RigidCharacterDefinition : public Asset
{
public:
    using BoneKey = qrn::BoneKey;
    struct Frame
    {
        // Bone b's key in this frame is boneKeys[firstBoneKey + b].
        std::uint32_t firstBoneKey = 0;
        std::uint32_t visibilitySet = 0;
        // Empty when the frame has none.
        mapped_const_string_ref marker;
    };
    struct Quad
    {
        std::uint32_t bone = 0;
        std::uint32_t texture = 0;
        mapped_const_string_ref name;
        // Relative to the bone.
        fpMatrix43 transform;
        // Index into shapes; -1 when none is linked.
        std::int32_t shape = -1;
    };
    struct Empty
    {
        mapped_const_string_ref name;
        std::uint32_t bone = 0;
        fpMatrix43 transform;
        // Key, value; in file order.
        std::vector<std::pair<mapped_const_string_ref, mapped_const_string_ref>> properties;
    };
    struct Bone
    {
        // Below the bone's own index, except for the root (bone 0).
        std::uint32_t parent = 0;
        mapped_const_string_ref name;
    };
    struct Animation
    {
        mapped_const_string_ref name;
        // Seconds: (frameCount - 1) / frameRate.
        float duration = 0.0f;
        std::uint32_t firstFrame = 0;
        std::uint32_t frameCount = 0;
    };
    struct Shape
    {
        mapped_const_string_ref name;
        std::uint32_t bone : 31;
        // Set while no quad links to the shape.
        std::uint32_t standalone : 1;
        // Corners in the bone's space.
        std::vector<fpVector3> points;

        Shape() : bone(0), standalone(1) {}
    };
    // One bit per quad, then one per empty; a set bit means hidden. Sets read before the empties
    // were known are padded with clear bits, so every set covers all quads and empties.
    using VisibilitySet = qrn::VisibilitySet;
    // Keys point at interned text, which lives as long as the process.
    using NameIndex = HashMapRH<std::string_view, std::uint32_t>;
    static constexpr float kNameIndexLoad = 0.9f;
    static constexpr float kDefaultFrameRate = 60.0f;

    RigidCharacterDefinition();
    ~RigidCharacterDefinition() override;

    // Empties every table and index (the indexes keep their buckets) and marks the asset failed.
    // The path and frameRate stay.
    void Clear();
    // The index of the first stored set equal to bits (same count and bits), else of a new copy.
    std::uint32_t FindOrAddVisibilitySet(const std::vector<bool>& bits);
    // The same for a frame's hidden bytes as a file holds them (non-zero: hidden), without building
    // a set unless it is new.
    std::uint32_t FindOrAddVisibilitySet(const std::uint8_t* hiddenBytes, std::size_t count);

    // Bone b's transform in a frame, from its key. Inline: posing asks for every bone of every track.
    fpMatrix43 GetKeyTransform(const BoneKey& key) const
    {
        fpMatrix43 transform;
        const std::array<float, 9>& axes = matrices[key.matrix];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                transform.m[row][column] = axes[static_cast<std::size_t>(row * 3 + column)];
        const fpVector3& t = translations[key.translation];
        transform.t[0] = t.x;
        transform.t[1] = t.y;
        transform.t[2] = t.z;
        return transform;
    }
    // ~0u when absent.
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;
    static std::uint32_t Find(const NameIndex& index, std::string_view name);

    float frameRate = kDefaultFrameRate;
    // The key tables are sized before they are read into, so they are not zero-filled first.
    template <class T>
    using KeyTable = std::vector<T, UninitializedAllocator<T>>;
    KeyTable<fpVector3> translations;
    KeyTable<std::array<float, 9>> matrices;
    BoneKeyTable boneKeys;
    std::vector<Frame> frames;
    VisibilitySetTable visibilitySets;
    std::vector<Quad> quads;
    std::vector<Bone> bones;
    std::vector<Empty> empties;
    std::vector<Animation> animations;
    std::vector<Shape> shapes;
    std::vector<Texture> textures;
    NameIndex quadIndex{0, kNameIndexLoad};
    NameIndex boneIndex{0, kNameIndexLoad};
    NameIndex animationIndex{0, kNameIndexLoad};
    NameIndex shapeIndex{0, kNameIndexLoad};

    // Reads the content file; textures come from the handler's texture handler (none without one).
    // Ends loaded, or failed (an empty, missing or overrunning file, or tables that do not hold
    // together); a structural fault marks it failed and throws RigidCharacterDefinitionException.
    void Load(const std::string& name, AssetHandler& handler) override;
    // Load over bytes in memory; path names the file (textures are found beside it).
    void Read(const std::string& path, const std::uint8_t* data, std::size_t size, IrcTextureResolver& resolver);
    size_t GetFileSize() const { return fileSize_; }

    // The file the character came from; textures are found beside it.
    const std::string& GetPath() const { return path_; }

private:
    void ResetTables();

    size_t fileSize_ = 0;
    std::string path_;
};

} // namespace qrn
