// The bundle's ability menu: the layouts of the menu, its buttons and its top panel with every item
// the menu fills; a perk, its icon and its texts for every level of every sample persona and for
// the placeholder "new"; the unlock's effect and cue; and a reveal played over the real content.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/Menus/AbilityButton.h"
#include "Game/Hud/Menus/AbilityMenu.h"
#include "Game/Hud/Menus/AbilityMenuScrollArea.h"
#include "Game/Hud/Menus/AbilityMenuTop.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "tests/Content/HudContentFixture.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// Gives each test a session with one crew record, piper, and a sound player that records its
// calls. The tests create menu_ themselves, because the points it opens with differ; Frame may
// only be called after that.
class AbilityContentTest : public HudContentFixture
{
protected:
    AbilityContentTest()
    {
        components_.sound = &sound_;
        session_.persistent = std::make_shared<Persistent>();
        ExperienceState& record = session_.persistent->Crew["piper"];
        record.Persona = PersonaDefinition::Find("piper");
        // "upgrades" thresholds 0;100;250;450: the first two levels are reached.
        record.Experience["upgrades"] = 250;
    }
    // The menu was given pointers to session_ and components_, which belong to the base. Dropping
    // it here ends it before them and before sound_ and texts_, whatever the order of the members
    // below.
    ~AbilityContentTest() override { menu_.reset(); }

    // A null item and an item that is not a label both give "<no label>", so a missing child fails
    // the comparison with a readable text instead of crashing the test.
    std::string TextOf(const MenuItem* item) const
    {
        const auto* label = dynamic_cast<const Label*>(item);
        return label != nullptr ? label->BuildText() : std::string("<no label>");
    }
    // The clock moves before the update, so the first frame already carries a time of one step
    // rather than zero.
    void Frame()
    {
        clock_ += kStep;
        menu_->Update(FrameParams{kStep, clock_, false});
    }

    BundleTexts texts_{components_, assets_};
    RecordingSoundPlayer sound_;
    std::shared_ptr<AbilityMenu> menu_;
    double clock_ = 0.0;
};

TEST_F(AbilityContentTest, TheMenuItsButtonsAndItsTopPanelHaveEveryItemTheyFill)
{
    menu_ = std::make_shared<AbilityMenu>(&session_, &components_, "piper", AbilityMenu::kStoredPoints);
    ASSERT_NE(menu_->list, nullptr);
    ASSERT_NE(menu_->bar, nullptr);
    EXPECT_TRUE(menu_->HasAnimation("intro"));
    EXPECT_TRUE(menu_->HasAnimation("outro"));
    EXPECT_EQ(TextOf(menu_->FindChild("label_title")), "Abilities");

    // Buttons count from 0 and exist for reached levels only, so two reached levels fill 0 and 1
    // and leave 2 null. The asserts guard the dereferences in the loop.
    ASSERT_NE(menu_->ButtonAt(0), nullptr);
    ASSERT_NE(menu_->ButtonAt(1), nullptr);
    EXPECT_EQ(menu_->ButtonAt(2), nullptr);
    TextureHandler& textures = GetTextureHandler(assets_);
    const char* const names[] = {"Quick Draw", "Sharpshooter"};
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const AbilityButton& button = *menu_->ButtonAt(i);
        ASSERT_NE(button.levelLabel, nullptr);
        ASSERT_NE(button.iconPanel, nullptr);
        ASSERT_NE(button.focusPanel, nullptr);
        EXPECT_TRUE(button.focusPanel->hidden);
        // innerLabel is a weak pointer; the locked temporary lives until the end of the statement,
        // long enough for TextOf to copy the text out.
        EXPECT_EQ(TextOf(button.innerLabel.lock().get()), names[i]);
        EXPECT_EQ(TextOf(button.levelLabel), "Level " + std::to_string(i + 1));
        EXPECT_NE(button.icon.physical, nullptr) << button.iconName;
    }
    EXPECT_NE(textures.GetTexture("Icons/Perks/new").physical, nullptr);

    const AbilityMenuTop& top = *menu_->top;
    EXPECT_TRUE(top.HasAnimation("intro"));
    EXPECT_TRUE(top.HasAnimation("outro"));
    // The number printed on a failure is the place in this list, counted from 0: 4 is
    // overviewDouble.
    const std::vector<const MenuItem*> items = {top.header,         top.abilityHeader,  top.abilityDescription,
                                                top.overviewSingle, top.overviewDouble, top.abilityLevel,
                                                top.iconPanel,      top.portraitPanel,  top.expLabel,
                                                top.expNextLabel,   top.classLabel};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_NE(items[i], nullptr) << i;

    // The top panel's texts and pictures are compared after one update, while the button texts
    // above are compared straight after construction.
    Frame();
    EXPECT_EQ(TextOf(top.header), "Piper's abilities");
    EXPECT_EQ(TextOf(top.abilityHeader), "Quick Draw");
    EXPECT_EQ(TextOf(top.abilityLevel), "Level 1 - Unlocked");
    EXPECT_EQ(TextOf(top.overviewSingle), "Passive\n");
    EXPECT_EQ(TextOf(top.expLabel), "250");
    EXPECT_EQ(TextOf(top.expNextLabel), "Next level: 450");
    EXPECT_NE(top.perkIcon.physical, nullptr);
    EXPECT_NE(top.portrait.physical, nullptr);
}

TEST_F(AbilityContentTest, EverySamplePersonaLevelHasAPerkWithItsIconAndTexts)
{
    TextureHandler& textures = GetTextureHandler(assets_);
    // The placeholder goes through the same checks as the real perks. A perk used by several
    // levels is simply checked again.
    std::vector<std::string> perks = {AbilityMenu::kPlaceholderPerk};
    const DefinitionTable<PersonaDefinition>& personas = TableOf<PersonaDefinition>();
    for (size_t p = 0; p < personas.size(); ++p)
        for (const PersonaLevelCategory& category : personas.At(p).LevelCategories)
            for (const PersonaLevel& level : category.Levels) {
                // Reported here because the loop below sees bare perk names and could not tell
                // which persona and category lack one.
                EXPECT_FALSE(level.Perk.empty()) << personas.At(p).Name.str() << " " << category.Type.str();
                perks.push_back(level.Perk.str());
            }
    for (const std::string& name : perks) {
        SCOPED_TRACE(name);
        const PerkDefinition* perk = PerkDefinition::Find(name);
        // An assert leaves the whole test, so the first unknown perk also ends the checks of the
        // names after it.
        ASSERT_NE(perk, nullptr);
        EXPECT_NE(textures.GetTexture(perk->Icon.c_str()).physical, nullptr) << perk->Icon.str();
        // A text equal to its key counts as a missing translation, here and for the fixed keys
        // below.
        EXPECT_NE(Localize("perk_" + name), "perk_" + name);
        EXPECT_NE(Localize("perk_" + name + "_desc"), "perk_" + name + "_desc");
    }
    for (const char* key :
         {"ability_header", "ability_unlock", "ability_unlocked", "ability_category_upgrades_level",
          "ability_category_crew_level", "ability_category_starting_level", "ability_uses", "ability_charges",
          "ability_passive", "ability_cooldown_1", "ability_cooldown_n", "continue"})
        EXPECT_NE(Localize(key), key);
}

TEST_F(AbilityContentTest, TheUnlockEffectEndsOnItsOwnAndItsCueExists)
{
    SoundBanks banks;
    ASSERT_TRUE(LoadSoundBank("Audio/sounds.xml", banks));
    ASSERT_TRUE(LoadSoundBank("Audio/sounds_ui.xml", banks));
    // The cue table is built from both banks, so they have to be loaded first.
    EXPECT_TRUE(BuildCueTable(banks).contains(AbilityMenu::kUnlockSound));
    ParticleManager particles(&assets_, AbilityMenu::kParticleFile);
    const std::shared_ptr<ParticleEffect> effect = particles.CreateEffect(AbilityMenu::kUnlockEffect);
    ASSERT_NE(effect, nullptr);
    // Particles are looked for early, since an effect that showed nothing could also count as
    // finished later.
    effect->Update(0.1f);
    EXPECT_FALSE(effect->GetParticles().empty());
    // 600 steps of 1/60 second allow ten more seconds; the limit keeps an effect that loops from
    // hanging the test.
    for (int step = 0; step < 600 && !effect->IsFinished(); ++step)
        effect->Update(1.0f / 60.0f);
    EXPECT_TRUE(effect->IsFinished());
}

TEST_F(AbilityContentTest, ARevealOverTheBundleShowsTheNewPerkAndItsEffect)
{
    // The experience screen opens it at the next threshold and reveals the level just reached; the
    // points count for every category, so piper's two crew levels come first.
    menu_ = std::make_shared<AbilityMenu>(&session_, &components_, "piper", 450);
    menu_->PrepareUnlock("upgrades", 2);
    // Level index 2 of "upgrades" comes after the two crew buttons: 2 + 2 = 4. Until the reveal
    // that button hides its perk behind the placeholder's name.
    ASSERT_EQ(menu_->pendingIndex, 4);
    EXPECT_EQ(TextOf(menu_->ButtonAt(4)->innerLabel.lock().get()), "New ability");
    // Waits at most 300 frames, five seconds, for the menu to become ready; accept is pressed only
    // then.
    for (int i = 0; i < 300 && !menu_->ready; ++i)
        Frame();
    ASSERT_TRUE(menu_->ready);
    UserInput input;
    input.GetAction("menu_accept").Press();
    // No frame runs after this call, so the button's name, its effect, the panel's header and the
    // sound all have to come from handling the input itself.
    menu_->HandleInput(input);
    const AbilityButton& revealed = *menu_->ButtonAt(4);
    EXPECT_EQ(TextOf(revealed.innerLabel.lock().get()), "Last Stand");
    EXPECT_TRUE(revealed.effects.Contains(AbilityMenu::kUnlockEffect));
    EXPECT_EQ(TextOf(menu_->top->abilityHeader), "Last Stand");
    bool played = false;
    // Searches all recorded calls, as the unlock cue need not be the only sound or the last one.
    for (const RecordingSoundPlayer::Call& call : sound_.calls)
        played = played || (call.kind == RecordingSoundPlayer::Kind::Play && call.cue == AbilityMenu::kUnlockSound);
    EXPECT_TRUE(played);
}

TEST_F(AbilityContentTest, ClosingPlaysTheOutroOfTheMenuAndItsTopPanel)
{
    menu_ = std::make_shared<AbilityMenu>(&session_, &components_, "piper", AbilityMenu::kStoredPoints);
    for (int i = 0; i < 30; ++i)
        Frame();
    // Closing takes time: the request starts the outro at once, but closed stays false until later
    // frames. The loop below allows 120 of them, two seconds.
    menu_->RequestClose();
    EXPECT_TRUE(menu_->IsClosing());
    EXPECT_EQ(menu_->top->GetAnimationName(), "outro");
    EXPECT_FALSE(menu_->closed);
    for (int i = 0; i < 120 && !menu_->closed; ++i)
        Frame();
    EXPECT_TRUE(menu_->closed);
}

} // namespace
} // namespace qrn::test
