#pragma once
// Asset of kind "Character": one rigid-character file (".irc"). The file format is read later; until
// then the model below is built in code: bones with parents and first-frame transforms, parts (hit
// shape, mesh, texture), hit shapes and animations with their lengths and markers.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"
#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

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
    void Load(const std::string& name, AssetHandler& handler) override;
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
    size_t fileSize_ = 0;
    std::string path_;
    std::vector<CharacterBone> bones_;
    std::vector<CharacterPart> parts_;
    std::vector<HitShape> hitShapes_;
    std::vector<std::string> hitShapeNames_;
    std::vector<CharacterAnimation> animations_;
};

} // namespace qrn
