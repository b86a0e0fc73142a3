/*
 * Exercises the parts of RigidCharacterSimulator that pose a character on top of its animation:
 * aiming by a turned bone or by blended layers, the speaker's head and jaw, blinking, and the
 * calibration that fills a unit's aim table. The tests build a small character from a sketch, call
 * one simulator step directly with a chosen time or angle, and read back bone overrides, track
 * weights and quad visibility. Dialogue state reaches the simulator through hooks that read the
 * fixture's fields, so a test changes those fields and calls Update before it expects another
 * speaker.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/Game/Physics/CharacterTestSupport.h"

namespace qrn {
namespace rigid_character_aim_test {

using test::At;

// Reads the rotation from the first row, where the x axis lands, as an angle from -pi to pi. The
// result jumps at half a turn, so angles near there need wrapping before they are compared.
float Angle(const BoneTransform& transform)
{
    return std::atan2(transform.m[0][1], transform.m[0][0]);
}

// The weight of the layer's track; -1 when the layer has none.
float LayerWeight(const AnimationPlayer& player, std::uint32_t layer)
{
    for (const AnimationPlayer::Track& track : player.tracks) {
        if (track.layer == layer)
            return track.weight;
    }
    // The failure is not fatal, so the caller goes on with -1, which matches none of the expected
    // weights.
    ADD_FAILURE() << "no track on layer " << layer;
    return -1.0f;
}

// A body with a head, a jaw, two eyes and an arm that carries the weapon.
IrcDescription Body()
{
    // The order of the calls matters: the blink test addresses the quads by index, with Torso 0,
    // Eye.L 1 and Eye.R 2.
    test::CharacterSketch sketch;
    const std::uint32_t root = sketch.AddBone("Root", 0);
    const std::uint32_t head = sketch.AddBone("Head", root, At(0.0f, -100.0f));
    sketch.AddBone("Jaw", head, At(5.0f, 10.0f));
    sketch.AddBone("Arm", root, At(0.0f, -60.0f));
    sketch.AddQuad("Torso", root);
    sketch.AddQuad("Eye.L", head);
    sketch.AddQuad("Eye.R", head);
    for (const char* name : {"Aim", "AimUp", "AimFront", "AimDown"})
        sketch.AddAnimation(name, 1.0f);
    return sketch.Build();
}

// A true entry in the player's visibility list means hidden, despite the list's name. An index
// past the end throws instead of reading outside the list.
bool IsQuadHidden(const RigidCharacter& character, std::size_t quad)
{
    return character.player.visibility.at(quad);
}

// Supplies the simulator with dialogue hooks that look at the two fields below whenever they are
// called, so a test can open or close a dialogue after the simulator is made.
class AimTest : public test::CharacterFixture
{
protected:
    AimTest()
    {
        RigidCharacterHooks hooks;
        hooks.isDialogueOpen = [this] { return dialogueOpen; };
        hooks.activeConversationSpeaker = [this] { return speaker; };
        MakeSimulator(std::move(hooks));
    }

    bool dialogueOpen = false;
    // Compared as the raw value of an entity id; a test sets it to unit.id.value to make that unit
    // speak.
    std::uint32_t speaker = 0;
};

// The three weights are not shares of one whole. Above the horizon (negative angles) up stays at 1
// while front grows from 0 to 1; below it front stays at 1 while down grows.
TEST_F(AimTest, AimBlendWeighsUpFrontAndDownByTheAngle)
{
    struct Case
    {
        float angle;
        float up;
        float front;
        float down;
    };
    // At -pi/4 front is 1 - (pi/4) / (pi/2) = 0.5, and at pi/4 down is 0.5. Beyond a quarter turn
    // the weights hold, so -pi gives the same as -pi/2, and pi the same as pi/2.
    const std::vector<Case> cases = {
        {-kPi / 2.0f, 1.0f, 0.0f, 0.0f}, {-kPi / 4.0f, 1.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
        {kPi / 4.0f, 0.0f, 1.0f, 0.5f},  {kPi / 2.0f, 0.0f, 1.0f, 1.0f},  {-kPi, 1.0f, 0.0f, 0.0f},
        {kPi, 0.0f, 1.0f, 1.0f},
    };
    const auto definition = test::LoadDescription(Body());
    AnimationPlayer player(*definition);
    for (const char* name : {"AimUp", "AimFront", "AimDown"}) {
        AnimationPlayer::Request request;
        request.name = name;
        // The track count before each Play is the next free layer, which puts up, front and down
        // on layers 0, 1 and 2.
        request.layer = static_cast<std::uint32_t>(player.tracks.size());
        player.Play(request);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        RigidCharacterSimulator::SetAimBlend(player, c.angle);
        // Blending changes weights on existing tracks; it must neither add nor drop one.
        ASSERT_EQ(player.tracks.size(), 3u);
        EXPECT_NEAR(LayerWeight(player, 0), c.up, 1e-6f);
        EXPECT_NEAR(LayerWeight(player, 1), c.front, 1e-6f);
        EXPECT_NEAR(LayerWeight(player, 2), c.down, 1e-6f);
    }
}

TEST_F(AimTest, ARotateBoneTurnsAgainstTheFacingElseTheCompoundBlends)
{
    auto simple = std::make_shared<ActorDefinition>();
    simple->RotateBone = mapped_const_string_ref::Intern("Arm");
    Actor& turner = AddUnit(simple);
    // Facing left is an angle of pi. The override is relative to that facing, so an aim of 0.25
    // becomes 0.25 - pi.
    turner.direction = {-1.0f, 0.0f};
    CharacterEntry& entry = AddUnitCharacter(turner, Body(), {0.0f, 0.0f});
    simulator->ApplyAimAngle(turner, entry, 0, 0.25f);
    const fpMatrix43* arm = entry.character->FindBoneOverride("Arm");
    ASSERT_NE(arm, nullptr);
    // Both sides are wrapped, so two equal directions written a full turn apart still compare
    // equal.
    EXPECT_NEAR(WrapAngle(Angle(*arm)), WrapAngle(0.25f - kPi), 1e-5f);

    Actor& blender = AddUnit();
    CharacterEntry& blended = AddUnitCharacter(blender, Body(), {0.0f, 0.0f}, "blended");
    // Compound 1 plays in nested[1], so the nested players have to exist before it starts.
    blended.character->player.AddNestedPlayers();
    AnimationPlayer::Request request;
    simulator->PlayAimedCompound(blended, PlayMode::Loop, 1, request, "Aim");
    EXPECT_EQ(request.index, 1u);
    simulator->ApplyAimAngle(blender, blended, 1, kPi / 4.0f);
    EXPECT_EQ(blended.character->FindBoneOverride("Arm"), nullptr);
    // A quarter-pi aim below the horizon gives the down layer half weight and the up layer none,
    // and leaves the other nested player untouched.
    EXPECT_NEAR(LayerWeight(blended.character->player.nested[1], 2), 0.5f, 1e-6f);
    EXPECT_NEAR(LayerWeight(blended.character->player.nested[1], 0), 0.0f, 1e-6f);
    EXPECT_TRUE(blended.character->player.nested[0].tracks.empty());
}

TEST_F(AimTest, TheSpeakerNodsAndTalksThenFadesBackToTheAnimation)
{
    // Far outside the view, so that the passes below only choose the speaker.
    Actor& unit = AddUnit();
    unit.SetPosition({5000.0f, 5000.0f});
    CharacterEntry& entry = AddUnitCharacter(unit, Body(), {5000.0f, 5000.0f});
    entry.worldBounds = {5000.0f, 5000.0f, 0.0f, 0.0f};
    dialogueOpen = true;
    speaker = unit.id.value;
    // The speaker is chosen here; UpdateTalkHead below then compares the unit with that choice.
    simulator->Update({1.0f});
    ASSERT_EQ(simulator->GetSpeaker(), unit.id);

    // The weight moves by 5 per second: 0.1 s gives 0.5, and a further whole second stops at 1.
    simulator->UpdateTalkHead(entry, unit, 0.1f);
    EXPECT_FLOAT_EQ(entry.unit->talkWeight, 0.5f);
    const fpMatrix43* head = entry.character->FindBoneOverride("Head");
    const fpMatrix43* jaw = entry.character->FindBoneOverride("Jaw");
    ASSERT_NE(head, nullptr);
    ASSERT_NE(jaw, nullptr);
    // The nod stays within half the weight either way; the jaw only opens (turns back).
    EXPECT_LE(std::fabs(Angle(*head)), 0.25f);
    EXPECT_LE(Angle(*jaw), 0.0f);
    // With weight 0.5 the widest opening is 0.5 * 0.75 * 0.75 = 0.28125 radians; the small margin
    // covers rounding.
    EXPECT_GE(Angle(*jaw), -0.5f * 0.75f * 0.75f - 1e-6f);
    simulator->UpdateTalkHead(entry, unit, 1.0f);
    EXPECT_FLOAT_EQ(entry.unit->talkWeight, 1.0f);

    // Another unit that never spoke gets no overrides.
    Actor& listener = AddUnit();
    CharacterEntry& other = AddUnitCharacter(listener, Body(), {0.0f, 0.0f}, "listener");
    simulator->UpdateTalkHead(other, listener, 0.1f);
    EXPECT_EQ(other.character->FindBoneOverride("Head"), nullptr);

    dialogueOpen = false;
    // The speaker is checked after 1.5 s in total, so the test does not fix the exact moment at
    // which it is dropped.
    for (int i = 0; i < 3; ++i)
        simulator->Update({0.5f});
    ASSERT_EQ(simulator->GetSpeaker(), Entity::ID());
    // Fading out runs at the same rate, from 1 to 0.5 to 0. The overrides stay while some weight
    // is left and are removed when it reaches 0, which hands the bones back to the animation.
    simulator->UpdateTalkHead(entry, unit, 0.1f);
    EXPECT_FLOAT_EQ(entry.unit->talkWeight, 0.5f);
    EXPECT_NE(entry.character->FindBoneOverride("Head"), nullptr);
    simulator->UpdateTalkHead(entry, unit, 0.1f);
    EXPECT_FLOAT_EQ(entry.unit->talkWeight, 0.0f);
    EXPECT_EQ(entry.character->FindBoneOverride("Head"), nullptr);
    EXPECT_EQ(entry.character->FindBoneOverride("Jaw"), nullptr);
}

TEST_F(AimTest, EyesCloseForATenthOfASecondAtEachBlink)
{
    Actor& unit = AddUnit();
    CharacterEntry& entry = AddUnitCharacter(unit, Body(), {0.0f, 0.0f});
    // A copy of the generator foretells the number InitBlink will draw without using it up.
    Random expected = random;
    const float r = expected.NextFloat();
    simulator->InitBlink(entry);
    // Squaring r favours long waits: r = 0 gives 12 s, r = 0.5 gives 9.75 s, and r near 1
    // approaches 3 s.
    EXPECT_FLOAT_EQ(entry.unit->blinkTimer, r * r * (3.0f - 12.0f) + 12.0f);
    EXPECT_EQ(entry.unit->leftEyePart, 1);
    EXPECT_EQ(entry.unit->rightEyePart, 2);

    const float timer = entry.unit->blinkTimer;
    // Leaves 0.01 s on the timer, so the eyes are still open. The next 0.06 s goes 0.05 s past
    // zero, in the middle of the blink.
    simulator->UpdateBlink(entry, timer - 0.01f);
    EXPECT_FALSE(IsQuadHidden(*entry.character, 1));
    simulator->UpdateBlink(entry, 0.06f);
    EXPECT_TRUE(IsQuadHidden(*entry.character, 1));
    EXPECT_TRUE(IsQuadHidden(*entry.character, 2));
    EXPECT_FALSE(IsQuadHidden(*entry.character, 0));
    entry.character->Update(0.0f);
    // Now 0.11 s past zero, beyond the tenth of a second: the eyes open and a new wait between 3
    // and 12 s is drawn.
    simulator->UpdateBlink(entry, 0.06f);
    EXPECT_FALSE(IsQuadHidden(*entry.character, 1));
    EXPECT_GE(entry.unit->blinkTimer, 3.0f);
    EXPECT_LE(entry.unit->blinkTimer, 12.0f);

    // Without eyes a blink hides nothing.
    test::CharacterSketch eyeless;
    eyeless.AddQuad("Torso", eyeless.AddBone("Root", 0));
    Actor& other = AddUnit();
    CharacterEntry& plain = AddUnitCharacter(other, eyeless.Build(), {0.0f, 0.0f}, "eyeless");
    simulator->InitBlink(plain);
    EXPECT_EQ(plain.unit->leftEyePart, -1);
    EXPECT_EQ(plain.unit->rightEyePart, -1);
    // This lands 0.05 s into a blink, when eyes would be shut; a part index of -1 must not hide
    // quad 0 instead.
    simulator->UpdateBlink(plain, plain.unit->blinkTimer + 0.05f);
    EXPECT_FALSE(IsQuadHidden(*plain.character, 0));
}

// With no muzzle to measure, the pivot height falls back to half the box height, 140 / 2 = 70.
// Calibration must also leave the unit's facing and unrelated animation tracks as they were.
TEST_F(AimTest, AimCalibrationWithoutAMuzzleUsesHalfTheCollisionBox)
{
    auto definition = std::make_shared<ActorDefinition>();
    definition->CollisionBox = {-30.0f, -140.0f, 60.0f, 140.0f};
    Actor& unit = AddUnit(definition);
    unit.direction = {-1.0f, 0.0f};
    unit.SetPosition({400.0f, 300.0f});
    CharacterEntry& entry = AddUnitCharacter(unit, Body(), {400.0f, 300.0f});
    entry.character->player.AddNestedPlayers();
    // The layer the calibration plays on holds a track of its own that must survive it.
    AnimationPlayer::Request other;
    other.name = "Aim";
    other.layer = 1;
    other.mode = PlayMode::Loop;
    entry.character->player.Play(other);
    simulator->UpdateAim(unit);
    EXPECT_FLOAT_EQ(unit.aimTable.pivotHeight, 70.0f);
    EXPECT_FALSE(unit.aimTable.fullCircle);
    EXPECT_EQ(unit.direction, fpVector2(-1.0f, 0.0f));

    // The main player's layer 2 (where compound 2 played) was stopped at once; other layers stay.
    const auto& tracks = entry.character->player.tracks;
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].layer, 1u);
    // The compound played its three layers and then stopped every one.
    EXPECT_TRUE(entry.character->player.nested[2].tracks.empty());
}

TEST_F(AimTest, AimCalibrationRecordsTheMuzzleOverAFullTurnForARotateBone)
{
    auto definition = std::make_shared<ActorDefinition>();
    definition->RotateBone = mapped_const_string_ref::Intern("Arm");
    definition->CollisionBox = {-30.0f, -140.0f, 60.0f, 140.0f};
    Actor& unit = AddUnit(definition);
    unit.SetPosition({400.0f, 300.0f});
    unit.aimAngle = 0.3f;
    CharacterEntry& entry = AddUnitCharacter(unit, Body(), {400.0f, 300.0f});
    // The weapon's muzzle 50 along the arm.
    test::CharacterSketch weapon;
    weapon.AddBone("Muzzle", weapon.AddBone("Grip", 0), At(50.0f, 0.0f));
    weapon.AddAnimation("Idle", 0.0f);
    // Attached before UpdateAim, which measures the muzzle through the arm that carries the
    // weapon.
    entry.character->Attach("Weapon", "Arm", 1, SpawnCharacter(weapon.Build(), "weapon"), "", 0.0f);

    simulator->UpdateAim(unit);
    EXPECT_TRUE(unit.aimTable.fullCircle);
    // The muzzle circles the shoulder 60 above the unit: the mean height is the shoulder's.
    EXPECT_NEAR(unit.aimTable.pivotHeight, 60.0f, 1e-3f);
    // Keys lie an eighth of a turn apart, measured from the shoulder. Key 2, at pi/2, is (0, 50):
    // straight below it, since y grows downwards.
    for (std::size_t i = 0; i < unit.aimTable.keys.size(); ++i) {
        SCOPED_TRACE(i);
        const float angle = static_cast<float>(i) * kPi / 4.0f;
        EXPECT_NEAR(unit.aimTable.keys[i].x, 50.0f * std::cos(angle), 1e-3f);
        EXPECT_NEAR(unit.aimTable.keys[i].y, 50.0f * std::sin(angle), 1e-3f);
        // Comparing cosine and sine treats 5pi/4 and -3pi/4 as the same direction, whichever form
        // the table stores.
        EXPECT_NEAR(std::cos(unit.aimTable.keys[i].angle), std::cos(angle), 1e-4f);
        EXPECT_NEAR(std::sin(unit.aimTable.keys[i].angle), std::sin(angle), 1e-4f);
    }
    // Left aiming at the unit's own angle.
    const fpMatrix43* arm = entry.character->FindBoneOverride("Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_NEAR(Angle(*arm), 0.3f, 1e-5f);
}

} // namespace rigid_character_aim_test
} // namespace qrn
