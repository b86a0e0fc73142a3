/*
 * Checks how a rigid character is posed, overridden, retextured, attached to, searched, measured
 * and drawn, using a small figure whose transforms can be worked out by hand. Figure builds the
 * definition, and Posed wraps it in a character and starts an animation. Tests then set fields or
 * attach other characters and call Update, which has to come before bone or quad transforms,
 * bounds or drawing reflect the pose. QuadRecorder takes the place of a real batch and keeps what
 * is drawn in order, so drawing order can be compared as a list of texture names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "tests/Support/CharacterContent.h"

namespace qrn {
namespace rigid_character_test {

// A quarter turn takes the x axis to +y and the y axis to -x, so (3, 4) becomes (-4, 3). The float
// value is not exact, which is why turned results are compared with a tolerance.
constexpr float kHalfPi = 1.57079632679f;

// The quads a character adds, by texture name.
class QuadRecorder : public ITextureBatch
{
public:
    struct Quad
    {
        std::string texture;
        Matrix4 matrix;
        fpRect source;
        PackedColor color;
        fpVector2 origin;
        uint32_t flags;
    };
    void AddTransformed(const Texture& texture, const Matrix4& matrix, const fpRect& source, const PackedColor& color,
                        const PackedColor&, const fpVector2& origin, uint32_t flags) override
    {
        // Everything but the second colour is kept. Quads are appended per call, so an index in
        // the list is a position in the drawing order.
        quads.push_back({texture.name.str(), matrix, source, color, origin, flags});
    }
    void AddRotatedScaled(const Texture&, const fpVector2&, const fpRect&, const PackedColor&, const PackedColor&,
                          float, const fpVector2&, const fpVector2&, uint32_t, float) override
    {
        // ADD_FAILURE marks the test as failed but lets it run on, so a wrong call is reported
        // along with the later checks.
        ADD_FAILURE() << "characters add transformed quads only";
    }
    void AddRotated(const Texture&, const fpVector2&, const PackedColor&, const PackedColor&, float, const fpVector2&,
                    const fpVector2&, uint32_t, float) override
    {
        ADD_FAILURE();
    }
    void Add(const Texture&, const fpVector2&, const PackedColor&) override { ADD_FAILURE(); }
    void AddWithAngle(const Texture&, const fpVector2&, float) override { ADD_FAILURE(); }
    void AddWhite(const Texture&, const fpVector2&) override { ADD_FAILURE(); }
    void AddScaled(const Texture&, const fpVector2&, const fpVector2&, const PackedColor&, const fpVector2&) override
    {
        ADD_FAILURE();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Quad& q : quads)
            names.push_back(q.texture);
        return names;
    }

    std::vector<Quad> quads;
};

// A texture of the size, with a picture (a physical texture that was never uploaded) or without.
Texture MakeTexture(const char* name, float width, float height, bool picture = true)
{
    Texture texture;
    if (picture) {
        texture.physical = std::make_shared<PhysicalTexture>();
        texture.physical->width = width;
        texture.physical->height = height;
    }
    // The size is set with or without a picture: the glove is not drawn, yet its 6 x 6 still
    // counts in the bounds.
    texture.rect = {0.0f, 0.0f, width, height};
    texture.name = mapped_const_string_ref::Intern(name);
    return texture;
}

// Root, Arm on the root, Hand on the arm; quads "body" (root, 20 x 10), "arm" (10 along the arm,
// 8 x 4) and "glove" (hand, 6 x 6, no picture). "Pose" puts the root at (3, 4), the arm 40 and the
// hand 20 further along x; "Hide" is the same pose with "arm" hidden.
std::shared_ptr<RigidCharacterDefinition> Figure(const char* name = "figure")
{
    IrcDescription d;
    d.textures = {"body.png", "arm.png", "glove.png"};
    // The number beside a bone is the index of its parent; the root, having none, gives its own
    // index 0.
    d.bones = {{"Root", 0}, {"Arm", 0}, {"Hand", 1}};
    d.quads = {{"body", 0, 0, {}}, {"arm", 1, 1, MakeIrcTransform(10.0f, 0.0f, 0.0f, 0.0f)}, {"glove", 2, 2, {}}};
    // Each translation is relative to the parent bone. Unturned, the arm lands at x = 3 + 40 = 43
    // and the hand at 43 + 20 = 63, both at y = 4; the arm quad, 10 along its bone, lands at 53.
    // Most expected numbers below start from these.
    const std::vector<fpMatrix43> pose = {MakeIrcTransform(3.0f, 4.0f, 0.0f, 0.0f),
                                          MakeIrcTransform(40.0f, 0.0f, 0.0f, 0.0f),
                                          MakeIrcTransform(20.0f, 0.0f, 0.0f, 0.0f)};
    // The flags given to the second pose hide quads by index, so only quad 1, the arm, is hidden.
    d.animations = {test::HeldAnimation("Pose", 1, test::Pose(pose)),
                    test::HeldAnimation("Hide", 1, test::Pose(pose, {false, true, false}))};
    auto definition = test::LoadDescription(d, std::string("Characters/") + name + ".irc");
    // The textures are put in after loading, in the order of d.textures, so that indices into that
    // list keep their meaning.
    definition->textures = {MakeTexture("body", 20.0f, 10.0f), MakeTexture("arm", 8.0f, 4.0f),
                            MakeTexture("glove", 6.0f, 6.0f, false)};
    return definition;
}

std::shared_ptr<RigidCharacter> Posed(const char* animation = "Pose", const char* name = "figure")
{
    // Each call builds a definition of its own, so characters in one test share neither textures
    // nor animations. Play comes before any Update, and tests that read transforms call Update
    // themselves.
    auto character = std::make_shared<RigidCharacter>(Figure(name));
    AnimationPlayer::Request request;
    request.name = animation;
    character->player.Play(request);
    return character;
}

// Compares one axis of the transform: row 0 is where x ends up, row 1 where y does.
void ExpectRow(const fpMatrix43& m, int row, float x, float y, float z)
{
    EXPECT_NEAR(m.m[row][0], x, 1e-5f) << "row " << row;
    EXPECT_NEAR(m.m[row][1], y, 1e-5f) << "row " << row;
    EXPECT_NEAR(m.m[row][2], z, 1e-5f) << "row " << row;
}

void ExpectAt(const fpMatrix43& m, float x, float y)
{
    // Translations run into the hundreds, so the tolerance is wider than for the axes. Depth,
    // t[2], is left to the caller to check.
    EXPECT_NEAR(m.t[0], x, 1e-4f);
    EXPECT_NEAR(m.t[1], y, 1e-4f);
}

TEST(RigidCharacterTest, StartsWithIdentityTransformsForEveryBoneAndQuad)
{
    // No animation is played and no Update is made here, so these are the constructor's own
    // values.
    RigidCharacter character(Figure());
    EXPECT_EQ(character.boneTransforms.size(), 3u);
    EXPECT_EQ(character.quadTransforms.size(), 3u);
    EXPECT_EQ(character.kind, 0u);
    EXPECT_EQ(character.tint, Color4(1.0f, 1.0f, 1.0f, 1.0f));
    ExpectRow(character.boneTransforms[2], 0, 1.0f, 0.0f, 0.0f);
}

TEST(RigidCharacterTest, TheRootIsScaledThenTurnedThenPlaced)
{
    struct Case
    {
        float angle;
        fpVector2 scale;
        fpVector2 position;
        fpVector2 xAxis;
        fpVector2 yAxis;
        // Where the pose's root translation (3, 4) ends up.
        fpVector2 root;
    };
    // In the first case (3, 4) is scaled to (6, 4), turned to (-4, 6) and moved by (10, 20) to (6,
    // 26). Turning before scaling would give (2, 23) instead, so the case fixes the order of the
    // steps.
    const Case cases[] = {
        {kHalfPi, {2.0f, 1.0f}, {10.0f, 20.0f}, {0.0f, 2.0f}, {-1.0f, 0.0f}, {6.0f, 26.0f}},
        {0.0f, {1.0f, 1.0f}, {100.0f, 50.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {103.0f, 54.0f}},
        // Mirrored along x.
        {0.0f, {-1.0f, 1.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {-3.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const auto character = Posed();
        character->angle = c.angle;
        character->scale = c.scale;
        character->position = c.position;
        character->depth = 7.0f;
        character->Update(0.0f);
        const fpMatrix43& root = character->boneTransforms[0];
        ExpectRow(root, 0, c.xAxis.x, c.xAxis.y, 0.0f);
        ExpectRow(root, 1, c.yAxis.x, c.yAxis.y, 0.0f);
        ExpectAt(root, c.root.x, c.root.y);
        EXPECT_FLOAT_EQ(root.t[2], 7.0f);
        // The arm 40 along the root's x axis, the arm quad 10 further.
        ExpectAt(character->boneTransforms[1], c.root.x + 40.0f * c.xAxis.x, c.root.y + 40.0f * c.xAxis.y);
        // In the first case the x axis is (0, 2), so the quad lies 50 * 2 = 100 below the root, at
        // (6, 126).
        ExpectAt(character->quadTransforms[1], c.root.x + 50.0f * c.xAxis.x, c.root.y + 50.0f * c.xAxis.y);
        EXPECT_FLOAT_EQ(character->quadTransforms[1].t[2], 7.0f);
    }
}

TEST(RigidCharacterTest, AParentTransformPlacesTheRootAndQuadsLieFlat)
{
    const auto character = Posed();
    character->depth = 2.0f;
    fpMatrix43 parent = RotationTransform(kHalfPi);
    parent.t[0] = 100.0f;
    parent.t[2] = 50.0f;
    character->Update(0.0f, &parent);
    // (3, 4) turned a quarter: (-4, 3), then moved.
    ExpectAt(character->boneTransforms[0], 96.0f, 3.0f);
    // The bone takes its own depth and the parent's together, 2 + 50 = 52, while the quad below
    // keeps only the character's depth of 2.
    EXPECT_FLOAT_EQ(character->boneTransforms[0].t[2], 52.0f);
    const fpMatrix43& quad = character->quadTransforms[0];
    // The third column holds what each axis adds to depth; zeros there keep every corner of a quad
    // at the same depth.
    EXPECT_EQ(quad.m[0][2], 0.0f);
    EXPECT_EQ(quad.m[1][2], 0.0f);
    EXPECT_EQ(quad.m[2][2], 0.0f);
    EXPECT_EQ(quad.t[2], 2.0f);
}

TEST(RigidCharacterTest, BoneOverridesApplyBeforeThePoseExceptOnTheRoot)
{
    const auto character = Posed();
    character->SetBoneOverride("Root", RotationTransform(kHalfPi));
    character->SetBoneOverride("Arm", RotationTransform(kHalfPi));
    // A name that matches no bone is accepted and must leave the pose as it is.
    character->SetBoneOverride("Nowhere", RotationTransform(1.0f));
    character->Update(0.0f);
    // The root still points along x although it was given a quarter turn: its override has no
    // effect on the pose.
    ExpectRow(character->boneTransforms[0], 0, 1.0f, 0.0f, 0.0f);
    // The arm turns a quarter before its move: the hand now lies 20 down from it.
    ExpectAt(character->boneTransforms[1], 43.0f, 4.0f);
    ExpectAt(character->boneTransforms[2], 43.0f, 24.0f);
    ASSERT_NE(character->FindBoneOverride("Arm"), nullptr);
    EXPECT_EQ(character->FindBoneOverride("Hand"), nullptr);

    // Without the turn the hand goes back to 43 + 20 = 63 on the next Update.
    character->ClearBoneOverride("Arm");
    character->Update(0.0f);
    ExpectAt(character->boneTransforms[2], 63.0f, 4.0f);
    EXPECT_EQ(character->FindBoneOverride("Arm"), nullptr);
}

TEST(RigidCharacterTest, QuadTexturesAreReplacedByName)
{
    const auto character = Posed();
    // No quad of the figure has this name, so the lookup by index still gives the definition's
    // textures.
    character->SetQuadTexture("ghost", MakeTexture("ghost", 1.0f, 1.0f));
    EXPECT_EQ(character->GetQuadTexture(0).name, "body");
    character->SetQuadTexture("arm", MakeTexture("sleeve", 8.0f, 4.0f));
    EXPECT_EQ(character->GetQuadTexture(1).name, "sleeve");
    EXPECT_EQ(character->GetQuadTexture(0).name, "body");
    EXPECT_EQ(character->GetQuadTexture(2).name, "glove");
    // A replacement without a picture leaves the definition's.
    character->SetQuadTexture("body", MakeTexture("blank", 1.0f, 1.0f, false));
    EXPECT_EQ(character->GetQuadTexture(0).name, "body");
}

TEST(RigidCharacterTest, DrawSkipsHiddenQuadsAndQuadsWithoutAPicture)
{
    for (const char* animation : {"Pose", "Hide"}) {
        const auto character = Posed(animation);
        character->position = {100.0f, 50.0f};
        character->tint = {1.0f, 0.5f, 1.0f, 0.5f};
        character->Update(0.0f);
        QuadRecorder batch;
        character->Draw(batch, {0.5f, 1.0f, 1.0f, 1.0f});
        // The glove is in neither list, having no picture, and "Hide" takes the arm away as well.
        const std::vector<std::string> expected = std::string(animation) == "Pose"
                                                      ? std::vector<std::string>{"body", "arm"}
                                                      : std::vector<std::string>{"body"};
        ASSERT_EQ(batch.Names(), expected) << animation;
        const QuadRecorder::Quad& body = batch.quads[0];
        // Premultiplied (0.5, 0.5, 1, 0.5).
        EXPECT_EQ(body.color.value, Color4(0.5f, 0.5f, 1.0f, 0.5f).ToPremultipliedRGBA8().value);
        // The origin is half the 20 x 10 source, so the quad is centred on its transform. The
        // bounds test relies on the same centring.
        EXPECT_EQ(body.origin, fpVector2(10.0f, 5.0f));
        EXPECT_EQ(body.source.width, 20.0f);
        EXPECT_EQ(body.flags, 0u);
        // The matrix carries the quad's rows and its translation.
        EXPECT_FLOAT_EQ(body.matrix.m[0], 1.0f);
        // Elements 12 and 13 hold the translation: position (100, 50) plus the pose's root (3, 4).
        EXPECT_FLOAT_EQ(body.matrix.m[12], 103.0f);
        EXPECT_FLOAT_EQ(body.matrix.m[13], 54.0f);
        EXPECT_FLOAT_EQ(body.matrix.m[15], 1.0f);
    }
}

TEST(RigidCharacterTest, AttachmentsAreDrawnBeforeTheirSlotOrAfterEveryQuad)
{
    const auto parent = Posed();
    const auto before = Posed("Pose", "before");
    const auto second = Posed("Pose", "second");
    const auto last = Posed("Pose", "last");
    const auto hidden = Posed("Pose", "hidden");
    parent->Attach("A", "Hand", 1, before, "arm", 3.0f);
    parent->Attach("B", "Hand", 1, second, "arm", 0.0f);
    parent->Attach("C", "Arm", 2, last, "", 0.0f);
    parent->Attach("D", "Arm", 2, hidden, "body", 0.0f);
    // An unknown bone makes Attach add nothing, which leaves four attachments from five calls.
    parent->Attach("E", "Nowhere", 2, hidden, "", 0.0f);
    ASSERT_EQ(parent->attachments.size(), 4u);
    // The list is ordered by slot, not by call: D goes before quad 0, A and B before quad 1, and C
    // has no slot and sorts last. Attachments with an equal slot keep the order in which they were
    // attached.
    EXPECT_EQ(parent->attachments[0].name, "D");
    EXPECT_EQ(parent->attachments[1].name, "A");
    EXPECT_EQ(parent->attachments[2].name, "B");
    EXPECT_EQ(parent->attachments[3].name, "C");
    EXPECT_EQ(parent->attachments[3].slot, RigidCharacter::kNoSlot);
    // Attach hands the depth on to the child at once, before any Update.
    EXPECT_EQ(before->depth, 3.0f);
    // D stays in the list but is not drawn, so its quads are missing from the expected order
    // below.
    parent->FindAttachment("D")->hidden = true;
    parent->Update(0.5f);
    // A hidden attachment is still updated.
    EXPECT_FLOAT_EQ(hidden->player.tracks[0].time, 0.5f);
    // Attachments ride on their bone: the child's root at the hand plus its own (3, 4).
    ExpectAt(before->boneTransforms[0], 66.0f, 8.0f);

    QuadRecorder batch;
    parent->DrawWhite(batch);
    // body; A before arm; arm; glove has no picture; then B (same slot as A) and C after the last quad.
    const std::vector<std::string> order = {"body", "body", "arm", "arm", "body", "arm", "body", "arm"};
    EXPECT_EQ(batch.Names(), order);
    ASSERT_EQ(batch.quads.size(), 8u);
    // Entry 1 is the body of A, at the hand's 63 plus its own root's 3.
    EXPECT_FLOAT_EQ(batch.quads[1].matrix.m[12], 66.0f);
}

TEST(RigidCharacterTest, AttachingUnderAnExistingNameReplacesIt)
{
    const auto parent = Posed();
    const auto first = Posed("Pose", "first");
    const auto other = Posed("Pose", "other");
    parent->Attach("Hat", "Hand", 1, first, "", 0.0f);
    parent->FindAttachment("Hat")->hidden = true;
    // Bone, mask, slot, character and depth are all given anew, and the hidden flag set on the old
    // attachment is dropped with it.
    parent->Attach("Hat", "Arm", 4, other, "body", 2.0f);
    ASSERT_EQ(parent->attachments.size(), 1u);
    const RigidCharacter::Attachment& hat = parent->attachments[0];
    EXPECT_EQ(hat.bone, 1u);
    EXPECT_EQ(hat.mask, 4u);
    EXPECT_EQ(hat.slot, 0u);
    EXPECT_FALSE(hat.hidden);
    EXPECT_EQ(hat.character, other);
    // Attachment names are matched with regard to case.
    EXPECT_EQ(parent->FindAttachment("hat"), nullptr);
}

TEST(RigidCharacterTest, FindBoneTransformSearchesOwnBonesAndSelectedAttachments)
{
    const auto parent = Posed();
    const auto weapon = Posed("Pose", "weapon");
    parent->Attach("Weapon", "Hand", 1, weapon, "", 0.0f);
    parent->Update(0.0f);
    struct Case
    {
        const char* bone;
        std::uint32_t mask;
        bool found;
        float x;
    };
    // The top bit of the mask selects the character's own bones, and the other bits are matched
    // against an attachment's mask, here 1. With mask 1 only the weapon is searched, and its arm
    // lies at 66 + 40 = 106. With all bits set the own hand at 63 is found rather than the
    // weapon's.
    const Case cases[] = {
        {"Arm", 0x80000000u, true, 43.0f},     {"Arm", 0u, false, 0.0f},
        {"Arm", 1u, true, 66.0f + 40.0f},      {"Arm", 2u, false, 0.0f},
        {"Nowhere", 0xFFFFFFFFu, false, 0.0f}, {"Hand", 0xFFFFFFFFu, true, 63.0f},
    };
    for (const Case& c : cases) {
        fpMatrix43 out;
        EXPECT_EQ(parent->FindBoneTransform(c.bone, out, c.mask), c.found) << c.bone << " " << c.mask;
        // The transform is checked only after a hit, since a miss promises nothing about its
        // contents.
        if (c.found)
            EXPECT_NEAR(out.t[0], c.x, 1e-4f) << c.bone << " " << c.mask;
    }
}

TEST(RigidCharacterTest, BoundsCoverVisibleQuadsAndSelectedAttachments)
{
    const auto parent = Posed();
    const auto child = Posed("Hide", "child");
    parent->Attach("Child", "Hand", 1, child, "", 0.0f);
    parent->Update(0.0f);
    struct Case
    {
        std::uint32_t mask;
        // Held as x, y, width and height. The own quads reach from the body's left edge, 3 - 10 =
        // -7, to the glove's right edge, 63 + 3 = 66, a width of 73. The child's reach from 66 -
        // 10 = 56 to 126 + 3 = 129, also 73, and both together from -7 to 129, which is 136.
        fpRect bounds;
    };
    // Own quads: body 20 x 10 at (3, 4); arm 8 x 4 at (53, 4); glove (no picture, 6 x 6) at (63, 4).
    // The child's root sits at (66, 8), its glove at (126, 8): they count, its hidden arm does not.
    const Case cases[] = {
        {0x80000000u, {-7.0f, -1.0f, 73.0f, 10.0f}},
        {0xFFFFFFFFu, {-7.0f, -1.0f, 136.0f, 14.0f}},
        {0x80000002u, {-7.0f, -1.0f, 73.0f, 10.0f}},
        {1u, {56.0f, 3.0f, 73.0f, 10.0f}},
    };
    // Mask 0x80000002 has the own bit but misses the child's mask of 1, so it gives the same box
    // as the own bit alone.
    for (const Case& c : cases) {
        const fpRect r = parent->GetBounds(c.mask);
        EXPECT_NEAR(r.x, c.bounds.x, 1e-4f) << c.mask;
        EXPECT_NEAR(r.y, c.bounds.y, 1e-4f) << c.mask;
        EXPECT_NEAR(r.width, c.bounds.width, 1e-4f) << c.mask;
        EXPECT_NEAR(r.height, c.bounds.height, 1e-4f) << c.mask;
    }
    // A hidden attachment adds nothing; nothing at all gives the position with no size.
    parent->FindAttachment("Child")->hidden = true;
    // The position changes without another Update, so the empty result must read the field itself
    // and not the root's transform.
    parent->position = {5.0f, 6.0f};
    const fpRect none = parent->GetBounds(1u);
    EXPECT_EQ(none.x, 5.0f);
    EXPECT_EQ(none.y, 6.0f);
    EXPECT_EQ(none.width, 0.0f);
    EXPECT_EQ(none.height, 0.0f);
}

} // namespace rigid_character_test
} // namespace qrn
