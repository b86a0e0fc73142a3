// The sprite cutscene player: what the worker prepares from the sprite's markers and layer names,
// the course from the loading indicator through the fades to the one finished event, the skip that
// needs the prompt first, the subtitles by the clock, the tracks on the second music player and the
// watched record.
#include "Game/Front/SpriteCutscenePlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Front/Intro.h"
#include "Game/Front/LoadingMenu.h"

#include "tests/Framework/Engine/RecordingBatches.h"
#include "tests/Game/Front/FrontStateContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn {
namespace cutscene_player_test {

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint32_t kFrames = 120;
constexpr const char* kSet = "Cutscenes/panels";

// Table positions 0, 1, 2; "Scrapper" names a set the bundle lacks.
constexpr const char* kCutscenes = R"(<CutsceneDefinitions>
  <CutsceneDefinition><Name>Intro</Name><SpriteSet>Cutscenes/panels</SpriteSet><Sprite>panels</Sprite>
    <Music>music_intro</Music>
    <Entries>
      <Entry Name="panel_1" Audio="vo_1"><Texts StartOffset="0.25">
        <Text Name="sub_a" Duration="0.5"/><Text Name="sub_b" Duration="0.5"/></Texts></Entry>
      <Entry Name="panel_2" Audio=""><Texts StartOffset="0"><Text Name="sub_c" Duration="0.5"/></Texts></Entry>
    </Entries></CutsceneDefinition>
  <CutsceneDefinition><Name>Scrapper</Name><SpriteSet>Cutscenes/none</SpriteSet><Sprite>panels</Sprite>
  </CutsceneDefinition>
  <CutsceneDefinition><Name>Finale</Name><SpriteSet>Cutscenes/panels</SpriteSet><Sprite>panels</Sprite>
  </CutsceneDefinition>
</CutsceneDefinitions>)";

class CutscenePlayerTest : public ::testing::Test
{
protected:
    void Start(bool withQueues = false)
    {
        SpriteSet set;
        SpriteDefinition& panels =
            test::AddPicture(set, "panels", kFrames,
                             {test::SpriteChild("layer__depth__250", "white_picture", 0, kFrames - 1),
                              test::SpriteChild("far__depth__900", "white_picture", 0, kFrames - 1),
                              test::SpriteChild("plain__size__250", "white_picture", 0, kFrames - 1)});
        // A marker at 90 that no entry names adds nothing.
        panels.labelRecords = {{0, "panel_1"}, {60, "panel_2"}, {90, "unlisted"}};
        content_.AddSet(kSet, set);
        content_.AddCutscenes(kCutscenes);
        content_.components.musicPlayer0 = &music_;
        content_.components.musicPlayer1 = &tracks_;
        content_.Start(withQueues);
    }
    const CutsceneDefinition& Definition(const char* name) { return TableOf<CutsceneDefinition>().Get(name); }
    // Without work queues the constructor's load is dropped; the test runs it here.
    std::unique_ptr<SpriteCutscenePlayer> Play(const char* name)
    {
        auto player = std::make_unique<SpriteCutscenePlayer>(content_.components, Definition(name));
        connection_ = player->finished.Connect([this] { ++finishedCount_; });
        player->Start(std::move(*SpriteCutscenePlayer::Load(content_.components.assetHandler,
                                                            content_.components.fontSet, Definition(name))));
        return player;
    }
    static void Run(SpriteCutscenePlayer& player, float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame)
            player.Update(FrameTime{kFrame, 0.0, false});
    }
    // Past the indicator's fade-out and the fade-in from black.
    static void RunToPlaying(SpriteCutscenePlayer& player)
    {
        Run(player, 0.2f);
        ASSERT_FALSE(player.IsLoading());
        ASSERT_TRUE(player.GetFade().has_value());
        Run(player, 1.0f);
        ASSERT_FALSE(player.GetFade().has_value());
    }
    static UserInput Pressing(const char* action)
    {
        UserInput input;
        input.GetAction(action).bits = ActionState::Down | ActionState::Pressed;
        return input;
    }

    test::FrontStateContent content_;
    test::RecordingMusicPlayer music_;
    test::RecordingMusicPlayer tracks_;
    EventConnection connection_;
    int finishedCount_ = 0;
};

TEST_F(CutscenePlayerTest, DepthAttributesPushLayersBackByHundredthsUpToFour)
{
    struct Case
    {
        const char* name;
        float offset;
    };
    for (const Case& c :
         {Case{"layer__depth__250", 2.5f}, Case{"layer__depth__900", 4.0f}, Case{"layer__depth__0", 0.0f},
          Case{"layer__depth__-50", 0.0f}, Case{"layer__depth", 0.0f}, Case{"layer__depth__x", 0.0f},
          Case{"layer__size__250", 0.0f}, Case{"layer", 0.0f}, Case{"depth__250", 0.0f}})
        EXPECT_FLOAT_EQ(SpriteCutscenePlayer::DepthOffsetOf(c.name), c.offset) << c.name;
}

TEST_F(CutscenePlayerTest, TheWorkerPreparesTheSpriteAndTheCuesOfTheMarkersWithEntries)
{
    Start();
    const std::shared_ptr<SpriteCutscenePlayer::Prepared> prepared =
        SpriteCutscenePlayer::Load(content_.components.assetHandler, content_.components.fontSet, Definition("Intro"));
    ASSERT_TRUE(prepared->sprite);
    Sprite& sprite = *prepared->sprite;
    EXPECT_EQ(sprite.position.x, 0.0f);
    EXPECT_EQ(sprite.scale.x, 1.0f);
    EXPECT_NE(sprite.interpolate, 0);
    ASSERT_NE(sprite.FindChild("layer__depth__250"), nullptr);
    EXPECT_FLOAT_EQ(sprite.FindChild("layer__depth__250")->depth, 2.5f);
    EXPECT_FLOAT_EQ(sprite.FindChild("far__depth__900")->depth, 4.0f);
    EXPECT_FLOAT_EQ(sprite.FindChild("plain__size__250")->depth, 0.0f);
    EXPECT_NE(sprite.FindChild("picture")->interpolate, 0);

    ASSERT_EQ(prepared->audio.size(), 2u);
    EXPECT_EQ(prepared->audio[0].track, "vo_1");
    EXPECT_FLOAT_EQ(prepared->audio[0].start, 0.0f);
    EXPECT_EQ(prepared->audio[1].track, "");
    EXPECT_FLOAT_EQ(prepared->audio[1].start, 1.0f);
    ASSERT_EQ(prepared->subtitles.size(), 3u);
    const struct
    {
        const char* key;
        float start;
    } expected[] = {{"sub_a", 0.25f}, {"sub_b", 0.75f}, {"sub_c", 1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(prepared->subtitles[i].key, expected[i].key);
        EXPECT_FLOAT_EQ(prepared->subtitles[i].start, expected[i].start) << expected[i].key;
        EXPECT_FLOAT_EQ(prepared->subtitles[i].duration, 0.5f);
    }
    // One line of "body_medium" along the bottom of the view.
    EXPECT_EQ(prepared->subtitleBox.y, 1080.0f - test::FrontStateContent::kLineHeight);
    EXPECT_EQ(prepared->subtitleBox.width, 1920.0f);
}

TEST_F(CutscenePlayerTest, AMissingSetFinishesAtTheNextUpdateOnce)
{
    Start();
    std::unique_ptr<SpriteCutscenePlayer> player = Play("Scrapper");
    EXPECT_TRUE(player->IsDone());
    EXPECT_FALSE(player->IsLoading());
    EXPECT_EQ(finishedCount_, 0);
    player->Update(FrameTime{kFrame, 0.0, false});
    EXPECT_EQ(finishedCount_, 1);
    EXPECT_EQ(music_.log, std::vector<std::string>{"Stop 0"});
    EXPECT_EQ(tracks_.log, std::vector<std::string>{"Stop 0"});
    EXPECT_FLOAT_EQ(tracks_.volume, 0.75f) << "back to the music volume";
    Run(*player, 0.5f);
    EXPECT_EQ(finishedCount_, 1);

    testing::RecordingPrimitiveBatch primitives;
    RenderContext context;
    context.primitiveBatch = &primitives;
    player->Draw(context);
    ASSERT_EQ(primitives.flushes.size(), 1u);
    EXPECT_EQ(primitives.flushes[0].commands[0].vertices[0].color.value, PackedColor(0, 0, 0, 255).value);
}

// The intro state's dump follows its player: loading, then playing (keys reach it) with the skip
// prompt hidden until a key shows it, then done once skipped, when no prompt is drawn.
TEST_F(CutscenePlayerTest, TheIntroStatesDumpSaysWhetherItPlaysAndWhetherTheSkipPromptShows)
{
    Start();
    Intro intro([](const StateRequest&) { return 0; }, &content_.components);
    auto* player = dynamic_cast<SpriteCutscenePlayer*>(intro.GetPlayer());
    ASSERT_NE(player, nullptr);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(intro.DumpUi(), (Lines{"cutscene Intro loading prompt=hidden"}));
    player->Start(std::move(*SpriteCutscenePlayer::Load(content_.components.assetHandler, content_.components.fontSet,
                                                        Definition("Intro"))));
    RunToPlaying(*player);
    EXPECT_EQ(intro.DumpUi(), (Lines{"cutscene Intro playing prompt=hidden"}));
    UserInput first = Pressing(SpriteCutscenePlayer::kSkipAction);
    intro.HandleInput(first);
    EXPECT_EQ(intro.DumpUi(), (Lines{"cutscene Intro playing prompt=shown"}));
    UserInput second = Pressing(SpriteCutscenePlayer::kSkipAction);
    intro.HandleInput(second);
    EXPECT_EQ(intro.DumpUi(), (Lines{"cutscene Intro done prompt=hidden"}));
}

TEST_F(CutscenePlayerTest, TheFirstInputOnlyShowsThePromptAndCancelThenSkips)
{
    Start();
    std::unique_ptr<SpriteCutscenePlayer> player = Play("Intro");
    RunToPlaying(*player);

    UserInput pointerDown = Pressing(SpriteCutscenePlayer::kPointerAction);
    EXPECT_FALSE(player->HandleInput(pointerDown));
    EXPECT_EQ(player->GetPromptTimer(), 0.0f) << "a pointer press alone shows nothing";

    UserInput first = Pressing(SpriteCutscenePlayer::kSkipAction);
    EXPECT_FALSE(player->HandleInput(first));
    EXPECT_EQ(player->GetPromptTimer(), SpriteCutscenePlayer::kPromptSeconds);
    EXPECT_FALSE(player->IsDone()) << "the first cancel only shows the prompt";
    EXPECT_TRUE(first.IsPressed(SpriteCutscenePlayer::kSkipAction));

    Run(*player, 0.5f);
    UserInput other = Pressing("menu_accept");
    player->HandleInput(other);
    EXPECT_FALSE(player->IsDone()) << "only cancel skips";
    UserInput second = Pressing(SpriteCutscenePlayer::kSkipAction);
    EXPECT_FALSE(player->HandleInput(second));
    EXPECT_TRUE(player->IsDone());
    EXPECT_FALSE(second.IsPressed(SpriteCutscenePlayer::kSkipAction)) << "the skip consumes the cancel";
    ASSERT_TRUE(player->GetFade().has_value());
    EXPECT_FLOAT_EQ(player->GetFade()->duration, SpriteCutscenePlayer::kSkipFadeSeconds);
    EXPECT_EQ(music_.log.back(), "Stop 0.2");

    Run(*player, 0.2f);
    EXPECT_EQ(finishedCount_, 0) << "the fade-out runs first";
    Run(*player, 0.1f);
    EXPECT_EQ(finishedCount_, 1);
}

TEST_F(CutscenePlayerTest, PlaysTheTracksAndSubtitlesByTheClockAndFinishesOnceAfterTheEnd)
{
    Start();
    std::unique_ptr<SpriteCutscenePlayer> player = Play("Intro");
    EXPECT_EQ(music_.log, (std::vector<std::string>{"SetTrack music_intro", "Play 0 0"}));
    EXPECT_EQ(tracks_.log, std::vector<std::string>{"Stop 0"}) << "the first cue starts at 0";
    RunToPlaying(*player);

    // The clock runs from the end of the indicator; by now it is past 1.0 s.
    EXPECT_EQ(tracks_.log, (std::vector<std::string>{"Stop 0", "PlayTrack vo_1 0 0.1"}))
        << "a cue without a track plays nothing";
    EXPECT_FLOAT_EQ(tracks_.volume, 0.5f) << "the sound volume, direct";
    EXPECT_TRUE(player->GetAudioCues()[0].played);
    EXPECT_FALSE(player->GetAudioCues()[1].played);

    // sub_b [0.75, 1.25) is still active when sub_c [1.0, 1.5) starts: the first in the list wins.
    const float clock = player->GetClock();
    ASSERT_GE(clock, 1.0f);
    ASSERT_LT(clock, 1.25f);
    EXPECT_EQ(player->GetShownSubtitle(), "sub_b");
    ASSERT_NE(player->GetSubtitleLayout(), nullptr);
    Run(*player, 1.3f - clock);
    EXPECT_EQ(player->GetShownSubtitle(), "sub_c");
    Run(*player, 0.25f);
    EXPECT_EQ(player->GetSubtitleLayout(), nullptr) << "no cue holds the clock";
    EXPECT_EQ(player->GetShownSubtitle(), "sub_c");
    // The box sits 20 units above the bottom, five lines high.
    EXPECT_FLOAT_EQ(player->GetSubtitleBox().height, 5.0f * test::FrontStateContent::kLineHeight);
    EXPECT_FLOAT_EQ(player->GetSubtitleBox().y + player->GetSubtitleBox().height, 1080.0f - 20.0f);

    Run(*player, 2.0f - player->GetClock() + 0.05f);
    ASSERT_TRUE(player->IsDone()) << "the animation has ended";
    ASSERT_TRUE(player->GetFade().has_value());
    EXPECT_FLOAT_EQ(player->GetFade()->duration, SpriteCutscenePlayer::kEndFadeSeconds);
    EXPECT_EQ(finishedCount_, 0);
    Run(*player, 1.1f);
    EXPECT_EQ(finishedCount_, 1);
    Run(*player, 1.0f);
    EXPECT_EQ(finishedCount_, 1);
}

TEST_F(CutscenePlayerTest, WithSubtitlesOffNoTextIsLaidOut)
{
    Start();
    content_.settings.SetValue("Game.Subtitles", Variant(false));
    std::unique_ptr<SpriteCutscenePlayer> player = Play("Intro");
    RunToPlaying(*player);
    EXPECT_EQ(player->GetSubtitleLayout(), nullptr);
    EXPECT_EQ(player->GetShownSubtitle(), "");

    testing::RecordingPrimitiveBatch primitives;
    test::NotingQuadBatch quads;
    RenderContext context;
    context.primitiveBatch = &primitives;
    context.quadBatch = &quads;
    player->Draw(context);
    // The view's black, then the subtitle bar's black.
    ASSERT_EQ(primitives.flushes.size(), 2u);
    EXPECT_EQ(quads.CountTexture("Fonts/body_medium"), 0u);
    EXPECT_GT(quads.CountTexture(std::string(kSet) + "/atlas"), 0u);
    // The perspective is the cutscene's alone: the batch goes back to the view's orthographic one.
    ViewProjection orthographic;
    ViewProjection::SetOrthographic(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), orthographic, Matrix4::Identity(),
                                    -kScreenDepthUnits, kScreenDepthUnits, true);
    EXPECT_TRUE(quads.viewProjection == orthographic);
}

TEST_F(CutscenePlayerTest, PlayingRecordsTheHighestTablePositionWatched)
{
    Start();
    Play("Finale");
    EXPECT_EQ(content_.settings.GetInt(SpriteCutscenePlayer::kPlayedSetting), 2);
    Play("Scrapper");
    EXPECT_EQ(content_.settings.GetInt(SpriteCutscenePlayer::kPlayedSetting), 2);
    Play("Intro");
    EXPECT_EQ(content_.settings.GetInt(SpriteCutscenePlayer::kPlayedSetting), 2);
}

TEST_F(CutscenePlayerTest, TheWorkerLoadStartsThePlayerOnTheMainThreadOnlyWhileItLives)
{
    Start(true);
    auto player = std::make_unique<SpriteCutscenePlayer>(content_.components, Definition("Intro"));
    EXPECT_TRUE(player->IsLoading());
    ASSERT_TRUE(test::FrontStateContent::PumpUntil([&player] { return player->IsStarted(); }));
    EXPECT_NE(player->GetSprite(), nullptr);
    EXPECT_TRUE(player->GetLoadingMenu() != nullptr && player->GetLoadingMenu()->IsClosing());

    // Gone before its load has come back: the completion finds nobody.
    auto orphan = std::make_unique<SpriteCutscenePlayer>(content_.components, Definition("Finale"));
    orphan.reset();
    EXPECT_TRUE(test::FrontStateContent::Drain());
}

// The engine's one loading flag is up from the player's start until its load has come back, and a
// player gone before that takes it down with it.
TEST_F(CutscenePlayerTest, TheLoadingFlagCoversTheLoadOnly)
{
    ProgramServices program;
    Start(true);
    for (const char* name : {"Intro", "Scrapper"}) {
        SCOPED_TRACE(name);
        auto player = std::make_unique<SpriteCutscenePlayer>(content_.components, Definition(name));
        EXPECT_TRUE(System::IsLoading());
        ASSERT_TRUE(test::FrontStateContent::PumpUntil([&player] { return player->IsStarted(); }));
        EXPECT_FALSE(System::IsLoading());
    }
    auto orphan = std::make_unique<SpriteCutscenePlayer>(content_.components, Definition("Finale"));
    EXPECT_TRUE(System::IsLoading());
    orphan.reset();
    EXPECT_FALSE(System::IsLoading());
    EXPECT_TRUE(test::FrontStateContent::Drain());
    EXPECT_FALSE(System::IsLoading());
}

} // namespace cutscene_player_test
} // namespace qrn
