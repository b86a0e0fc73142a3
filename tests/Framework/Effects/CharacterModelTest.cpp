/*
 * Checks bone transforms and the rigid characters built on them, from a shared definition to the
 * placed bones, parts, attachments and bounds. MakeLeg supplies the small skeleton most tests use,
 * and the expected points are sums of its offsets. A definition holds bones, parts, hit shapes and
 * animations; a RigidCharacter made from it adds position, scale, overrides and hidden parts.
 * Those settings reach the bone and part transforms through Update, so the tests call it after
 * changing them and before reading a transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "Framework/Code/Common/Effects/BoneTransform.h"
#include "Framework/Code/Common/Effects/IngameEffects.h"
#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn {
namespace {

// The tolerance is needed because a quarter turn in floats is not exact: the cosine of half the
// float pi is about -4e-8 rather than 0.
void ExpectPoint(const fpVector2& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

TEST(BoneTransform, ComposeAppliesTheFirstThenTheSecond)
{
    const BoneTransform a = ComposeTransform(RotationTransform(std::numbers::pi_v<float> / 2.0f),
                                             BoneTransform::Translation({10.0f, 0.0f}));
    const BoneTransform b = PlacementTransform({0.0f, 5.0f}, 0.0f, {2.0f, 3.0f});
    const BoneTransform ab = ComposeTransform(a, b);
    const fpVector2 viaA = a.Apply(1.0f, 0.0f, 0.0f);
    ExpectPoint(viaA, 10.0f, 1.0f); // (1, 0) turns to (0, 1), then moves by 10
    // The order matters: b first and then a would take (1, 0) to (2, 5) and on to (5, 2).
    ExpectPoint(ab.Apply(1.0f, 0.0f, 0.0f), 20.0f, 8.0f);
    ExpectPoint(b.Apply(viaA.x, viaA.y, 0.0f), 20.0f, 8.0f);
}

TEST(BoneTransform, RotationRowsAndPlacementMirror)
{
    const BoneTransform r = RotationTransform(0.3f);
    EXPECT_FLOAT_EQ(r.m[0][0], std::cos(0.3f));
    EXPECT_FLOAT_EQ(r.m[0][1], std::sin(0.3f));
    EXPECT_FLOAT_EQ(r.m[1][0], -std::sin(0.3f));
    EXPECT_FLOAT_EQ(r.m[2][2], 1.0f);
    // A negative x scale mirrors before placing.
    ExpectPoint(PlacementTransform({100.0f, 50.0f}, 0.0f, {-1.0f, 1.0f}).Apply(4.0f, 2.0f, 0.0f), 96.0f, 52.0f);
}

// Root at the origin, a hip 10 below it, a foot 20 below the hip; one part on the foot.
std::shared_ptr<RigidCharacterDefinition> MakeLeg()
{
    auto def = std::make_shared<RigidCharacterDefinition>();
    // Bones are numbered in the order they are added, and the second argument is the parent's
    // number, -1 for none. Root, Hip and Foot are 0, 1 and 2, the numbers the parts and the tests
    // refer to.
    def->AddBone("Root", -1, {});
    def->AddBone("Hip", 0, BoneTransform::Translation({0.0f, 10.0f}));
    def->AddBone("Foot", 1, BoneTransform::Translation({0.0f, 20.0f}));
    CharacterPart shoe;
    shoe.name = "Shoe";
    shoe.bone = 2;
    shoe.transform = BoneTransform::Translation({1.0f, 0.0f});
    shoe.mesh = {{-2.0f, -1.0f}, {2.0f, 1.0f}};
    shoe.texture = "shoe.png";
    def->AddPart(shoe);
    CharacterPart eye;
    eye.name = "Eye";
    eye.bone = 0;
    eye.mesh = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    // Keeps the eye out of the bounds test, where its unit square at the root would otherwise pull
    // minY from 29 down to 0.
    eye.hiddenByDefault = true;
    def->AddPart(eye);
    HitShape shape;
    shape.identifier = 7;
    shape.bone = 2;
    def->AddHitShape("foot", shape);
    CharacterAnimation idle;
    idle.name = "Idle";
    idle.length = 1.0f;
    // Has entries for Root and Hip only. The missing third one makes the definition fall back to
    // the foot's rest, and the hip's 12 instead of 10 shows which source was used.
    idle.firstFrame = {BoneTransform{}, BoneTransform::Translation({0.0f, 12.0f})};
    def->AddAnimation(idle);
    return def;
}

TEST(RigidCharacterDefinition, FindsByNameAndFillsTheFirstFrameFromRest)
{
    auto def = MakeLeg();
    EXPECT_EQ(def->FindBone("Foot"), 2);
    EXPECT_EQ(def->FindBone("Hand"), -1);
    EXPECT_EQ(def->FindPart("Eye"), 1);
    EXPECT_EQ(def->FindHitShape("foot"), 0);
    EXPECT_EQ(def->FindHitShape("hand"), -1);
    EXPECT_EQ(def->FindAnimation("Walk"), nullptr);
    const CharacterAnimation* idle = def->FindAnimation("Idle");
    ASSERT_NE(idle, nullptr);
    const auto frame = def->GetFirstFrame(*idle);
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_EQ(frame[1].t[1], 12.0f); // from the animation
    EXPECT_EQ(frame[2].t[1], 20.0f); // the bone's rest
}

TEST(RigidCharacter, PosesBonesUpTheChainUnderThePlacement)
{
    RigidCharacter character(MakeLeg(), "leg");
    character.position = {100.0f, 200.0f};
    character.scale = {-2.0f, 1.0f};
    character.Update(0.0f);
    // The foot is 10 + 20 below the root, so y is 200 + 30. The x scale does not show because the
    // foot has no x offset.
    ExpectPoint(character.GetBoneTransforms()[2].GetTranslation(), 100.0f, 230.0f);
    // The part sits 1 to the right of the foot, mirrored and doubled.
    ExpectPoint(character.GetPartTransforms()[0].GetTranslation(), 98.0f, 230.0f);

    // The base layer's first frame moves the hip; an override turns it about its own origin.
    AnimationRequest idle;
    idle.animationName = "Idle";
    character.GetPlayer().Play(idle);
    character.scale = {1.0f, 1.0f};
    // The override acts before the hip's own offset, so the hip stays at 212. The foot's offset
    // (0, 20) turns to (-20, 0), which puts it at (80, 212).
    character.SetBoneOverride("Hip", RotationTransform(std::numbers::pi_v<float> / 2.0f));
    character.Update(0.0f);
    ExpectPoint(character.GetBoneTransforms()[1].GetTranslation(), 100.0f, 212.0f);
    ExpectPoint(character.GetBoneTransforms()[2].GetTranslation(), 80.0f, 212.0f);
    character.RemoveBoneOverride("Hip");
    EXPECT_EQ(character.FindBoneOverride("Hip"), nullptr);
    character.Update(0.0f);
    // With the override gone the foot hangs straight down again, at 200 + 12 + 20.
    ExpectPoint(character.GetBoneTransforms()[2].GetTranslation(), 100.0f, 232.0f);
}

TEST(RigidCharacter, ParentIndicesThatDoNotComeFirstAreTakenAsNone)
{
    auto def = std::make_shared<RigidCharacterDefinition>();
    // A names a bone after itself and C one that does not exist, so both are placed as roots. B's
    // parent is valid, which puts it at (1, 0) + (0, 1). Because a parent has to come first, the
    // bones can be posed in one pass and A and B cannot form a loop.
    def->AddBone("A", 1, BoneTransform::Translation({1.0f, 0.0f}));
    def->AddBone("B", 0, BoneTransform::Translation({0.0f, 1.0f}));
    def->AddBone("C", 9, BoneTransform::Translation({5.0f, 5.0f}));
    RigidCharacter character(def, "loop");
    character.Update(0.0f);
    ExpectPoint(character.GetBoneTransforms()[0].GetTranslation(), 1.0f, 0.0f);
    ExpectPoint(character.GetBoneTransforms()[1].GetTranslation(), 1.0f, 1.0f);
    ExpectPoint(character.GetBoneTransforms()[2].GetTranslation(), 5.0f, 5.0f);
}

TEST(RigidCharacter, HiddenPartsAndTexturesAndAttachments)
{
    auto def = MakeLeg();
    RigidCharacter character(def, "leg");
    EXPECT_TRUE(character.IsPartHidden(1));
    character.HidePart(0);
    EXPECT_TRUE(character.IsPartHidden(0));
    character.Update(0.1f);
    EXPECT_FALSE(character.IsPartHidden(0)); // hidden for one frame only
    EXPECT_TRUE(character.IsPartHidden(1));

    EXPECT_EQ(character.GetPartTexture(0), "shoe.png");
    character.SetPartTexture("Shoe", "boot.png");
    // No part has this name; the call has to pass without touching the shoe's texture.
    character.SetPartTexture("Glove", "x.png");
    EXPECT_EQ(character.GetPartTexture(0), "boot.png");

    character.position = {0.0f, 100.0f};
    character.Attach("Hat", "Foot", 2, std::make_shared<RigidCharacter>(def, "hat"), "Shoe", 0.5f);
    character.Attach("Gun", "NoSuchBone", 4, std::make_shared<RigidCharacter>(def, "gun"), "", 0.0f);
    // Reusing the name Hat replaces the earlier attachment and all its settings, so two remain
    // instead of three and the bone, character and draw order are those of this call. The Gun's
    // unknown bone is kept as -1.
    character.Attach("Hat", "Hip", 2, std::make_shared<RigidCharacter>(def, "cap"), "", 0.0f);
    ASSERT_EQ(character.GetAttachments().size(), 2u);
    const CharacterAttachment* hat = character.FindAttachment("Hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->character->GetAssetName(), "cap");
    EXPECT_EQ(hat->bone, 1);
    EXPECT_EQ(hat->drawBehindPart, -1);
    EXPECT_EQ(character.FindAttachment("Gun")->bone, -1);
    character.Update(0.0f);

    // The hat's own foot hangs off the hip: 100 + 10 + 10 + 20.
    BoneTransform found;
    // The last argument picks the attachment by the number given to Attach: 2 is the hat and 4 the
    // gun. With -1 the character's own foot is found, and 1 matches no attachment, so the search
    // fails even though the character has a Foot itself.
    ASSERT_TRUE(character.FindBoneTransform("Foot", found, 2));
    ExpectPoint(found.GetTranslation(), 0.0f, 140.0f);
    ASSERT_TRUE(character.FindBoneTransform("Foot", found, -1));
    ExpectPoint(found.GetTranslation(), 0.0f, 130.0f); // own bones first
    EXPECT_FALSE(character.FindBoneTransform("Foot", found, 1));
    ASSERT_TRUE(character.FindBoneTransform("Foot", found, 4));
    ExpectPoint(found.GetTranslation(), 0.0f, 130.0f); // the gun sits at the placement
    character.ClearAttachments();
    EXPECT_TRUE(character.GetAttachments().empty());
}

TEST(RigidCharacter, AimedCompoundsComeInThrees)
{
    RigidCharacter character(MakeLeg(), "leg");
    // No compounds exist until they are added, and an index outside 0 to 2 afterwards, negative
    // ones included, yields null.
    EXPECT_EQ(character.GetAimedCompound(0), nullptr);
    character.AddAimedCompounds();
    EXPECT_EQ(character.GetAimedCompoundCount(), 3u);
    EXPECT_NE(character.GetAimedCompound(2), nullptr);
    EXPECT_EQ(character.GetAimedCompound(3), nullptr);
    EXPECT_EQ(character.GetAimedCompound(-1), nullptr);
}

TEST(IngameEffects, SpawnsRegisteredNamesAndMeasuresVisibleParts)
{
    IngameEffects effects;
    effects.Register("leg", MakeLeg());
    EXPECT_EQ(effects.Spawn("arm"), nullptr);
    auto character = effects.Spawn("leg");
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->GetAssetName(), "leg");
    EXPECT_NE(effects.Spawn("leg"), character); // each spawn is its own character

    character->position = {10.0f, 0.0f};
    character->Update(0.0f);
    CharacterBounds bounds = effects.GetBounds(*character);
    // The shoe spans -2 to 2 and sits 1 right of the foot, so x runs from 10 + 1 - 2 = 9 to 13. In
    // y it is 30 plus or minus 1.
    EXPECT_FLOAT_EQ(bounds.minX, 9.0f);
    EXPECT_FLOAT_EQ(bounds.maxX, 13.0f);
    EXPECT_FLOAT_EQ(bounds.minY, 29.0f);
    EXPECT_FLOAT_EQ(bounds.maxY, 31.0f);

    character->HidePart(0);
    bounds = effects.GetBounds(*character);
    // With nothing visible the bounds stay inverted, the minimum infinite and above the maximum,
    // so callers have to test for that before using them as a box.
    EXPECT_TRUE(std::isinf(bounds.minX));
    EXPECT_GT(bounds.minX, bounds.maxX);

    // A visible attachment counts, a hidden one does not.
    character->Attach("Hat", "Root", 1, effects.Spawn("leg"), "", 0.0f);
    // Places the new attachment's parts without a full Update, which would end the hiding of part
    // 0. The 9 below can therefore only come from the attached character's shoe.
    character->RebuildParts();
    bounds = effects.GetBounds(*character);
    EXPECT_FLOAT_EQ(bounds.minX, 9.0f);
    // GetBounds reads this flag directly, so no rebuild is needed before measuring again.
    character->FindAttachment("Hat")->hidden = true;
    EXPECT_TRUE(std::isinf(effects.GetBounds(*character).minX));
}

} // namespace
} // namespace qrn
