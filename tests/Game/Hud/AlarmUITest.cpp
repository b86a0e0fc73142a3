// The alarm meter: the row it builds from the World's alarm state and the encounter's alarm script,
// the tick of the countdown (sound, effect, glow), the look-ahead, the order of the icons and the
// cap on a tier's icons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/AlarmUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace alarm_ui_test {

// A power of two is exact in a float, so adding up steps does not drift: 3 seconds are exactly 192
// frames.
constexpr float kAlarmUIStep = 1.0f / 64.0f;
// The row covers x from 720 to 1200; the icons are lined up from that right edge.
const fpRect kAlarmUIRow(720.0f, 20.0f, 480.0f, 48.0f);
// The middle of the label is (810 + 50, 90 + 20) = (860, 110), which is where the tick effect
// belongs.
const fpRect kAlarmUILabel(810.0f, 90.0f, 100.0f, 40.0f);
// Each kind of icon has its own width, so the row's order shows in the rectangles.
constexpr float kTurretWidth = 30.0f;
constexpr float kReinforcementWidth = 40.0f;
constexpr float kSelfDestructWidth = 50.0f;

// "UI/ui" with "ui_alarm" and the three icons (frame 1 is "active"), and "Effects/ui.pe" with a
// short "alarm_tick".
void WriteAlarmUIContent(const std::string& dir)
{
    LayoutSprites ui;
    ui.AddBox("alarm_text", kAlarmUILabel.width, kAlarmUILabel.height);
    ui.AddBox("alarm_row", kAlarmUIRow.width, kAlarmUIRow.height);
    // The glow is 56 high and starts at y 16, while the row covers 20 to 68, so it reaches 4
    // beyond the row above and below.
    ui.AddBox("alarm_glow", kAlarmUIRow.width, 56.0f);
    ui.AddBox("ui_alarm", 1920.0f, 1080.0f,
              {{"panel_alarm_glow", "alarm_glow", {kAlarmUIRow.x, 16.0f}},
               {"panel_alarm_active", "alarm_row", {kAlarmUIRow.x, kAlarmUIRow.y}},
               {"label_alarm", "alarm_text", {kAlarmUILabel.x, kAlarmUILabel.y}}});
    ui.AddBox("face", 10.0f, 10.0f);
    const std::pair<const char*, float> icons[] = {{"ui_alarm_turret", kTurretWidth},
                                                   {"ui_alarm_reinforcements", kReinforcementWidth},
                                                   {"ui_alarm_selfdestruct", kSelfDestructWidth}};
    for (const auto& [name, width] : icons) {
        // Each icon has two frames, and the label "active" is put on frame 1. Row tells lit icons
        // from previewed ones by that frame number.
        SpriteDefinition& icon = ui.AddBox(name, width, 48.0f, {{"face", "face", {0.0f, 0.0f}}}, 2);
        icon.labelRecords = {{1, "active"}};
    }
    ui.WriteSet(dir, "UI/ui");
    // A 4 by 4 image of four bytes per pixel, all at full value, gives the particles an opaque
    // white texture.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 4, 4, {});
    WriteContentFile(dir, "Effects/dot.png", std::string(png.begin(), png.end()));
    WriteContentFile(dir, "Effects/ui.pe",
                     File(Effect("alarm_tick", Param("Texture", "dot") + Param("EmitterCount", "4") +
                                                   Param("EmitterSpawnRate", "40") + Param("ParticleLife", "0.2"))));
}

// The script: 0 Timer, 1 Reinforcements 2, 2 Timer, 3 Reinforcements 3, 4 WakeTurrets,
// 5 SelfDestruct, 6 Stop, 7 Reinforcements 5. Tier 9 asks for 40 icons, tier 8 for -3.
class AlarmUITest : public ::testing::Test
{
protected:
    AlarmUITest()
    {
        // The global generator is replaced by the fixture's own and kept aside, so the destructor
        // can put it back for other tests.
        saved_ = GetGlobalRandom();
        SetGlobalRandom(&random_);
        // The asset and widget types are registered before AlarmUI is created at the end, so its
        // layout and effect can be loaded.
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The table is shared between tests, so what an earlier one left is cleared before the
        // default is defined.
        TableOf<MenuDefinition>().Clear();
        Define<MenuDefinition>("default");
        auto encounter = std::make_shared<EncounterDefinition>();
        // The tests refer to these steps by index, so inserting or moving one changes the expected
        // rows and look-ahead results.
        encounter->AlarmEvents = {Step(AlarmEventType::Timer, 2),       Step(AlarmEventType::Reinforcements, 2),
                                  Step(AlarmEventType::Timer, 3),       Step(AlarmEventType::Reinforcements, 3),
                                  Step(AlarmEventType::WakeTurrets, 0), Step(AlarmEventType::SelfDestruct, 0),
                                  Step(AlarmEventType::Stop, 0),        Step(AlarmEventType::Reinforcements, 5)};
        // The tier and the number of icons shown for it are separate: tier 5 shows 4. Tier 4 is
        // left out on purpose, and -3 and 40 lie outside what may be shown.
        for (const auto& [tier, display] :
             std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {3, 3}, {5, 4}, {8, -3}, {9, 40}}) {
            ReinforcementTier& entry = encounter->Reinforcements.emplace_back();
            entry.Tier = tier;
            entry.DisplayTier = display;
        }
        world_.encounter = encounter;
        alarm_ = std::make_shared<AlarmUI>(&components_);
    }
    ~AlarmUITest() override
    {
        // The widget goes first, while the tables and the generator it was made with are still in
        // place.
        alarm_.reset();
        TableOf<MenuDefinition>().Clear();
        // random_ is a member and dies after this body, so the global pointer must be moved off it
        // here.
        SetGlobalRandom(saved_);
    }

    static AlarmEvent Step(AlarmEventType type, int32_t value)
    {
        AlarmEvent step;
        step.Type = type;
        step.Value = value;
        return step;
    }
    // The total time stays at 0, so whatever moves in these tests moves by the step's length
    // alone.
    void Frame() { alarm_->Update(FrameParams{kAlarmUIStep, 0.0, false}); }
    void Frames(float seconds)
    {
        // A length that is no multiple of the step is rounded up: 0.6 seconds take 39 frames.
        for (float t = 0.0f; t < seconds; t += kAlarmUIStep)
            Frame();
    }
    // The alarm counting down on the script's step, with the tier in force.
    void SetAlarm(bool active, int32_t step, int32_t turnsLeft, int32_t tier, TurretState turrets)
    {
        // These are plain assignments to the World; the meter takes them in on the next Frame.
        world_.alarmActive = active;
        world_.alarmTierIndex = step;
        world_.alarmCountdown = turnsLeft;
        world_.alarmTierState.first = tier;
        world_.turretState = turrets;
    }
    // The row as "<kind>[*]" per icon, * for one shown at its "active" label.
    std::vector<std::string> Row() const
    {
        std::vector<std::string> row;
        for (const std::shared_ptr<MenuItem>& icon : alarm_->icons) {
            // Cuts off the nine characters of the prefix, so "ui_alarm_turret" becomes "turret". A
            // shorter name would make substr throw.
            std::string kind = icon->name.substr(std::string("ui_alarm_").size());
            if (icon->sprite.sprite->frame == 1)
                kind += "*";
            row.push_back(kind);
        }
        return row;
    }
    // Counts the requests and also checks each one, so any other sound asked for by the meter
    // fails the test.
    size_t TickSounds() const
    {
        size_t count = 0;
        for (const SoundRequest& request : session_.soundRequests) {
            EXPECT_EQ(request.cue, "alarm_tick");
            EXPECT_TRUE(request.nonPositional);
            EXPECT_FLOAT_EQ(request.volume, 1.0f);
            EXPECT_FLOAT_EQ(request.pitch, 1.0f);
            ++count;
        }
        return count;
    }

    Random random_;
    Random* saved_ = nullptr;
    DesignViewScope designView_;
    PromptContent content_{WriteAlarmUIContent};
    GameSession session_;
    World world_{&session_};
    // Points into content_ and world_ and therefore follows them. alarm_, which uses this object,
    // comes after it in turn.
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
    std::shared_ptr<AlarmUI> alarm_;
};

TEST_F(AlarmUITest, TheFirstStepBuildsTheRowAndTheLabel)
{
    ASSERT_NE(alarm_->turnsLabel, nullptr);
    ASSERT_NE(alarm_->iconPanel, nullptr);
    ASSERT_NE(alarm_->glowPanel, nullptr);
    // The alarm not raised yet: only what is in force, no count, no tick.
    SetAlarm(false, -1, -1, 2, TurretState::State1);
    Frame();
    // Tier 2 shows two lit icons. Turrets in State1 add none, since without the alarm there is no
    // preview.
    EXPECT_EQ(Row(), (std::vector<std::string>{"reinforcements*", "reinforcements*"}));
    EXPECT_EQ(alarm_->iconPanel->children.size(), 2u);
    EXPECT_TRUE(alarm_->turnsLabel->hidden);
    EXPECT_TRUE(session_.soundRequests.empty());
    EXPECT_TRUE(alarm_->glowPanel->hidden);
    // Without an encounter the row empties.
    world_.encounter.reset();
    SetAlarm(true, 2, 3, 2, TurretState::State2);
    Frame();
    // Tier 2 and State2 would give icons, but without the encounter there is neither a tier table
    // nor a script to read.
    EXPECT_TRUE(alarm_->icons.empty());
    EXPECT_TRUE(alarm_->iconPanel->children.empty());
    // The count comes from the World, not from the encounter, so the label appears although the
    // row is empty.
    EXPECT_FALSE(alarm_->turnsLabel->hidden);
    EXPECT_EQ(alarm_->turnsLabel->BuildText(), "3");
}

TEST_F(AlarmUITest, ACountdownStepTicksOnceWithSoundEffectAndGlow)
{
    SetAlarm(true, 2, 3, 2, TurretState::State0);
    Frame();
    // Three seconds let any glow from the first frame fade out, so the tick below starts from 0.
    Frames(3.0f);
    ASSERT_FLOAT_EQ(alarm_->glow, 0.0f);
    ASSERT_TRUE(alarm_->glowPanel->hidden);
    // Whatever the first frame asked for is dropped, so that just the change from 3 to 2 is
    // counted.
    session_.soundRequests.clear();

    world_.alarmCountdown = 2;
    Frame();
    EXPECT_EQ(TickSounds(), 1u);
    EXPECT_EQ(alarm_->turnsLabel->BuildText(), "2");
    ASSERT_EQ(alarm_->tickEffect.effects.size(), 1u);
    const fpRect& label = alarm_->turnsLabel->screenRect;
    EXPECT_EQ(alarm_->tickEffect.effects[0]->GetPosition(),
              fpVector2(label.x + label.width * 0.5f, label.y + label.height * 0.5f));
    // At least the tick's glow, not exactly it, because the same frame may already have added some
    // of the rise.
    EXPECT_GE(alarm_->glow, AlarmUI::kTickGlow);
    EXPECT_FALSE(alarm_->glowPanel->hidden);
    // Rising for half a second, never below the tick's glow; the same count ticks no more.
    float last = alarm_->glow;
    // The loop starts one step in because the frame that ticked has used up the first one: 31 more
    // make the 32 frames of half a second.
    for (float t = kAlarmUIStep; t < AlarmUI::kTickGlowHoldSeconds; t += kAlarmUIStep) {
        Frame();
        EXPECT_GE(alarm_->glow, last);
        last = alarm_->glow;
    }
    // 0.2 + 3 x 0.5 is past full.
    EXPECT_FLOAT_EQ(alarm_->glow, 1.0f);
    // The panel's opacity is the glow value itself.
    EXPECT_NEAR(alarm_->glowPanel->sprite.sprite->color.a, alarm_->glow, 1e-6f);
    // Then falling at 1 a second until the panel hides.
    Frames(0.5f);
    // One frame is about 0.016, so the tolerance allows for roughly three frames around the
    // turning point.
    EXPECT_NEAR(alarm_->glow, 0.5f, 0.05f);
    // 0.5 + 0.6 = 1.1 seconds is longer than the full fall of one second, so the glow must stop at
    // 0 and not go below.
    Frames(0.6f);
    EXPECT_FLOAT_EQ(alarm_->glow, 0.0f);
    EXPECT_TRUE(alarm_->glowPanel->hidden);
    // One sound in total across the rise and the fall, while the count stayed at 2.
    EXPECT_EQ(TickSounds(), 1u);

    // Counting out to 0 or stopping the countdown does not tick, and the label hides.
    for (int32_t left : {0, -1}) {
        session_.soundRequests.clear();
        world_.alarmCountdown = left;
        Frame();
        EXPECT_EQ(TickSounds(), 0u) << left;
        EXPECT_TRUE(alarm_->turnsLabel->hidden) << left;
    }
}

TEST_F(AlarmUITest, TheRowShowsTheTierInForceAndWhatTheNextEscalationAdds)
{
    struct Case
    {
        int32_t tier;
        TurretState turrets;
        bool active;
        std::vector<std::string> row;
    };
    // Lit icons come first, turret before reinforcements, then the preview in the order
    // reinforcements, turret, self-destruct. The preview holds just the difference: tier 3 shows 3
    // and tier 2 shows 2, so one is added. Tier 5 shows 4, and 3 - 4 is negative, so none is.
    // State0 previews no turret; State2 has both a lit and a previewed one.
    const Case cases[] = {
        // Tier 2 in force, the next step brings tier 3, turrets and self-destruct.
        {2,
         TurretState::State1,
         true,
         {"reinforcements*", "reinforcements*", "reinforcements", "turret", "selfdestruct"}},
        {2, TurretState::State0, true, {"reinforcements*", "reinforcements*", "reinforcements", "selfdestruct"}},
        {2,
         TurretState::State2,
         true,
         {"turret*", "reinforcements*", "reinforcements*", "reinforcements", "turret", "selfdestruct"}},
        // A tier in force above the next one previews no reinforcements.
        {5,
         TurretState::State0,
         true,
         {"reinforcements*", "reinforcements*", "reinforcements*", "reinforcements*", "selfdestruct"}},
        // Without the alarm nothing is previewed.
        {2, TurretState::State1, false, {"reinforcements*", "reinforcements*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tier " << c.tier << " turrets " << ToNumber(c.turrets) << " active "
                                        << c.active);
        // The script step stays at 2 throughout, so the look-ahead covers steps 3 to 5 in each
        // active case.
        SetAlarm(c.active, 2, 2, c.tier, c.turrets);
        // Any watched change rebuilds the row.
        world_.alarmCountdown = alarm_->shownTurnsLeft == 2 ? 3 : 2;
        Frame();
        EXPECT_EQ(Row(), c.row);
    }
}

TEST_F(AlarmUITest, TheLookAheadStopsAtTheNextTimerWaitOrStop)
{
    struct Case
    {
        int32_t first;
        int32_t reinforcements;
        bool turrets;
        bool selfDestruct;
    };
    // From 0 a Timer ends the search at once. From 1 it finds tier 2 and ends at the Timer in 2.
    // From 3 it gathers tier 3, the turrets and the self-destruct up to the Stop in 6. From 7 it
    // finds tier 5, shown as 4, and runs off the end; 8 is already past it.
    const Case cases[] = {
        {0, 0, false, false}, {1, 2, false, false}, {3, 3, true, true},
        {5, 0, false, true},  {7, 4, false, false}, {8, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.first);
        const AlarmPreview preview = alarm_->PreviewNextEscalation(c.first);
        EXPECT_EQ(preview.reinforcementIcons, c.reinforcements);
        EXPECT_EQ(preview.wakesTurrets, c.turrets);
        EXPECT_EQ(preview.selfDestructs, c.selfDestruct);
    }
    world_.encounter.reset();
    // Without an encounter the preview is empty, although index 3 gave three icons before.
    EXPECT_EQ(alarm_->PreviewNextEscalation(3).reinforcementIcons, 0);
}

TEST_F(AlarmUITest, IconsLineUpFromTheRowsRightEdgeLeftwards)
{
    // This gives six icons: a lit turret, two lit reinforcements, then one reinforcement, a turret
    // and the self-destruct as preview. All three widths are thus in the row.
    SetAlarm(true, 2, 2, 2, TurretState::State2);
    Frame();
    RenderContext context;
    // The row is drawn once before its screen rectangles are compared.
    alarm_->Draw(context);
    ASSERT_EQ(alarm_->icons.size(), 6u);
    const fpRect& row = alarm_->iconPanel->screenRect;
    float right = row.Right();
    // The first icon in the list stands furthest right. The right edges run 1200, 1170, 1130,
    // 1090, 1050 and 1020, each less by the width of the icon before.
    for (const std::shared_ptr<MenuItem>& icon : alarm_->icons) {
        SCOPED_TRACE(icon->name);
        const float width = icon->name == "ui_alarm_turret"           ? kTurretWidth
                            : icon->name == "ui_alarm_reinforcements" ? kReinforcementWidth
                                                                      : kSelfDestructWidth;
        EXPECT_FLOAT_EQ(icon->screenRect.width, width);
        EXPECT_FLOAT_EQ(icon->screenRect.Right(), right);
        EXPECT_FLOAT_EQ(icon->screenRect.y, row.y);
        right -= width;
    }
}

TEST_F(AlarmUITest, ATiersIconsStayWithinTen)
{
    struct Case
    {
        int32_t tier;
        size_t icons;
    };
    // Tier 9 asks for 40 icons and gets 10, tier 8 asks for -3 and gets none, and tier 4 has no
    // entry and gets none.
    for (const Case& c : {Case{9, 10u}, Case{8, 0u}, Case{4, 0u}}) {
        SCOPED_TRACE(testing::Message() << "tier " << c.tier);
        SetAlarm(false, -1, -1, c.tier, TurretState::State0);
        // Picks whichever of -1 and -2 is not the step last shown, so the row is rebuilt for each
        // tier. Neither is an index into the script.
        world_.alarmTierIndex = alarm_->shownStep == -1 ? -2 : -1;
        Frame();
        EXPECT_EQ(alarm_->icons.size(), c.icons);
    }
}

} // namespace alarm_ui_test
} // namespace qrn::test
