// The turn banner: the faction's name and icon, the hold and fade of a fading icon, the faster hold
// while the player's unit acts, the order of its segments and a faction name that is no faction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Actions/Action.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/Hud/TurnUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/UserInterfaceFixture.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace turn_ui_test {

// Powers of two, so that the banner's clock adds up exactly.
constexpr float kTurnUIStep = 1.0f / 64.0f;
constexpr float kTurnUIIconSide = 8.0f;

// "UI/ui" with "ui_turn" (10 frames a second: "intro" 0-3, "idle" 4-7, "outro" 8-11), the two
// factions' icons and their names.
void WriteTurnUIContent(const std::string& dir)
{
    LayoutSprites ui;
    ui.AddBox("turn_text", 200.0f, 40.0f);
    ui.AddBox("turn_icon", 64.0f, 64.0f);
    SpriteDefinition& banner =
        ui.AddBox("ui_turn", 400.0f, 80.0f,
                  {{"label_turn", "turn_text", {80.0f, 20.0f}}, {"panel_turn_icon", "turn_icon", {8.0f, 8.0f}}}, 12);
    banner.labelRecords = {{0, "intro"}, {4, "idle"}, {8, "outro"}};
    ui.WriteSet(dir, "UI/ui");
    const std::vector<uint8_t> pixels(8 * 8 * 4, 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 8, 8, {});
    for (const char* name : {"Icons/Factions/raiders.png", "Icons/Factions/crew.png"})
        WriteContentFile(dir, name, std::string(png.begin(), png.end()));
    WriteContentFile(dir, "en.csv", "unassigned\tNone\nfaction_raiders\tRaiders\nfaction_crew\tCrew\n");
}

// "raiders" fade their icon, the player's "crew" keep theirs; both icons are loaded before the
// banner is built, as the battle's textures are.
class TurnUITest : public ::testing::Test
{
protected:
    TurnUITest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        TableOf<MenuDefinition>().Clear();
        Define<MenuDefinition>("default");
        TableOf<FactionDefinition>().Clear();
        FactionDefinition& raiders = Define<FactionDefinition>("raiders");
        raiders.LocalizedNameId = mapped_const_string_ref::Intern("faction_raiders");
        raiders.Icon = mapped_const_string_ref::Intern("Icons/Factions/raiders");
        raiders.IconFade = true;
        FactionDefinition& crew = Define<FactionDefinition>("crew");
        crew.LocalizedNameId = mapped_const_string_ref::Intern("faction_crew");
        crew.Icon = mapped_const_string_ref::Intern("Icons/Factions/crew");
        for (const char* name : {"Icons/Factions/raiders", "Icons/Factions/crew"})
            EXPECT_TRUE(GetTextureHandler(*content_.assets).GetTexture(name).physical) << name;

        session_.SetGameState(GameState::Tactics);
        world_.playerFactionName = "crew";
        world_.factionOrder = {"crew", "raiders"};
        world_.factionIndex = 1;
        auto unit = std::make_unique<Actor>(std::make_shared<ActorDefinition>());
        unit->id = world_.TakeEntityId();
        unit->faction = mapped_const_string_ref::Intern("crew");
        world_.registry.Register(*unit);
        world_.turnOrder = {static_cast<std::int32_t>(unit->id.value)};
        world_.turnIndex = 0;
        unit_ = std::move(unit);

        const std::shared_ptr<SpriteManager> layout =
            content_.assets->Get<SpriteManager>(mapped_const_string_ref::Intern("UI/ui"));
        banner_ = std::make_shared<TurnUI>(nullptr, &components_, SpriteRef(layout->CreateSprite("ui_turn")));
    }
    ~TurnUITest() override
    {
        banner_.reset();
        world_.registry.Unregister(*unit_);
        TableOf<FactionDefinition>().Clear();
        TableOf<MenuDefinition>().Clear();
    }

    void Frame() { banner_->Update(FrameParams{kTurnUIStep, 0.0, false}); }
    // Frames until the intro has played out.
    void PlayIntro()
    {
        for (int i = 0; i < 200 && banner_->GetAnimationName() != "idle"; ++i)
            Frame();
        ASSERT_EQ(banner_->GetAnimationName(), "idle");
    }
    // Frames until the banner's clock reaches the time.
    void RunUntil(float seconds)
    {
        while (banner_->bannerTimer < seconds)
            Frame();
    }
    // Quads one draw queues: the boxes draw nothing, so only the faction's icon counts.
    uint32_t Draw() { return QuadsDrawn(*banner_); }
    float IconAlpha() const { return banner_->iconPanel->sprite.sprite->color.a; }
    float LabelAlpha() const { return banner_->turnLabel->sprite.sprite->color.a; }

    DesignViewScope designView_;
    PromptContent content_{WriteTurnUIContent};
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{content_.assets.get(), &content_.input, nullptr, nullptr, &world_, nullptr, nullptr};
    std::unique_ptr<Actor> unit_;
    std::shared_ptr<TurnUI> banner_;
};

TEST_F(TurnUITest, TheBannerShowsTheFactionsNameAndIcon)
{
    ASSERT_NE(banner_->turnLabel, nullptr);
    ASSERT_NE(banner_->iconPanel, nullptr);
    EXPECT_EQ(Draw(), 0u);
    banner_->ShowTurn("crew");
    EXPECT_EQ(banner_->turnLabel->BuildText(), "Crew");
    EXPECT_FALSE(banner_->turnLabel->hidden);
    PlayIntro();
    EXPECT_EQ(Draw(), 1u);
}

TEST_F(TurnUITest, AFadingIconHoldsThreeSecondsAndIsGoneAtFour)
{
    struct Checkpoint
    {
        const char* faction;
        float time;
        float alpha;
        bool labelShown;
        uint32_t quads;
    };
    const Checkpoint checkpoints[] = {
        {"raiders", 1.0f, 1.0f, true, 1u},  {"raiders", 3.0f, 1.0f, true, 1u},  {"raiders", 3.5f, 0.5f, true, 1u},
        {"raiders", 4.0f, 0.0f, false, 0u}, {"raiders", 9.0f, 0.0f, false, 0u}, {"crew", 4.0f, 1.0f, true, 1u},
        {"crew", 9.0f, 1.0f, true, 1u},
    };
    std::string faction;
    for (const Checkpoint& c : checkpoints) {
        SCOPED_TRACE(testing::Message() << c.faction << " at " << c.time << " s");
        if (faction != c.faction) {
            faction = c.faction;
            banner_->ShowTurn(faction);
            PlayIntro();
        }
        RunUntil(c.time);
        Draw();
        // The alpha the draw set reaches the icon's colour with the next update.
        Frame();
        const uint32_t quads = Draw();
        EXPECT_NEAR(IconAlpha(), c.alpha, 0.05f);
        EXPECT_NEAR(LabelAlpha(), c.alpha, 0.05f);
        EXPECT_EQ(!banner_->turnLabel->hidden, c.labelShown);
        EXPECT_EQ(quads, c.quads);
        // The banner itself stays until it is sent away.
        EXPECT_EQ(banner_->GetAnimationName(), "idle");
    }
}

TEST_F(TurnUITest, ThePlayersNonBaseActionRunsTheHoldElevenTimesFaster)
{
    struct Case
    {
        bool baseAction;
        int32_t phase;
        float expectedSeconds; // for the 2 s of hold left after the first second
    };
    const Case cases[] = {
        {false, 2, 2.0f / 11.0f},
        {true, 2, 2.0f},
        {false, 1, 2.0f},
    };
    auto definition = std::make_shared<ActionDefinition>();
    definition->Name = mapped_const_string_ref::Intern("shoot");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.baseAction << " phase " << c.phase);
        world_.factionIndex = 0;
        definition->IsBaseAction = c.baseAction;
        unit_->currentAction = nullptr;
        unit_->actionPhase = 0;
        banner_->ShowTurn("crew");
        PlayIntro();
        RunUntil(1.0f);
        unit_->currentAction = ActionPtr(new Action(definition));
        unit_->actionPhase = c.phase;
        float elapsed = 0.0f;
        while (banner_->bannerTimer < TurnUI::kHoldSeconds) {
            Frame();
            elapsed += kTurnUIStep;
        }
        EXPECT_NEAR(elapsed, c.expectedSeconds, 11.0f * kTurnUIStep);
    }
    unit_->currentAction = nullptr;
}

TEST_F(TurnUITest, TheOutroWaitsForTheIntroToEnd)
{
    banner_->ShowTurn("raiders");
    Frame();
    ASSERT_EQ(banner_->GetAnimationName(), "intro");
    banner_->ShowTurn("");
    int introFrames = 0;
    while (banner_->GetAnimationName() == "intro") {
        ASSERT_LT(introFrames, 200);
        EXPECT_TRUE(banner_->segmentPlaying);
        Frame();
        ++introFrames;
    }
    // 0.4 s of intro at 1/64 s a frame, then "idle" for one frame and "outro" the next.
    EXPECT_GE(introFrames, 20);
    Frame();
    EXPECT_EQ(banner_->GetAnimationName(), "outro");
    // The icon stays through the outro.
    EXPECT_EQ(banner_->shownFaction, "raiders");
    EXPECT_EQ(Draw(), 1u);
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(banner_->GetAnimationName(), "outro");
    EXPECT_FALSE(banner_->segmentPlaying);
}

TEST_F(TurnUITest, ANameThatIsNoFactionShowsNeitherNameNorIcon)
{
    banner_->ShowTurn("crew");
    PlayIntro();
    banner_->ShowTurn("deserters");
    EXPECT_EQ(banner_->requestedFaction, "deserters");
    EXPECT_EQ(banner_->turnLabel->BuildText(), "");
    RunUntil(5.0f);
    EXPECT_EQ(Draw(), 0u);
    EXPECT_EQ(banner_->GetAnimationName(), "idle");
    banner_->ShowTurn("raiders");
    EXPECT_EQ(banner_->turnLabel->BuildText(), "Raiders");
    EXPECT_EQ(Draw(), 1u);
}

} // namespace turn_ui_test
} // namespace qrn::test

namespace qrn::test {
namespace turn_ui_route_test {

// The HUD root hands the battle's turn changes to the tactics panel's banner and dumps its name.
TEST(TurnUIRouteTest, TheHudRootShowsTheTurnOnTheBannerAndDumpsItsName)
{
    TableOf<FactionDefinition>().Clear();
    // Named by a key of the harness's string table, which says "Accept" for it.
    FactionDefinition& crew = Define<FactionDefinition>("crew");
    crew.LocalizedNameId = mapped_const_string_ref::Intern("accept");
    {
        UserInterfaceHarness hud;
        ASSERT_NE(hud.Ui().tacticsUI, nullptr);
        TurnUI* banner = hud.Ui().tacticsUI->turnUI.get();
        ASSERT_NE(banner, nullptr);
        ASSERT_NE(banner->turnLabel, nullptr);
        const auto turnLines = [&] {
            std::vector<std::string> lines;
            for (const std::string& line : hud.Ui().Dump())
                if (line.rfind("turn ", 0) == 0)
                    lines.push_back(line);
            return lines;
        };
        EXPECT_TRUE(turnLines().empty());
        IUserInterface& battleSide = hud.Ui();
        battleSide.ShowTurn("crew");
        hud.Frame();
        EXPECT_EQ(banner->requestedFaction, "crew");
        EXPECT_EQ(turnLines(), (std::vector<std::string>{"turn Accept"}));
        battleSide.ShowTurn("");
        hud.Frame();
        EXPECT_TRUE(turnLines().empty());
        EXPECT_EQ(banner->shownFaction, "crew");
    }
    TableOf<FactionDefinition>().Clear();
}

} // namespace turn_ui_route_test
} // namespace qrn::test
