// The bundle's banners: every banner the battle shows by name is defined, every definition's
// sprite plays "intro", "idle" for its Life and "outro" with both texts, and its effect and sound
// exist.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/BannerDefinition.h"
#include "Game/Hud/BannerUI.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace {

// Runs banners by hand, with no battle behind them. The first test holds the battle's names
// against the definition table. The other two walk the whole table, so a new definition is covered
// without an edit: one steps a BannerUI from its intro until it closes, the other runs the
// particle effect to its end and looks the sound up among the cues of both sound banks.
class BannerContent : public test::HudContentFixture
{};

// The names the battle code passes: the alarm script, the event actions, the zone markers, the
// camera, the mission's end and the evacuation.
const char* const kBattleBanners[] = {
    "banner_alarm_activated",
    "banner_threat_level_1",
    "banner_threat_level_2",
    "banner_threat_level_3",
    "banner_threat_level_4",
    "banner_threat_level_5",
    "banner_turrets_activated",
    "banner_self_destruct",
    "banner_alarm_time_increase",
    "banner_zone",
    "banner_enemy_movement",
    "banner_mission_complete",
    "banner_evac",
    "banner_panel_destroyed",
};

// A missing child and one that is not a Label both give the marker text, so the comparison fails
// with a readable message instead of a null access.
std::string LabelText(const BannerUI& banner, const char* child)
{
    const auto* label = dynamic_cast<const Label*>(banner.FindChild(child));
    return label != nullptr ? label->BuildText() : std::string("<no label>");
}

TEST_F(BannerContent, EveryBannerTheBattleShowsIsDefinedAndTheAlarmHasAChannelOfItsOwn)
{
    for (const char* name : kBattleBanners)
        EXPECT_NE(BannerDefinition::Find(name), nullptr) << name;
    // Channels are compared with each other rather than with fixed values, so they can be renamed
    // as long as the grouping holds.
    const auto channel = [](const char* name) { return BannerDefinition::Get(name).Channel; };
    EXPECT_EQ(channel("banner_alarm_activated"), channel("banner_threat_level_3"));
    EXPECT_EQ(channel("banner_mission_complete"), channel("banner_enemy_movement"));
    EXPECT_NE(channel("banner_alarm_activated"), channel("banner_mission_complete"));
}

TEST_F(BannerContent, EveryBannerPlaysItsIntroIdleForItsLifeAndOutroWithBothTexts)
{
    // 1/64 is exact in binary, so adding it up many times brings in no rounding drift.
    constexpr float kStep = 1.0f / 64.0f;
    const DefinitionTable<BannerDefinition>& table = TableOf<BannerDefinition>();
    ASSERT_GE(table.size(), 4u);
    for (size_t i = 0; i < table.size(); ++i) {
        const BannerDefinition& definition = table.At(i);
        SCOPED_TRACE(definition.Name.str());
        auto banner = std::make_shared<BannerUI>(&components_, definition, "Header", "Text");
        ASSERT_TRUE(banner->sprite);
        for (const char* segment : {"intro", "idle", "outro"})
            EXPECT_TRUE(banner->HasAnimation(segment)) << segment;
        EXPECT_EQ(LabelText(*banner, "label_header"), "Header");
        EXPECT_EQ(LabelText(*banner, "label_text"), "Text");
        EXPECT_EQ(banner->GetAnimationName(), "intro");
        float idle = 0.0f;
        bool outro = false;
        double clock = 0.0;
        // 2000 steps of 1/64 s are 31.25 s. A banner that does not close ends the loop there and
        // fails the closed check instead of hanging the test.
        for (int step = 0; step < 2000 && !banner->closed; ++step) {
            clock += kStep;
            banner->Update(FrameParams{kStep, clock, false});
            // Read after the update, so the step that switches to "idle" counts in full as idle
            // time.
            idle += banner->GetAnimationName() == "idle" ? kStep : 0.0f;
            // Remembers that closing was seen at some step, whatever the banner reports once it
            // has closed.
            outro = outro || banner->IsClosing();
        }
        EXPECT_TRUE(banner->closed);
        EXPECT_TRUE(outro);
        // The step that ends the idle time already plays the outro.
        EXPECT_NEAR(idle, definition.Life, 2.0f * kStep);
    }
}

TEST_F(BannerContent, EveryBannerEffectEndsOnItsOwnAndEverySoundIsACue)
{
    SoundBanks banks;
    ASSERT_TRUE(LoadSoundBank("Audio/sounds.xml", banks));
    // Loads into the same banks as the line before, so a banner's cue may come from either file.
    // The cue table is built after both.
    ASSERT_TRUE(LoadSoundBank("Audio/sounds_ui.xml", banks));
    const CueTable cues = BuildCueTable(banks);
    ParticleManager particles(&assets_, "Effects/ui.pe");
    const DefinitionTable<BannerDefinition>& table = TableOf<BannerDefinition>();
    int effects = 0;
    int sounds = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const BannerDefinition& definition = table.At(i);
        SCOPED_TRACE(definition.Name.str());
        if (!definition.Sound.empty()) {
            ++sounds;
            EXPECT_TRUE(cues.contains(definition.Sound)) << definition.Sound;
        }
        // Stands after the sound check, so a banner with a sound but no effect still has its sound
        // looked up.
        if (definition.ParticleEffect.empty())
            continue;
        ++effects;
        const std::shared_ptr<ParticleEffect> effect = particles.CreateEffect(definition.ParticleEffect);
        ASSERT_NE(effect, nullptr) << definition.ParticleEffect;
        effect->Update(0.1f);
        EXPECT_FALSE(effect->GetParticles().empty());
        // 600 steps at 1/60 s allow ten seconds. An effect that loops without end leaves the loop
        // unfinished and fails below.
        for (int step = 0; step < 600 && !effect->IsFinished(); ++step)
            effect->Update(1.0f / 60.0f);
        EXPECT_TRUE(effect->IsFinished());
    }
    // Without these counts the test would pass on a table whose banners name no effects or sounds
    // at all.
    EXPECT_GE(effects, 2);
    EXPECT_GE(sounds, 2);
}

} // namespace
} // namespace qrn
