/*
 * Exercises the particle effects that hang on the empties of a rigid character, from spawning to
 * drawing order and bounds. The fixture writes small character and particle files to a temporary
 * content directory, loads matching effect definitions and builds the effects object over them. A
 * test spawns a character, steps it with the character's own update followed by the effects'
 * update, and then reads the state of the particle effects held in the character's parts. The
 * random source, the asset types, the file handler and the definition table are global, so each
 * test sets them up and puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Support/CharacterContent.h"

namespace qrn {
namespace ingame_effects_test {

using test::Effect;
using test::Param;
using Part = HandledRigidCharacter::Part;

constexpr float kPi = std::numbers::pi_v<float>;

// "Spark": Root and Arm (turned -90 degrees, 40 along x); quad "body"; empties, in order: "Tip" (80
// along the arm, fx_loop), "Back" (root, fx_light), "Mirror" (root, mirrored along x, fx_pair),
// "Odd" (a "particle" key), "Missing" (fx_absent), "NoFile" (fx_nofile), "Twin" (root, fx_loop).
// "Show" shows everything; "HideTip" hides the tip's empty; "HideAll" hides the body quad.
IrcDescription Spark()
{
    IrcDescription d;
    d.textures = {"body.png"};
    d.bones = {{"Root", 0}, {"Arm", 0}};
    d.quads = {{"body", 0, 0, {}}};
    // The order matters: a part stores its empty's index, so the tests speak of Tip as 0, Back 1,
    // Mirror 2, Odd 3, Missing 4, NoFile 5 and Twin 6. Inserting an empty anywhere but at the end
    // shifts those numbers.
    d.empties = {
        {"Tip", 1, MakeIrcTransform(80.0f, 0.0f, 0.0f, 0.0f), {{"Particle", "fx_loop"}}},
        {"Back", 0, {}, {{"Particle", "fx_light"}}},
        {"Mirror", 0, MakeIrcTransform(0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f), {{"Particle", "fx_pair"}}},
        {"Odd", 0, {}, {{"particle", "fx_loop"}, {"Particles", "fx_loop"}}},
        {"Missing", 0, {}, {{"Particle", "fx_absent"}}},
        {"NoFile", 0, {}, {{"Particle", "fx_nofile"}}},
        {"Twin", 0, {}, {{"Particle", "fx_loop"}}},
    };
    // Relative to the root the tip ends up at (40, -80): 40 along x for the arm's origin, then 80
    // along an arm that points up.
    const std::vector<fpMatrix43> pose = {{}, MakeIrcTransform(40.0f, 0.0f, 0.0f, -90.0f)};
    // The hidden flags run over the quads first and the empties after them. With one quad, index 0
    // is the body and index 1 the first empty, the tip; a second quad would move the tip to index
    // 2.
    std::vector<bool> hideTip(1 + d.empties.size(), false);
    hideTip[1] = true;
    d.animations = {test::HeldAnimation("Show", 1, test::Pose(pose)),
                    test::HeldAnimation("HideTip", 1, test::Pose(pose, hideTip)),
                    test::HeldAnimation("HideAll", 1, test::Pose(pose, {true}))};
    return d;
}

class IngameEffectsTest : public ::testing::Test
{
protected:
    // Content, asset types and definitions are all in place before the effects object is made at
    // the end, so a test can spawn at once.
    IngameEffectsTest()
    {
        // The seeded generator replaces the global one so that emission is repeatable. The old
        // pointer is kept because random_ dies with the fixture and must not stay installed.
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        const std::string dir = env_.ContentDir();
        // The lifetimes carry the tests. Particles of "loop" live 100 seconds and so outlast any
        // test here, while "once" emits for 0.2 seconds with particles of 0.1 seconds and is over
        // after about 0.3.
        test::WriteContentFile(
            dir, IngameEffects::kParticleFile,
            test::File(Effect("loop", Param("EmitterLoop", "1") + Param("ParticleLife", "100") +
                                          Param("EmitterSpawnRate", "10")) +
                       Effect("once", Param("EmitterLoop", "2") + Param("EmitterLife", "0.2") +
                                          Param("ParticleLife", "0.1") + Param("EmitterSpawnRate", "50"))));
        test::WriteCharacterFile(dir, "Characters/spark.irc", Spark());
        // The file exists and can be read but holds a single empty chunk, so it fails as a
        // character and not as a missing file.
        IrcWriter broken;
        broken.AddChunk("IRC", 1, {});
        const std::vector<std::uint8_t> bytes = broken.Bytes();
        test::WriteContentFile(dir, "Characters/broken.irc", std::string(bytes.begin(), bytes.end()));
        // Shares the bones, quad and animations of Spark but has two empties, Burst at index 0 and
        // Again at index 1. Both play the "once" effect; the ForceRestart flag is what sets them
        // apart.
        IrcDescription once = Spark();
        once.empties = {{"Burst", 0, {}, {{"Particle", "fx_once"}}}, {"Again", 0, {}, {{"Particle", "fx_restart"}}}};
        test::WriteCharacterFile(dir, "Characters/once.irc", once);
        FileHandler::Initialize(dir);

        // The table is shared by the whole test program, so entries left by other tests are
        // dropped before these are loaded.
        test::ClearTable<EffectDefinition>();
        // "fx_absent" is left out on purpose, and "fx_nofile" names a particle effect that the
        // particle file lacks. They stand for the two ways in which an empty's name can lead
        // nowhere.
        test::LoadElements<EffectDefinition>(
            test::Element<EffectDefinition>("fx_loop", "<ParticleEffect>loop</ParticleEffect>") +
            test::Element<EffectDefinition>(
                "fx_light", "<ParticleEffect IsLight=\"true\" HideOnDisable=\"true\">loop</ParticleEffect>") +
            test::Element<EffectDefinition>(
                "fx_pair", "<ParticleEffect>loop</ParticleEffect>"
                           "<ParticleEffect DontMirror=\"true\" IgnoreRotation=\"true\">loop</ParticleEffect>") +
            test::Element<EffectDefinition>("fx_nofile", "<ParticleEffect>nowhere</ParticleEffect>") +
            test::Element<EffectDefinition>("fx_once", "<ParticleEffect>once</ParticleEffect>") +
            test::Element<EffectDefinition>("fx_restart",
                                            "<ParticleEffect ForceRestart=\"true\">once</ParticleEffect>"));
        effects_ = std::make_unique<IngameEffects>(assets_);
    }
    ~IngameEffectsTest() override
    {
        // The effects go first, while the asset types and definitions they were built from still
        // exist.
        effects_.reset();
        test::ClearTable<EffectDefinition>();
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
        SetGlobalRandom(saved_);
    }

    // Passes a null character through, so tests can check a failed spawn themselves. Otherwise the
    // animation is started here, but the pose is not applied to the parts until the first Frame.
    std::shared_ptr<HandledRigidCharacter> Spawn(const char* name = "Characters/spark.irc",
                                                 const char* animation = "Show")
    {
        std::shared_ptr<HandledRigidCharacter> character = effects_->Spawn(name);
        if (character != nullptr) {
            AnimationPlayer::Request request;
            request.name = animation;
            character->player.Play(request);
        }
        return character;
    }

    // Both updates of a frame, in the owners' order.
    void Frame(RigidCharacter& character, float dt, bool hidden = false)
    {
        // The character moves first so that the effects are placed on this frame's empties and not
        // on the last one's. The offset (3, 4) is arbitrary and is read back by the placement
        // test.
        character.Update(dt);
        effects_->Update(character, {3.0f, 4.0f}, dt, hidden);
    }

    // Finds the nth part on an empty, counting from 0; Mirror has two, so nth 1 gives its second
    // entry.
    static const Part& PartOn(const HandledRigidCharacter& character, std::int32_t empty, std::size_t nth = 0)
    {
        for (const Part& part : character.parts) {
            // The count goes down only on a matching empty, because the right side of the && is
            // not evaluated for the others.
            if (part.empty == empty && nth-- == 0)
                return part;
        }
        ADD_FAILURE() << "no part on empty " << empty;
        // A reference has to be returned even after the failure is recorded, so this needs a
        // character with at least one part.
        return character.parts.front();
    }

    // Members are destroyed in reverse order: the effects before the asset handler they refer to,
    // and the content directory last.
    TempEnvironment env_;
    AssetHandler assets_;
    std::unique_ptr<IngameEffects> effects_;
    Random random_{7, 11};
    Random* saved_ = nullptr;
};

TEST_F(IngameEffectsTest, SpawnGivesNullForMissingOrBrokenFilesAndLogsABrokenOneOnce)
{
    testing::LogCapture log;
    EXPECT_EQ(effects_->Spawn("Characters/nowhere.irc"), nullptr);
    EXPECT_EQ(effects_->Spawn("Characters/broken.irc"), nullptr);
    EXPECT_EQ(effects_->Spawn("Characters/broken.irc"), nullptr);
    int reports = 0;
    // Each line that names the file adds one. Two failed spawns must give one line, so the failure
    // has to be remembered.
    for (const std::string& line : log.Lines())
        reports += line.find("Characters/broken.irc") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

// The definitions name a character by its path without the extension (a hat, a projectile's
// visual): the name means the ".irc" file, the same character as the full file name gives.
TEST_F(IngameEffectsTest, ANameWithoutTheExtensionSpawnsTheCharactersFile)
{
    testing::LogCapture log;
    const auto named = Spawn("Characters/spark");
    const auto file = Spawn("Characters/spark.irc");
    ASSERT_NE(named, nullptr);
    ASSERT_NE(file, nullptr);
    // Comparing addresses proves that both spellings reach one loaded definition and not two equal
    // copies.
    EXPECT_EQ(&named->GetDefinition(), &file->GetDefinition());
    EXPECT_EQ(named->parts.size(), file->parts.size());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// Seven empties give five parts. Odd's keys differ from "Particle" by case or by a plural s, so
// the key has to match exactly; Missing and NoFile fail on the lookups of the definition and the
// particle effect.
TEST_F(IngameEffectsTest, SpawnMakesOnePartPerEmptyAndEntryWhoseEffectExists)
{
    const auto character = Spawn();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->kind, HandledRigidCharacter::kKind);
    // Tip, Back, Mirror twice (two entries), Twin; Odd, Missing and NoFile add nothing.
    std::vector<std::int32_t> empties;
    for (const Part& part : character->parts)
        empties.push_back(part.empty);
    EXPECT_EQ(empties, (std::vector<std::int32_t>{0, 1, 2, 2, 6}));
    EXPECT_TRUE(character->hasLight);
    // Two empties naming the same effect definition get effects of their own.
    EXPECT_NE(PartOn(*character, 0).effect, PartOn(*character, 6).effect);
    // The entry is the shared description inside the effect definition, so the pointers are equal
    // although the effects differ.
    EXPECT_EQ(PartOn(*character, 0).entry, PartOn(*character, 6).entry);
    // A second spawn shares the definition, not the effects.
    const auto other = Spawn();
    EXPECT_EQ(&other->GetDefinition(), &character->GetDefinition());
    EXPECT_NE(other->parts[0].effect, character->parts[0].effect);
}

TEST_F(IngameEffectsTest, UpdatePlacesTurnsMirrorsAndTintsThePartsOnTheirEmpties)
{
    const auto character = Spawn();
    character->position = {100.0f, 200.0f};
    character->tint = {1.0f, 0.5f, 0.5f, 0.5f};
    Frame(*character, 0.1f);
    // The arm turned -90 degrees (y grows downward: up the screen), the tip 80 along it.
    ParticleEffect& tip = *PartOn(*character, 0).effect;
    // From the character at (100, 200): x is 100 + 40 = 140, and y is 200 - 80 = 120.
    EXPECT_NEAR(tip.GetPosition().x, 140.0f, 1e-3f);
    EXPECT_NEAR(tip.GetPosition().y, 120.0f, 1e-3f);
    // The turn of -90 degrees comes back as 270, so rotations are compared in the range from 0 to
    // a full turn.
    EXPECT_NEAR(tip.GetRotation(), 1.5f * kPi, 1e-5f);
    EXPECT_EQ(tip.GetOffset(), fpVector2(3.0f, 4.0f));
    EXPECT_EQ(PartOn(*character, 0).effect->GetCommon().color.value,
              Color4(1.0f, 0.5f, 0.5f, 0.5f).ToPremultipliedRGBA8().value);
    EXPECT_FALSE(tip.GetCommon().flipped);
    // The mirrored empty flips its first entry's effect; the second keeps its flags' way.
    EXPECT_TRUE(PartOn(*character, 2, 0).effect->GetCommon().flipped);
    // The x axis of the mirrored empty points left, which reads as half a turn. The second entry
    // ignores both the mirroring and this angle.
    EXPECT_NEAR(PartOn(*character, 2, 0).effect->GetRotation(), kPi, 1e-5f);
    EXPECT_FALSE(PartOn(*character, 2, 1).effect->GetCommon().flipped);
    EXPECT_EQ(PartOn(*character, 2, 1).effect->GetRotation(), 0.0f);
    EXPECT_FALSE(tip.GetParticles().empty());
}

TEST_F(IngameEffectsTest, HiddenPartsStopButAgeAndRestartWhenShownAgain)
{
    struct Case
    {
        const char* what;
        const char* empty;
        float hiddenFor;
        bool restarted;
    };
    // Burst (fx_once) finishes while hidden and starts over; Again restarts by its flag even unfinished.
    const Case cases[] = {
        {"finished while hidden", "Burst", 1.0f, true},
        {"unfinished continues", "Burst", 0.01f, false},
        {"forced restart", "Again", 0.01f, true},
    };
    // Every case runs 0.05 seconds shown, then hidden, then 0.01 shown. Burst hidden for 1 second
    // is past its 0.3 and starts over; hidden for 0.01 it goes on from 0.06 to 0.07. Again stands
    // at 0.06 too, but its flag sends it back to the start.
    for (const Case& c : cases) {
        const auto character = Spawn("Characters/once.irc");
        const std::int32_t empty = std::string(c.empty) == "Burst" ? 0 : 1;
        ParticleEffect& effect = *PartOn(*character, empty).effect;
        Frame(*character, 0.05f);
        const double started = effect.elapsedTime;
        ASSERT_GT(started, 0.0) << c.what;
        Frame(*character, c.hiddenFor, true);
        EXPECT_TRUE(effect.IsStopped()) << c.what;
        // Still advanced while hidden.
        EXPECT_GT(effect.elapsedTime, started) << c.what;
        const double before = effect.elapsedTime;
        Frame(*character, 0.01f);
        EXPECT_FALSE(effect.IsStopped()) << c.what;
        // After a restart the clock holds only the last short step, so it reads less than before;
        // an effect that continues can only read more.
        EXPECT_EQ(effect.elapsedTime < before, c.restarted) << c.what;
    }
}

TEST_F(IngameEffectsTest, AnEmptyHiddenByTheAnimationStopsItsParts)
{
    const auto character = Spawn("Characters/spark.irc", "HideTip");
    // The hidden argument stays false, so the stop can come only from the animation's flag. Back
    // has no such flag and keeps running.
    Frame(*character, 0.1f);
    EXPECT_TRUE(PartOn(*character, 0).effect->IsStopped());
    EXPECT_FALSE(PartOn(*character, 1).effect->IsStopped());
}

TEST_F(IngameEffectsTest, CollectPartsLeavesOutStoppedPartsThatHideWhenDisabled)
{
    const auto character = Spawn();
    const auto child = Spawn();
    character->Attach("Child", "Arm", 1, child, "", 0.0f);
    // Set before the frame, because it is the update that passes the hidden state down and stops
    // the child's parts.
    character->FindAttachment("Child")->hidden = true;
    Frame(*character, 0.1f);
    IngameEffects::PartList parts;
    effects_->CollectParts(*character, parts);
    // The parent's five, then the hidden child's: all stopped, its light part left out.
    ASSERT_EQ(parts.size(), 9u);
    EXPECT_EQ(parts[0].first, PartOn(*character, 0).effect.get());
    EXPECT_EQ(parts[5].first, PartOn(*child, 0).effect.get());
    EXPECT_EQ(parts[5].second, PartOn(*child, 0).entry);
    for (std::size_t i = 5; i < parts.size(); ++i)
        EXPECT_NE(parts[i].first, PartOn(*child, 1).effect.get());

    // A plain character only descends into its attachments.
    RigidCharacter plain(character->GetDefinitionPtr());
    // The same nine parts must come out through a parent that has no parts of its own.
    plain.Attach("Child", "Arm", 1, character, "", 0.0f);
    IngameEffects::PartList through;
    effects_->CollectParts(plain, through);
    EXPECT_EQ(through.size(), 9u);
    plain.Update(0.1f);
    effects_->Update(plain, {}, 0.1f, false);
    EXPECT_FALSE(PartOn(*character, 0).effect->IsStopped());
}

TEST_F(IngameEffectsTest, BoundsMergeTheCharacterItsPartsAndTheSelectedAttachments)
{
    const auto character = Spawn("Characters/spark.irc", "HideAll");
    const auto child = Spawn("Characters/spark.irc", "HideAll");
    character->Attach("Child", "Arm", 2, child, "", 0.0f);
    character->position = {10.0f, 20.0f};
    // A step of zero seconds places everything without advancing it; the extents are then
    // overwritten by hand, so the expected boxes do not depend on particles.
    Frame(*character, 0.0f);
    // Effect extents as the last draw left them.
    for (const Part& part : character->parts)
        part.effect->bounds = fpBox::Empty();
    for (const Part& part : child->parts)
        part.effect->bounds = fpBox::Empty();
    PartOn(*character, 1).effect->bounds = {-50.0f, 0.0f, -40.0f, 5.0f};
    PartOn(*child, 6).effect->bounds = {500.0f, 600.0f, 510.0f, 620.0f};
    // Stopped parts still count.
    PartOn(*child, 6).effect->SetStopped(true);
    struct Case
    {
        // The top bit selects the character's own body, and the lower bits select attachments by
        // the mask they were attached with, here 2. Mask 1 matches neither, which leaves just the
        // character's own particles. The hidden flag drops the body even when its bit is set.
        std::int32_t mask;
        bool hidden;
        fpBox box;
    };
    // No quad is visible: the character counts as its position.
    const Case cases[] = {
        {-1, false, {-50.0f, 0.0f, 510.0f, 620.0f}},
        {static_cast<std::int32_t>(0x80000000u), false, {-50.0f, 0.0f, 10.0f, 20.0f}},
        {static_cast<std::int32_t>(0x80000000u), true, {-50.0f, 0.0f, -40.0f, 5.0f}},
        {1, false, {-50.0f, 0.0f, -40.0f, 5.0f}},
        {2, false, {-50.0f, 0.0f, 510.0f, 620.0f}},
    };
    for (const Case& c : cases) {
        const fpBox box = effects_->GetBounds(*character, c.mask, c.hidden);
        EXPECT_EQ(box, c.box) << c.mask << " " << c.hidden;
    }
    // With the default arguments everything counts: the width is 510 + 50 = 560 and the height 620
    // - 0.
    const fpRect rect = effects_->GetBoundsRect(*character);
    EXPECT_EQ(rect.x, -50.0f);
    EXPECT_EQ(rect.width, 560.0f);
    EXPECT_EQ(rect.height, 620.0f);

    // Nothing visible and no particles: the position with no size.
    character->attachments.clear();
    PartOn(*character, 1).effect->bounds = fpBox::Empty();
    const fpRect none = effects_->GetBoundsRect(*character);
    EXPECT_EQ(none.x, 10.0f);
    EXPECT_EQ(none.y, 20.0f);
    EXPECT_EQ(none.width, 0.0f);
    EXPECT_EQ(none.height, 0.0f);
}

} // namespace ingame_effects_test
} // namespace qrn
