#pragma once
// One animated character made of bones and the parts drawn on them: placement, colour, the posed
// bone and part transforms in world units, bone overrides, part textures, the parts hidden this
// frame and child characters attached to bones.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Effects/AnimationPlayer.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn {

class RigidCharacter;

struct CharacterAttachment
{
    std::string name;
    std::int32_t bone = -1;
    std::int32_t mask = 0;
    // The owner's part it is drawn behind; -1 when none.
    std::int32_t drawBehindPart = -1;
    float depth = 0.0f;
    bool hidden = false;
    std::shared_ptr<RigidCharacter> character;
};

class RigidCharacter
{
public:
    static constexpr std::size_t kAimedCompoundBatch = 3;

    RigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition, std::string assetName);
    RigidCharacter(const RigidCharacter&) = delete;
    RigidCharacter& operator=(const RigidCharacter&) = delete;

    const RigidCharacterDefinition& GetDefinition() const { return *definition_; }
    const std::shared_ptr<const RigidCharacterDefinition>& GetDefinitionPtr() const { return definition_; }
    // The name it was spawned by.
    const std::string& GetAssetName() const { return assetName_; }

    AnimationPlayer& GetPlayer() { return *player_; }
    const AnimationPlayer& GetPlayer() const { return *player_; }
    std::size_t GetAimedCompoundCount() const { return aimedCompounds_.size(); }
    // Null out of range.
    AnimationPlayer* GetAimedCompound(std::int32_t index);
    // Three more players, each playing the layers of one aimed animation.
    void AddAimedCompounds();

    // Advances the players, shows the default parts again, and poses bones, parts and attachments.
    void Update(float dt);
    // Part and attachment transforms from the bone transforms as they stand (after they were changed).
    void RebuildParts();

    // World units; the bone's translation is its origin.
    const std::vector<BoneTransform>& GetBoneTransforms() const { return bones_; }
    std::vector<BoneTransform>& GetBoneTransforms() { return bones_; }
    const std::vector<BoneTransform>& GetPartTransforms() const { return parts_; }

    // Applied on top of the bone's local transform at each pose.
    void SetBoneOverride(const std::string& bone, const BoneTransform& transform);
    void RemoveBoneOverride(const std::string& bone);
    // Null when the bone has no override.
    const BoneTransform* FindBoneOverride(const std::string& bone) const;

    void SetPartTexture(const std::string& part, const std::string& texture);
    // The replacement, else the definition's texture.
    const std::string& GetPartTexture(std::int32_t part) const;

    // The parts hidden this frame; reset from the definition at each Update.
    void HidePart(std::int32_t part);
    bool IsPartHidden(std::int32_t part) const;

    // Own bones when mask < 0, then attachments whose mask shares a bit with it (searched with -1).
    bool FindBoneTransform(const std::string& name, BoneTransform& out, std::int32_t mask) const;
    CharacterAttachment* FindAttachment(const std::string& name);
    std::vector<CharacterAttachment>& GetAttachments() { return attachments_; }
    const std::vector<CharacterAttachment>& GetAttachments() const { return attachments_; }
    // Replaces an attachment of the same name; an unknown bone attaches to the root.
    void Attach(const std::string& name, const std::string& bone, std::int32_t mask,
                std::shared_ptr<RigidCharacter> child, const std::string& drawBehindPart, float depth);
    void ClearAttachments();

    Color4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    fpVector2 position;
    float depth = 0.0f;
    fpVector2 scale{1.0f, 1.0f};
    float rotation = 0.0f;

private:
    // Players and attachments' players; the hidden parts back to the definition's.
    void Advance(float dt);
    void ResetHiddenParts();
    // Bones, parts and attachments under the placement.
    void Pose(const BoneTransform& placement);
    // The bone's transform, or the placement for an index that does not come before child.
    const BoneTransform& ParentTransform(std::int32_t parent, std::int32_t child) const;
    // The posed bone, or the placement for an unknown one.
    const BoneTransform& BoneOrPlacement(std::int32_t bone) const;

    std::shared_ptr<const RigidCharacterDefinition> definition_;
    std::string assetName_;
    std::unique_ptr<AnimationPlayer> player_;
    std::vector<std::unique_ptr<AnimationPlayer>> aimedCompounds_;
    std::vector<BoneTransform> bones_;
    std::vector<BoneTransform> parts_;
    std::vector<std::pair<std::string, BoneTransform>> overrides_;
    std::vector<std::string> partTextures_;
    std::vector<bool> hiddenParts_;
    std::vector<CharacterAttachment> attachments_;
    BoneTransform placement_;
};

} // namespace qrn
