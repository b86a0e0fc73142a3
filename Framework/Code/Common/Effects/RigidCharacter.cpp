/*
 * Poses, measures and draws one character made of flat quads on bones. Update steps the player,
 * composes the bones from the root down, derives the quad transforms from them and then updates
 * the attachments, each placed by its bone. Bounds, bone searches and drawing only read these
 * stored transforms, so they show the pose of the last Update. Attach keeps the attachments sorted
 * by slot, because Draw walks them and the quads side by side.
 */
#include "Framework/Code/Common/Effects/RigidCharacter.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"

namespace qrn {

namespace {

// Scale, then rotation, then the move to (position, depth).
fpMatrix43 RootPlacement(const fpVector2& position, float depth, const fpVector2& scale, float angle)
{
    float c = 1.0f;
    float s = 0.0f;
    if (angle != 0.0f) {
        c = std::cos(angle);
        s = std::sin(angle);
    }
    fpMatrix43 w;
    // Rows are the axes: a quarter turn with scale (2, 1) makes the x axis (0, 2) and the y axis
    // (-1, 0).
    w.m[0][0] = scale.x * c;
    w.m[0][1] = scale.x * s;
    w.m[1][0] = -scale.y * s;
    w.m[1][1] = scale.y * c;
    w.t[0] = position.x;
    w.t[1] = position.y;
    w.t[2] = depth;
    return w;
}

// The batch's matrix of a quad transform: its rows, with the homogeneous column (0, 0, 0, 1).
Matrix4 QuadMatrix(const fpMatrix43& t)
{
    Matrix4 matrix;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            matrix.m[row * 4 + col] = t.m[row][col];
        matrix.m[row * 4 + 3] = 0.0f;
    }
    for (int col = 0; col < 3; ++col)
        matrix.m[12 + col] = t.t[col];
    matrix.m[15] = 1.0f;
    return matrix;
}

} // namespace

// Members are initialised in the order of their declaration. definition_ is declared after player
// and the transform vectors, so the argument is still whole when they read it; declaring it before
// them would leave them a moved-from pointer.
RigidCharacter::RigidCharacter(std::shared_ptr<const RigidCharacterDefinition> definition)
    : player(*definition), boneTransforms(definition->bones.size()), quadTransforms(definition->quads.size()),
      definition_(std::move(definition))
{}

RigidCharacter::~RigidCharacter()
{
    // Children go before the parent's own state.
    attachments.clear();
}

void RigidCharacter::Update(float dt, const fpMatrix43* parent)
{
    player.UpdateNested(dt);
    player.Update(dt);
    player.Evaluate();
    const auto& bones = definition_->bones;
    if (!bones.empty()) {
        // The local transform stands on the left and its parent on the right: pose, then root
        // placement, then the parent's bone. An attached character's position, scale and angle are
        // therefore relative to the bone it rides on.
        boneTransforms[0] = ComposeTransform(player.pose[0], RootPlacement(position, depth, scale, angle));
        if (parent != nullptr)
            boneTransforms[0] = ComposeTransform(boneTransforms[0], *parent);
    }
    // Parents have lower indexes, so one forward pass is enough: bone 3 with parent 1 reads an
    // entry already finished in this update.
    for (std::uint32_t i = 1; i < bones.size(); ++i) {
        QRN_ASSERT(bones[i].parent < i, "a bone's parent comes before it");
        boneTransforms[i] = ComposeTransform(GetBoneLocalTransform(i), boneTransforms[bones[i].parent]);
    }
    UpdateQuadTransforms();
    // Runs after the bone loop, since each child is placed by a bone transform of this update.
    // Hidden attachments are stepped too, so their animation goes on while they are not drawn.
    for (Attachment& attachment : attachments)
        attachment.character->Update(dt, &boneTransforms[attachment.bone]);
}

void RigidCharacter::UpdateQuadTransforms()
{
    const auto& quads = definition_->quads;
    for (std::size_t q = 0; q < quads.size(); ++q) {
        // Quads lie flat in the character's plane at its depth.
        fpMatrix43 t = ComposeTransform(quads[q].transform, boneTransforms[quads[q].bone]);
        // Dropping the z parts of the axes leaves the flat projection, so a bone turned out of the
        // plane makes its quads look shorter. The bone's own z is replaced by depth as well.
        t.m[0][2] = 0.0f;
        t.m[1][2] = 0.0f;
        t.m[2][2] = 0.0f;
        t.t[2] = depth;
        quadTransforms[q] = t;
    }
}

fpMatrix43 RigidCharacter::GetBoneLocalTransform(std::uint32_t bone) const
{
    // The override goes before the pose, so it acts in the bone's own space and still follows the
    // animation.
    if (!boneOverrides_.empty()) {
        if (const fpMatrix43* extra = boneOverrides_.find_value(bone))
            return ComposeTransform(*extra, player.pose[bone]);
    }
    return player.pose[bone];
}

// Replaces an earlier override of the bone. boneTransforms is left as it is; the change shows
// after the next Update.
void RigidCharacter::SetBoneOverride(std::string_view bone, const fpMatrix43& transform)
{
    const std::uint32_t index = RigidCharacterDefinition::Find(definition_->boneIndex, bone);
    if (index != RigidCharacterDefinition::kNotFound)
        boneOverrides_[index] = transform;
}

void RigidCharacter::ClearBoneOverride(std::string_view bone)
{
    const std::uint32_t index = RigidCharacterDefinition::Find(definition_->boneIndex, bone);
    if (index != RigidCharacterDefinition::kNotFound)
        boneOverrides_.erase(index);
}

const fpMatrix43* RigidCharacter::FindBoneOverride(std::string_view bone) const
{
    const std::uint32_t index = RigidCharacterDefinition::Find(definition_->boneIndex, bone);
    return index == RigidCharacterDefinition::kNotFound ? nullptr : boneOverrides_.find_value(index);
}

void RigidCharacter::SetQuadTexture(std::string_view quad, const Texture& texture)
{
    const std::uint32_t index = RigidCharacterDefinition::Find(definition_->quadIndex, quad);
    if (index == RigidCharacterDefinition::kNotFound)
        return;
    // Grows only as far as needed: a first replacement for quad 5 makes six entries.
    // GetQuadTexture passes over entries without a physical texture, so storing such a texture
    // brings the definition's own back.
    if (quadTextures_.size() <= index)
        quadTextures_.resize(index + 1);
    quadTextures_[index] = texture;
}

// The reference may point into quadTextures_; a SetQuadTexture that grows the vector invalidates
// it.
const Texture& RigidCharacter::GetQuadTexture(std::uint32_t quad) const
{
    if (quad < quadTextures_.size() && quadTextures_[quad].physical != nullptr)
        return quadTextures_[quad];
    return definition_->textures[definition_->quads[quad].texture];
}

void RigidCharacter::Attach(const std::string& name, std::string_view bone, std::uint32_t mask,
                            std::shared_ptr<RigidCharacter> character, std::string_view quad, float depth_)
{
    QRN_ASSERT(character != nullptr, "an attachment has a character");
    const std::uint32_t boneIndex = RigidCharacterDefinition::Find(definition_->boneIndex, bone);
    if (boneIndex == RigidCharacterDefinition::kNotFound || character == nullptr)
        return;
    std::uint32_t slot = kNoSlot;
    if (!quad.empty()) {
        const std::uint32_t quadIndex = RigidCharacterDefinition::Find(definition_->quadIndex, quad);
        if (quadIndex != RigidCharacterDefinition::kNotFound)
            slot = quadIndex;
    }
    // A known name reuses its entry: the new character replaces the old one, and hidden is reset
    // below.
    Attachment* attachment = FindAttachment(name);
    if (attachment == nullptr) {
        attachments.emplace_back();
        attachment = &attachments.back();
        attachment->name = name;
    }
    attachment->bone = boneIndex;
    attachment->mask = mask;
    attachment->slot = slot;
    attachment->hidden = false;
    attachment->character = std::move(character);
    attachment->character->depth = depth_;
    // kNoSlot is the largest value, so those entries sort last: slots 4, kNoSlot, 2 become 2, 4,
    // kNoSlot. Equal slots keep their order.
    std::stable_sort(attachments.begin(), attachments.end(),
                     [](const Attachment& a, const Attachment& b) { return a.slot < b.slot; });
}

// The pointer goes stale once Attach adds or sorts entries. A slot changed through it would break
// the order Draw relies on; Attach sorts again.
RigidCharacter::Attachment* RigidCharacter::FindAttachment(std::string_view name)
{
    for (Attachment& attachment : attachments) {
        if (attachment.name == name)
            return &attachment;
    }
    return nullptr;
}

bool RigidCharacter::FindBoneTransform(std::string_view bone, fpMatrix43& out, std::uint32_t mask) const
{
    // Own bones come first, so they win over a bone of the same name in an attachment. out is
    // written only on success.
    if ((mask & kOwnMask) != 0) {
        const std::uint32_t index = RigidCharacterDefinition::Find(definition_->boneIndex, bone);
        if (index != RigidCharacterDefinition::kNotFound) {
            out = boneTransforms[index];
            return true;
        }
    }
    if ((mask & ~kOwnMask) == 0)
        return false;
    for (const Attachment& attachment : attachments) {
        if ((attachment.mask & mask) != 0 && attachment.character->FindBoneTransform(bone, out, kEverything))
            return true;
    }
    return false;
}

void RigidCharacter::AddQuadBounds(fpBox& box) const
{
    for (std::uint32_t q = 0; q < quadTransforms.size(); ++q) {
        // A set bit means hidden; quads past the end of the set count as visible.
        if (q < player.visibility.size() && player.visibility[q])
            continue;
        const fpRect& rect = GetQuadTexture(q).rect;
        const fpMatrix43& t = quadTransforms[q];
        // Half the size of the upright box around the turned quad: 40 by 20 after a quarter turn
        // gives hx 10 and hy 20. The absolute values make mirrored quads measure the same.
        const float hx = std::fabs(t.m[0][0]) * rect.width / 2.0f + std::fabs(t.m[1][0]) * rect.height / 2.0f;
        const float hy = std::fabs(t.m[0][1]) * rect.width / 2.0f + std::fabs(t.m[1][1]) * rect.height / 2.0f;
        ExtendBounds(box, {t.t[0] - hx, t.t[1] - hy});
        ExtendBounds(box, {t.t[0] + hx, t.t[1] + hy});
    }
}

fpRect RigidCharacter::GetBounds(std::uint32_t mask) const
{
    fpBox box = fpBox::Empty();
    if ((mask & kOwnMask) != 0)
        AddQuadBounds(box);
    if ((mask & ~kOwnMask) != 0) {
        for (const Attachment& attachment : attachments) {
            if (attachment.hidden || (attachment.mask & mask) == 0)
                continue;
            // kOwnMask is added so that a selected child counts its own quads even when the caller
            // left out this character's.
            const fpRect child = attachment.character->GetBounds(mask | kOwnMask);
            ExtendBounds(box, {child.x, child.y});
            ExtendBounds(box, {child.x + child.width, child.y + child.height});
        }
    }
    if (box.IsEmpty())
        return {position.x, position.y, 0.0f, 0.0f};
    return {box.minX, box.minY, box.maxX - box.minX, box.maxY - box.minY};
}

void RigidCharacter::Draw(ITextureBatch& batch, const Color4& tint_) const
{
    // Children get the colour before premultiplying, so alpha is multiplied in once, when each
    // packs its own.
    const Color4 colour = tint_ * tint;
    const PackedColor packed = colour.ToPremultipliedRGBA8();
    std::size_t cursor = 0;
    const auto drawAttachment = [&](const Attachment& attachment) {
        if (!attachment.hidden)
            attachment.character->Draw(batch, colour);
    };
    for (std::uint32_t q = 0; q < quadTransforms.size(); ++q) {
        // Stands before the visibility check, so a hidden quad does not hide the attachment in its
        // slot. The cursor also moves past hidden attachments, which would otherwise block those
        // behind them.
        if (cursor < attachments.size() && attachments[cursor].slot == q)
            drawAttachment(attachments[cursor++]);
        if (q < player.visibility.size() && player.visibility[q])
            continue;
        const Texture& texture = GetQuadTexture(q);
        if (texture.physical == nullptr)
            continue;
        const fpRect& rect = texture.rect;
        // The origin is the middle of the picture, matching AddQuadBounds, which measures from the
        // centre.
        batch.AddTransformed(texture, QuadMatrix(quadTransforms[q]), rect, packed, PackedColor(),
                             {rect.width / 2.0f, rect.height / 2.0f}, 0);
    }
    // kNoSlot equals no quad index, so attachments without a slot are drawn here, after the quads.
    for (; cursor < attachments.size(); ++cursor)
        drawAttachment(attachments[cursor]);
}

// The character's own tint still applies; only the caller's colour is white.
void RigidCharacter::DrawWhite(ITextureBatch& batch) const
{
    Draw(batch, Color4{1.0f, 1.0f, 1.0f, 1.0f});
}

} // namespace qrn
