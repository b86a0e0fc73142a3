#include "Framework/Code/Common/Effects/RigidCharacter.h"

#include <algorithm>

namespace qrn {

RigidCharacter::RigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition, std::string assetName)
    : definition_(std::move(definition)), assetName_(std::move(assetName)),
      player_(std::make_unique<AnimationPlayer>(definition_)), bones_(definition_->GetBones().size()),
      parts_(definition_->GetParts().size()), partTextures_(definition_->GetParts().size()),
      hiddenParts_(definition_->GetParts().size(), false)
{
    ResetHiddenParts();
    Pose(PlacementTransform(position, rotation, scale));
}

AnimationPlayer* RigidCharacter::GetAimedCompound(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= aimedCompounds_.size())
        return nullptr;
    return aimedCompounds_[static_cast<std::size_t>(index)].get();
}

void RigidCharacter::AddAimedCompounds()
{
    for (std::size_t i = 0; i < kAimedCompoundBatch; ++i)
        aimedCompounds_.push_back(std::make_unique<AnimationPlayer>(definition_));
}

void RigidCharacter::Advance(float dt)
{
    player_->Update(dt);
    for (auto& compound : aimedCompounds_)
        compound->Update(dt);
    ResetHiddenParts();
    for (CharacterAttachment& attachment : attachments_)
        attachment.character->Advance(dt);
}

void RigidCharacter::Update(float dt)
{
    Advance(dt);
    Pose(PlacementTransform(position, rotation, scale));
}

void RigidCharacter::ResetHiddenParts()
{
    const auto& parts = definition_->GetParts();
    for (std::size_t i = 0; i < parts.size(); ++i)
        hiddenParts_[i] = parts[i].hiddenByDefault;
}

void RigidCharacter::Pose(const BoneTransform& placement)
{
    placement_ = placement;
    const auto& bones = definition_->GetBones();
    // The base layer's animation holds its first frame; the other layers blend nothing yet.
    const AnimationTrack* base = player_->FindTrack(0);
    const CharacterAnimation* animation = base != nullptr ? base->animation : nullptr;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        BoneTransform local =
            animation != nullptr && i < animation->firstFrame.size() ? animation->firstFrame[i] : bones[i].rest;
        if (const BoneTransform* extra = FindBoneOverride(bones[i].name))
            local = ComposeTransform(*extra, local);
        bones_[i] = ComposeTransform(local, ParentTransform(bones[i].parent, static_cast<std::int32_t>(i)));
    }
    RebuildParts();
}

const BoneTransform& RigidCharacter::ParentTransform(std::int32_t parent, std::int32_t child) const
{
    // A parent index that does not come before its child is taken as none.
    if (parent < 0 || parent >= child)
        return placement_;
    return bones_[static_cast<std::size_t>(parent)];
}

const BoneTransform& RigidCharacter::BoneOrPlacement(std::int32_t bone) const
{
    return ParentTransform(bone, static_cast<std::int32_t>(bones_.size()));
}

void RigidCharacter::RebuildParts()
{
    const auto& parts = definition_->GetParts();
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts_[i] = ComposeTransform(parts[i].transform, BoneOrPlacement(parts[i].bone));
    for (CharacterAttachment& attachment : attachments_)
        attachment.character->Pose(BoneOrPlacement(attachment.bone));
}

void RigidCharacter::SetBoneOverride(const std::string& bone, const BoneTransform& transform)
{
    for (auto& entry : overrides_) {
        if (entry.first == bone) {
            entry.second = transform;
            return;
        }
    }
    overrides_.emplace_back(bone, transform);
}

void RigidCharacter::RemoveBoneOverride(const std::string& bone)
{
    std::erase_if(overrides_, [&](const auto& entry) { return entry.first == bone; });
}

const BoneTransform* RigidCharacter::FindBoneOverride(const std::string& bone) const
{
    for (const auto& entry : overrides_) {
        if (entry.first == bone)
            return &entry.second;
    }
    return nullptr;
}

void RigidCharacter::SetPartTexture(const std::string& part, const std::string& texture)
{
    const std::int32_t index = definition_->FindPart(part);
    if (index >= 0)
        partTextures_[static_cast<std::size_t>(index)] = texture;
}

const std::string& RigidCharacter::GetPartTexture(std::int32_t part) const
{
    const std::string& replacement = partTextures_.at(static_cast<std::size_t>(part));
    return replacement.empty() ? definition_->GetParts()[static_cast<std::size_t>(part)].texture : replacement;
}

void RigidCharacter::HidePart(std::int32_t part)
{
    if (part >= 0 && static_cast<std::size_t>(part) < hiddenParts_.size())
        hiddenParts_[static_cast<std::size_t>(part)] = true;
}

bool RigidCharacter::IsPartHidden(std::int32_t part) const
{
    return part >= 0 && static_cast<std::size_t>(part) < hiddenParts_.size() &&
           hiddenParts_[static_cast<std::size_t>(part)];
}

bool RigidCharacter::FindBoneTransform(const std::string& name, BoneTransform& out, std::int32_t mask) const
{
    if (mask < 0) {
        const std::int32_t bone = definition_->FindBone(name);
        if (bone >= 0) {
            out = bones_[static_cast<std::size_t>(bone)];
            return true;
        }
    }
    for (const CharacterAttachment& attachment : attachments_) {
        if ((attachment.mask & mask) != 0 && attachment.character->FindBoneTransform(name, out, -1))
            return true;
    }
    return false;
}

CharacterAttachment* RigidCharacter::FindAttachment(const std::string& name)
{
    for (CharacterAttachment& attachment : attachments_) {
        if (attachment.name == name)
            return &attachment;
    }
    return nullptr;
}

void RigidCharacter::Attach(const std::string& name, const std::string& bone, std::int32_t mask,
                            std::shared_ptr<RigidCharacter> child, const std::string& drawBehindPart, float depth)
{
    CharacterAttachment attachment;
    attachment.name = name;
    attachment.bone = definition_->FindBone(bone);
    attachment.mask = mask;
    attachment.drawBehindPart = definition_->FindPart(drawBehindPart);
    attachment.depth = depth;
    attachment.character = std::move(child);
    attachment.character->Pose(BoneOrPlacement(attachment.bone));
    if (CharacterAttachment* existing = FindAttachment(name))
        *existing = std::move(attachment);
    else
        attachments_.push_back(std::move(attachment));
}

void RigidCharacter::ClearAttachments()
{
    attachments_.clear();
}

} // namespace qrn
