#pragma once
// One placed, animated copy of a rigid character: its animation player, the placement of its root,
// the world transforms of every bone and quad, per-bone overrides and per-quad textures, and other
// characters attached to its bones, drawn in the parent's quad order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Core/Bounds.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Effects/AnimationPlayer.h"
#include "Framework/Code/Common/Effects/BoneTransform.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

class ITextureBatch;
class RigidCharacterDefinition;

class RigidCharacter
{
public:
    // Slot of an attachment drawn after every quad.
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    // Mask bit that selects the character's own bones and quads.
    static constexpr std::uint32_t kOwnMask = 0x80000000u;
    static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;

    struct Attachment
    {
        std::string name;
        // The parent's bone it rides on.
        std::uint32_t bone = 0;
        // Bits that select it in bone searches and bounds.
        std::uint32_t mask = 0;
        // The quad before which it is drawn; kNoSlot when none.
        std::uint32_t slot = kNoSlot;
        bool hidden = false;
        std::shared_ptr<RigidCharacter> character;
    };

    // definition: loaded, never null.
    explicit RigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition);
    virtual ~RigidCharacter();
    RigidCharacter(const RigidCharacter&) = delete;
    RigidCharacter& operator=(const RigidCharacter&) = delete;

    const RigidCharacterDefinition& GetDefinition() const { return *definition_; }
    const std::shared_ptr<const RigidCharacterDefinition>& GetDefinitionPtr() const { return definition_; }

    // Steps the player and poses bones, quads and attachments; parent places the root when given.
    void Update(float dt, const fpMatrix43* parent = nullptr);
    // Quad transforms from the bone transforms as they stand (after a caller changed bones).
    void UpdateQuadTransforms();
    // override · pose when the bone has an override, else the pose.
    fpMatrix43 GetBoneLocalTransform(std::uint32_t bone) const;
    // An unknown bone or quad name changes nothing.
    void SetBoneOverride(std::string_view bone, const fpMatrix43& transform);
    void ClearBoneOverride(std::string_view bone);
    // Null when the bone has none.
    const fpMatrix43* FindBoneOverride(std::string_view bone) const;
    void SetQuadTexture(std::string_view quad, const Texture& texture);
    // The replacement when it has a picture, else the definition's texture.
    const Texture& GetQuadTexture(std::uint32_t quad) const;

    // An unknown bone name attaches nothing; an empty or unknown quad name draws it after all quads.
    void Attach(const std::string& name, std::string_view bone, std::uint32_t mask,
                std::shared_ptr<RigidCharacter> character, std::string_view quad, float depth);
    // Exact name; null when none.
    Attachment* FindAttachment(std::string_view name);
    // Own bones with kOwnMask; attachments whose mask shares another bit, searched whole.
    bool FindBoneTransform(std::string_view bone, fpMatrix43& out, std::uint32_t mask) const;
    // (x, y, width, height) of the visible quads and the selected attachments; the position with no
    // size when nothing counts.
    fpRect GetBounds(std::uint32_t mask) const;

    void Draw(ITextureBatch& batch, const Color4& tint) const;
    void DrawWhite(ITextureBatch& batch) const;

    Color4 tint{1.0f, 1.0f, 1.0f, 1.0f};
    AnimationPlayer player;
    std::uint32_t kind = 0;
    fpVector2 position;
    // Translation z of the root and of every quad.
    float depth = 0.0f;
    // Negative mirrors.
    fpVector2 scale{1.0f, 1.0f};
    // Radians.
    float angle = 0.0f;
    std::vector<fpMatrix43> boneTransforms;
    std::vector<fpMatrix43> quadTransforms;
    // Stable-sorted by slot.
    std::vector<Attachment> attachments;

private:
    void AddQuadBounds(fpBox& box) const;

    std::shared_ptr<const RigidCharacterDefinition> definition_;
    std::vector<Texture> quadTextures_;
    HashMapRH<std::uint32_t, fpMatrix43> boneOverrides_;
};

} // namespace qrn
