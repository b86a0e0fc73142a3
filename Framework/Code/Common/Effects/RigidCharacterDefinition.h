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
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"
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

// The stand-in model below (CharacterBone, CharacterPart, HitShape, CharacterAnimation and the
// Add/Find/Get members that use them) is going away once its users read the file model.

struct CharacterBone
{
    std::string name;
    // -1 for the root. Taken as it comes (as from a file): users check it before following it.
    std::int32_t parent = -1;
    // Local to the parent, as the bone stands when no animation moves it.
    BoneTransform rest;
};

struct CharacterPart
{
    std::string name;
    std::int32_t bone = 0;
    // Local to the bone.
    BoneTransform transform;
    // -1 when the part has none.
    std::int32_t hitShape = -1;
    // The outline drawn, in the part's own space; the drawn bounds come from it.
    std::vector<fpVector2> mesh;
    std::string texture;
    // Not drawn unless shown.
    bool hiddenByDefault = false;
};

struct HitShape
{
    std::int32_t identifier = 0;
    std::int32_t bone = 0;
    // Bit 0: always tested, even without a visible part using it.
    std::uint32_t flags = 0;
    // In the bone's space.
    std::vector<fpVector3> points;
};

struct AnimationMarker
{
    float time = 0.0f;
    std::string name;
};

struct CharacterAnimation
{
    std::string name;
    // Seconds.
    float length = 0.0f;
    // Ordered by time.
    std::vector<AnimationMarker> markers;
    // Local transforms of every bone at time 0; empty means the bones' rest transforms.
    std::vector<BoneTransform> firstFrame;
};

class RigidCharacterDefinition : public Asset
{
public:
    struct BoneKey
    {
        // Indexes into translations and matrices; 32 bits so that large files cannot wrap them.
        std::uint32_t translation = 0;
        std::uint32_t matrix = 0;
    };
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
    using VisibilitySet = std::vector<bool>;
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
    std::uint32_t FindOrAddVisibilitySet(const VisibilitySet& bits);
    // The same for a frame's hidden bytes as a file holds them (non-zero: hidden), without building
    // a set unless it is new.
    std::uint32_t FindOrAddVisibilitySet(const std::uint8_t* hiddenBytes, std::size_t count);

    // Bone b's transform in a frame, from its key.
    fpMatrix43 GetKeyTransform(const BoneKey& key) const;
    // ~0u when absent.
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;
    static std::uint32_t Find(const NameIndex& index, std::string_view name);

    float frameRate = kDefaultFrameRate;
    std::vector<fpVector3> translations;
    std::vector<std::array<float, 9>> matrices;
    std::vector<BoneKey> boneKeys;
    std::vector<Frame> frames;
    std::vector<VisibilitySet> visibilitySets;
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
    void SetPath(const std::string& path) { path_ = path; }

    // Each returns the new index.
    std::int32_t AddBone(const std::string& name, std::int32_t parent, const BoneTransform& rest);
    std::int32_t AddPart(const CharacterPart& part);
    std::int32_t AddHitShape(const std::string& name, const HitShape& shape);
    void AddAnimation(const CharacterAnimation& animation);

    // -1 when absent.
    std::int32_t FindBone(const std::string& name) const;
    std::int32_t FindPart(const std::string& name) const;
    std::int32_t FindHitShape(const std::string& name) const;
    // Null when absent.
    const CharacterAnimation* FindAnimation(const std::string& name) const;
    // Local transforms of every bone in the first frame of the animation (rest transforms where it
    // gives none).
    std::vector<BoneTransform> GetFirstFrame(const CharacterAnimation& animation) const;

    const std::vector<CharacterBone>& GetBones() const { return bones_; }
    const std::vector<CharacterPart>& GetParts() const { return parts_; }
    const std::vector<HitShape>& GetHitShapes() const { return hitShapes_; }
    const std::vector<std::string>& GetHitShapeNames() const { return hitShapeNames_; }
    const std::vector<CharacterAnimation>& GetAnimations() const { return animations_; }

private:
    void ResetTables();

    template <class BitAt>
    std::uint32_t FindOrAddSet(std::size_t count, const BitAt& bitAt);

    // The first set with each bit hash; sets whose hash another set took are found by a scan.
    HashMapRH<std::uint64_t, std::uint32_t> visibilitySetIndex_;
    size_t fileSize_ = 0;
    std::string path_;
    std::vector<CharacterBone> bones_;
    std::vector<CharacterPart> parts_;
    std::vector<HitShape> hitShapes_;
    std::vector<std::string> hitShapeNames_;
    std::vector<CharacterAnimation> animations_;
};

} // namespace qrn
