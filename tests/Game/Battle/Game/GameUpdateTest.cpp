// The running game's frame: which parts run in which order and with which step, the cutscene that
// takes the frame over, the end of the game, the new-game-plus transition and its fades, the pause
// key and the territory's start cutscene.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/DebugKeyRegistry.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/Sequence.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/RoomTemplate.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Script/ScriptSimulator.h"
#include "Game/World/World.h"
#include "tests/Game/Battle/Game/GameTestSupport.h"

namespace qrn {
namespace game_update_test {

using test::CallLog;
using test::Step;

// Starts each test with a Game whose parts all record, and counts the corruptSave events, which a
// good load must leave at zero.
class GameUpdateTest : public test::GameFixture
{
protected:
    GameUpdateTest()
    {
        // Must come before Build: the other way round the first Game would get the null parts, and
        // userInterface and spaceGame would still be null.
        UseRecordingParts();
        Build();
        leave = events.corruptSave.Connect([this] { ++leavesToFrontEnd; });
    }

    // Appends a step of the kind to the World's queue.
    template <class Kind>
    Kind& Post(const char* key)
    {
        std::shared_ptr<Sequence> step = Sequence::Wrap(Sequence::Create(key));
        game->GetWorld().sequenceQueue.push_back(step);
        // The cast to a reference throws std::bad_cast if the key creates another kind of step, so
        // a wrong pairing fails at once. The queue shares ownership, which keeps the returned
        // reference good while the step is queued.
        return dynamic_cast<Kind&>(*step);
    }

    EventConnection leave;
    int leavesToFrontEnd = 0;

    // The lines of the log that name one of the parts.
    CallLog Lines(const std::string& prefix) const
    {
        CallLog lines;
        for (const std::string& line : log) {
            // Searching backwards from position 0 can match just at the start, so a line that has
            // the prefix further on is left out.
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }
};

// The visualizer and the audio get the step times the time scale, but the clock time unscaled: a
// frame of 0.5 s at scale 0.5 reaches them as 0.25 at time 10. The interface gets the plain frame
// in each case, so menus keep their speed in slow motion and while paused. Comparing the whole log
// checks the order too.
TEST_F(GameUpdateTest, PartsRunInOrderWithTheScaledStepAndThePauseZeroesTheBattlesStep)
{
    struct Case
    {
        bool paused;
        float timeScale;
        CallLog expected;
    };
    const FrameTime frame{0.5f, 10.0, false};
    const Case cases[] = {
        {false,
         1.0f,
         {"visualizer update " + Step({0.5f, 10.0}), "audio update " + Step({0.5f, 10.0}), "ui update " + Step(frame)}},
        {false,
         0.5f,
         {"visualizer update " + Step({0.25f, 10.0}), "audio update " + Step({0.25f, 10.0}),
          "ui update " + Step(frame)}},
        // Paused: the battle stands, the visualizer gets a zero step, the audio nothing.
        {true, 0.5f, {"visualizer update " + Step({}), "ui update " + Step(frame)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.paused) + " " + std::to_string(c.timeScale));
        // A new Game for each case, so no time scale, pause or log line carries over from the one
        // before.
        Build();
        GameSession& session = game->GetSession();
        session.timeScale = c.timeScale;
        userInterface->paused = c.paused;
        // Both counters are read before the update and compared as differences, so the test does
        // not rely on what they start from.
        const double playTime = session.persistent->Summary.PlayTime;
        const double clockBefore = session.sessionClock;
        game->Update(frame);
        EXPECT_EQ(log, c.expected);
        // The session clock always runs with the scaled step; play time only while the battle runs.
        EXPECT_DOUBLE_EQ(session.sessionClock - clockBefore, 0.5 * c.timeScale);
        EXPECT_DOUBLE_EQ(session.persistent->Summary.PlayTime - playTime, c.paused ? 0.0 : 0.5 * c.timeScale);
    }
}

// While a player exists, update, draw and input all go to it. The log is compared as a whole, so a
// single line from the visualizer, the audio or the interface would fail the test.
TEST_F(GameUpdateTest, ACutsceneTakesTheFrameUntilItFinishesAndIsPlayedOnce)
{
    game->PlayCutscene(Game::kFinaleCutscene);
    ASSERT_NE(cutscenePlayer, nullptr);
    int finishedEvents = 0;
    EventConnection finished = game->GetSession().cutsceneFinished.Connect([&finishedEvents] { ++finishedEvents; });

    game->Update(FrameTime{0.25f, 1.0, false});
    RenderContext context;
    game->Draw(context);
    UserInput input;
    EXPECT_TRUE(game->HandleInput(input));
    EXPECT_EQ(log, (CallLog{"cutscene update " + Step({0.25f, 1.0}), "cutscene draw", "cutscene input"}));

    // Raising the event does the bookkeeping at once: the session's event fires, a save is
    // requested and the name goes into PlayedCutscenes. The player itself stays until the next
    // update, so it is not destroyed in the middle of its own event.
    cutscenePlayer->finished.Raise();
    EXPECT_EQ(finishedEvents, 1);
    EXPECT_EQ(game->GetPendingSaveFrequency(), SaveGameFrequency::AtOnce);
    EXPECT_EQ(game->GetSession().persistent->PlayedCutscenes.count(mapped_const_string_ref::Intern("Finale")), 1u);
    // The player goes on the next update, which then runs the game.
    log.clear();
    game->Update(FrameTime{0.25f, 1.25, false});
    EXPECT_EQ(game->GetCutscenePlayer(), nullptr);
    EXPECT_EQ(Lines("cutscene"), CallLog{});
    EXPECT_EQ(Lines("ui update"), CallLog{"ui update " + Step({0.25f, 1.25})});
}

// Whether the cutscene plays depends on the PlayedCutscenes record, which is filled when the first
// showing finishes. Entering the territory a second time finds "Finale" there and makes no player.
TEST_F(GameUpdateTest, TheTerritorysStartCutscenePlaysOnlyTheFirstTime)
{
    spaceGame->startCutscene = Game::kFinaleCutscene;
    game->GetSession().territoryEntered.Raise();
    ASSERT_NE(game->GetCutscenePlayer(), nullptr);
    EXPECT_EQ(game->GetCutscenePlayer()->GetName(), "Finale");
    game->GetCutscenePlayer()->finished.Raise();
    // The finished player is dropped by an update, so one has to run before the second entry can
    // show that no new player was made.
    game->Update(FrameTime{0.1f, 1.0, false});
    ASSERT_EQ(game->GetCutscenePlayer(), nullptr);

    game->GetSession().territoryEntered.Raise();
    EXPECT_EQ(game->GetCutscenePlayer(), nullptr);
    // A territory without one plays nothing.
    spaceGame->startCutscene.clear();
    // The record is emptied as well, so the missing name is the one reason left for playing
    // nothing.
    game->GetSession().persistent->PlayedCutscenes.clear();
    game->GetSession().territoryEntered.Raise();
    EXPECT_EQ(game->GetCutscenePlayer(), nullptr);
}

// Steps of 0.25 s are exact in binary, so the count is sharp: seven updates reach 1.75 s and must
// not fire, the eighth reaches 2.0 s and does.
TEST_F(GameUpdateTest, TheEndGameStepFiresOnceWhenItsElapsedTimeReachesItsDuration)
{
    int endEvents = 0;
    EventConnection ended = events.endOfGame.Connect([&endEvents] { ++endEvents; });
    // Set to something beforehand, so that the check for an empty override below proves the step
    // cleared it.
    game->GetSession().musicOverride = "boss";
    SequenceEndGame& step = Post<SequenceEndGame>(Game::kEndGameStep);
    step.duration = 2.0f;
    for (int i = 1; i <= 7; ++i) {
        Run(1, 0.25f);
        ASSERT_EQ(endEvents, 0) << "update " << i;
    }
    EXPECT_FALSE(step.fired);
    Run(1, 0.25f);
    EXPECT_TRUE(step.fired);
    EXPECT_EQ(endEvents, 1);
    // The step leaves its result in the settings: the cutscene to show, the state to go to and the
    // end-of-game mark are all in place once the event has fired.
    EXPECT_EQ(settings.GetString(Game::kCutsceneNameSetting), "Finale");
    EXPECT_EQ(settings.GetInt(Game::kCutsceneSystemStateSetting), 4);
    EXPECT_EQ(settings.GetInt(Game::kEndGameSetting), 1);
    EXPECT_TRUE(game->GetSession().musicOverride.empty());
    // Another two seconds of updates, in which the step must not raise the event again.
    Run(8, 0.25f);
    EXPECT_EQ(endEvents, 1);
}

// Walks the step through its phases. Phase 1 shows the popup, phase 2 waits in the difficulty
// menu, phase 3 is the fade and phase 4 leads to the restart. Phases 1 and 2 wait for the player
// and have no time limit, which the extra updates in between check.
TEST_F(GameUpdateTest, NewGamePlusRunsThroughPopupDifficultyAndFadeToTheRestart)
{
    int restarts = 0;
    EventConnection restarted = events.restartGame.Connect([&restarts] { ++restarts; });
    game->GetSession().newGamePlusAccepted.Raise();
    EXPECT_TRUE(game->GetWorld().newGamePlus);
    auto* step = dynamic_cast<SequenceNewGamePlus*>(FindFrontStep(game->GetWorld().sequenceQueue, "newGamePlus"));
    ASSERT_NE(step, nullptr);

    Run(1);
    EXPECT_EQ(step->phase, 1);
    ASSERT_EQ(userInterface->popups.GetPopups().size(), 1u);
    auto popup = std::dynamic_pointer_cast<BasicPopup>(userInterface->popups.GetOldest());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text, "popup_new_game_plus_pre_difficulty_text");
    EXPECT_EQ(popup->title, "popup_new_game_plus_pre_difficulty_title");
    // The difficulty menu waits for the popup to go.
    Run(3);
    EXPECT_EQ(step->phase, 1);
    EXPECT_FALSE(userInterface->difficultyChosen);
    // Removing the popup stands for the player closing it. The step notices this at its next
    // update and opens the menu then.
    userInterface->popups.RemovePopup(popup);
    Run(1);
    EXPECT_EQ(step->phase, 2);
    ASSERT_TRUE(userInterface->difficultyChosen);
    Run(5);
    EXPECT_EQ(step->phase, 2);
    // The choice moves the phase inside the callback itself, with no update in between.
    userInterface->difficultyChosen();
    EXPECT_EQ(step->phase, 3);

    // The fade runs its duration plus a second of white hold, then the game restarts.
    const float seconds = step->duration + Game::kNewGamePlusHoldSeconds;
    // Stops one update short of the end. With a fade of 10 s and a hold of 1 s, for example, that
    // is 44 updates in all: 43 here, still in phase 3, and one more to reach phase 4.
    Run(static_cast<int>(seconds / 0.25f) - 1, 0.25f);
    EXPECT_EQ(step->phase, 3);
    Run(1, 0.25f);
    EXPECT_EQ(step->phase, 4);
    // Reaching phase 4 does not restart yet; the event follows one update later, so the two are
    // checked apart.
    EXPECT_EQ(restarts, 0);
    Run(1, 0.25f);
    EXPECT_EQ(restarts, 1);
    const Persistent& campaign = *game->GetSession().persistent;
    EXPECT_TRUE(campaign.TutorialsOff);
    EXPECT_TRUE(campaign.Summary.NewCampaign);
    EXPECT_TRUE(campaign.Summary.NewGamePlus);
}

// The colour functions are static, so this needs no Game. Channels are cut down, not rounded: half
// of 255 is 127.5 and gives 127, a quarter is 63.75 and gives 63.
TEST(GameFadeTest, FadeColoursFollowTheirShareOfTheDuration)
{
    struct Case
    {
        const char* name;
        PackedColor (*colour)(float, float);
        // Elapsed time for the new-game-plus and end-of-game fades, but time left for the two
        // defeat ones. That is why 0.3 of 0.4 means a quarter gone, and why the tint starts at 4
        // of 4 and has run out at 0.
        float time;
        float duration;
        PackedColor expected;
    };
    // The new-game-plus fade rises from clear to white over the first 0.6 of its duration, holds,
    // then falls to black while staying opaque. At 0.3 it is half way up, so all four channels are
    // 127; at 0.9 the colour has halved again but alpha remains 255. For the tint at a quarter,
    // red is 0.9 * 0.25 * 255 = 57.4, cut to 57.
    const Case cases[] = {
        {"new game plus, start", &Game::NewGamePlusFadeColor, 0.0f, 10.0f, PackedColor(0, 0, 0, 0)},
        {"new game plus, 0.3", &Game::NewGamePlusFadeColor, 3.0f, 10.0f, PackedColor(127, 127, 127, 127)},
        {"new game plus, white at 0.6", &Game::NewGamePlusFadeColor, 6.0f, 10.0f, PackedColor(255, 255, 255, 255)},
        {"new game plus, still white at 0.79", &Game::NewGamePlusFadeColor, 7.9f, 10.0f,
         PackedColor(255, 255, 255, 255)},
        {"new game plus, 0.9", &Game::NewGamePlusFadeColor, 9.0f, 10.0f, PackedColor(127, 127, 127, 255)},
        {"new game plus, black at the end", &Game::NewGamePlusFadeColor, 10.0f, 10.0f, PackedColor(0, 0, 0, 255)},
        {"end of game, half", &Game::EndGameFadeColor, 1.0f, 2.0f, PackedColor(0, 0, 0, 127)},
        {"end of game, past the end", &Game::EndGameFadeColor, 3.0f, 2.0f, PackedColor(0, 0, 0, 255)},
        {"defeat fade-out, a quarter gone", &Game::DefeatFadeOutColor, 0.3f, 0.4f, PackedColor(0, 0, 0, 63)},
        {"defeat tint, start", &Game::DefeatTintColor, 4.0f, 4.0f, PackedColor(0, 0, 0, 0)},
        // f 0.25: (0.9, 0.5, 0.5, 0.25) premultiplied.
        {"defeat tint, a quarter", &Game::DefeatTintColor, 3.0f, 4.0f, PackedColor(57, 31, 31, 63)},
        // f 0.75: c 0.5, d 0.5: (0.45, 0.25, 0.25, 0.75) premultiplied.
        {"defeat tint, three quarters", &Game::DefeatTintColor, 1.0f, 4.0f, PackedColor(86, 47, 47, 191)},
        {"defeat tint, run out", &Game::DefeatTintColor, 0.0f, 4.0f, PackedColor(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        const PackedColor colour = c.colour(c.time, c.duration);
        // The casts keep the message numeric whatever type the channels have.
        EXPECT_EQ(colour, c.expected) << c.name << ": " << int(colour.r()) << " " << int(colour.g()) << " "
                                      << int(colour.b()) << " " << int(colour.a());
    }
}

// The press is used up in all three cases, even where no menu opens, so nothing handled later can
// react to the same key.
TEST_F(GameUpdateTest, CancelOrPauseOpensThePauseMenuOnlyInBattleAndIsConsumedEither)
{
    struct Case
    {
        bool mapOpen;
        bool canOpen;
        bool opens;
    };
    const Case cases[] = {{false, true, true}, {true, false, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mapOpen) + " " + std::to_string(c.canOpen));
        // One Game serves all the cases, so the log is emptied to count just this case's menu
        // calls. The input is new each time for the same reason.
        log.clear();
        game->GetSession().mapOpen = c.mapOpen;
        userInterface->canOpenPauseMenu = c.canOpen;
        UserInput input;
        input.GetAction(Game::kPauseAction).Press();
        EXPECT_TRUE(game->HandleInput(input));
        EXPECT_FALSE(input.IsPressed(Game::kPauseAction));
        EXPECT_EQ(Lines("ui pause menu").size(), c.opens ? 1u : 0u);
    }
}

// When the interface claims the input, HandleInput returns true, and the World is told as well, so
// that the battle's own code can see it. The press is gone afterwards.
TEST_F(GameUpdateTest, InputTheInterfaceUsesIsConsumedAndMarkedInTheWorld)
{
    userInterface->takesInput = true;
    UserInput input;
    input.GetAction("confirm").Press();
    EXPECT_TRUE(game->HandleInput(input));
    EXPECT_TRUE(game->GetWorld().interfaceTookInput);
    // The pointer belongs to the interface this step, not to the tactics cursor.
    EXPECT_TRUE(game->GetWorld().tacticsCursor.mouseBlocked);
    EXPECT_FALSE(input.IsPressed("confirm"));
}

TEST_F(GameUpdateTest, TheCameraTakesTheFirstViewsAreaAndRebuildsItsTransform)
{
    std::vector<ScreenView>& views = GetScreenViews();
    // The list of views is shared by the whole program, so it is copied here and put back at the
    // end of the test.
    const std::vector<ScreenView> saved = views;
    views.assign(1, ScreenView{});
    Camera2D& camera = game->GetWorld().camera;
    // Held by the user, so the automatic follow leaves the look point where it is put.
    game->GetWorld().cameraState.userControl = true;
    game->GetWorld().cameraState.lookPoint = fpVector2(100, 50);
    camera.position = fpVector2(100, 50);
    // Zoom and scale are both 2, yet the visible size is expected to halve once: 1280 by 720
    // becomes 640 by 360, not 320 by 180.
    camera.zoom = 2.0f;
    camera.scale = 2.0f;
    // An odd rectangle that no view would produce, so it is plain whether the update replaced it.
    camera.viewport = fpRect(1, 2, 3, 4);

    // A view without a size leaves the camera's viewport alone.
    game->Update(FrameTime{0.1f, 1.0, false});
    EXPECT_EQ(camera.viewport, fpRect(1, 2, 3, 4));

    views[0].visibleArea = fpRect(0, 0, 1280, 720);
    game->Update(FrameTime{0.1f, 1.1, false});
    EXPECT_EQ(camera.viewport, fpRect(0, 0, 1280, 720));
    // At scale 2 the view shows half the area's size, centred on the camera's position.
    EXPECT_EQ(camera.visibleRect, fpRect(100 - 320, 50 - 180, 640, 360));
    // The camera's position must land in the middle of the 1280 by 720 view, which is (640, 360).
    EXPECT_EQ(camera.view.TransformPoint(fpVector2(100, 50)), fpVector2(640, 360));
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached.
    // An ASSERT among them would return early and leave the changed views to later tests.
    views = saved;
}

// The debug command stands in for the ship's map console; while the map is open the session anchors
// the HUD's prompts at the ship, raised by 90, and keeps the map camera's rectangle and quest flag.
TEST_F(GameUpdateTest, TheOpenMapCommandOpensTheMapOnceAndTheSessionFollowsTheShip)
{
    DebugKeyRegistry keys;
    Game::RegisterDebugCommands(keys);
    // The context is changed after the Game was built and the command still arrives, so the Game
    // reads the pointer as it runs. It is set back to null at the end because the registry is a
    // local of the test and the context outlives it.
    context.debugKeys = &keys;
    GameSession& session = game->GetSession();
    int opened = 0;
    const EventConnection counting = session.mapOpened.Connect([&opened] { ++opened; });
    spaceGame->shipPosition = fpVector2(300.0f, 200.0f);
    spaceGame->cameraRect = fpRect(10.0f, 20.0f, 640.0f, 360.0f);
    spaceGame->questHere = true;

    // With the map closed the session must not pick up anything, even though the space map already
    // reports a quest giver.
    Run(1);
    EXPECT_FALSE(session.mapOpen);
    EXPECT_FALSE(session.anchorFlag);
    ASSERT_TRUE(keys.Trigger("space/openMap"));
    Run(1);
    EXPECT_TRUE(session.mapOpen);
    EXPECT_EQ(opened, 1);
    // The ship stands at (300, 200); raising the anchor by 90 takes 200 to 110.
    EXPECT_EQ(session.anchorPoint, fpVector2(300.0f, 110.0f));
    EXPECT_EQ(fpRect(session.anchorRectangle[0], session.anchorRectangle[1], session.anchorRectangle[2],
                     session.anchorRectangle[3]),
              spaceGame->cameraRect);
    EXPECT_TRUE(session.anchorFlag);
    // Two more updates without a new key press: a command that was not used up would open the map
    // again.
    Run(2);
    EXPECT_EQ(opened, 1) << "the command is taken once";
    context.debugKeys = nullptr;
}

// The battle's debug commands sent to the program reach the combat rules, which act on them at
// their next update; each is taken once.
TEST_F(GameUpdateTest, TheKillAllAndTakeAllCommandsReachTheCombatRules)
{
    DebugKeyRegistry keys;
    Game::RegisterDebugCommands(keys);
    context.debugKeys = &keys;
    for (const DebugCommandKey* key : {&CombatSimulator::kKillAllCommand, &CombatSimulator::kTakeAllCommand})
        EXPECT_TRUE(keys.IsDeclared(key->category, key->name)) << key->name;
    // The same switches the rules read, so after the update they show which orders have been
    // carried out and which still wait.
    CombatDebugSwitches& combat = game->GetSimulator().GetCombatSimulator().debug;
    ASSERT_TRUE(keys.Trigger("game debug/killAll"));
    ASSERT_TRUE(keys.Trigger("game debug/takeAll"));
    Run(1);
    // TakeCommand hands a command out once, so getting false here shows that the update already
    // collected it.
    EXPECT_FALSE(keys.TakeCommand(CombatSimulator::kKillAllCommand)) << "the game took it";
    EXPECT_FALSE(keys.TakeCommand(CombatSimulator::kTakeAllCommand)) << "the game took it";
    // The poll runs before the battle's members in the same step: the combat rules have already
    // done the killing, while the taking waits for the player's turn.
    EXPECT_FALSE(combat.killAll) << "killAll is done in the step it arrives";
    EXPECT_TRUE(combat.takeAll) << "takeAll waits for the player's faction";
    context.debugKeys = nullptr;
}

// The script debug switch, turned on and off through the game's debug keys, reaches the script
// member at the game's next update: while it is on, the level graphs draw their nodes.
TEST_F(GameUpdateTest, TheScriptDebugSwitchReachesTheScriptMember)
{
    DebugKeyRegistry keys;
    Game::RegisterDebugCommands(keys);
    context.debugKeys = &keys;
    const DebugCommandKey& key = ScriptSimulator::kDebugSwitch;
    EXPECT_TRUE(keys.IsDeclared(key.category, key.name));
    ScriptSimulator& scripts = game->GetSimulator().GetScriptSimulator();
    Run(1);
    EXPECT_FALSE(scripts.debugView) << "off until turned on";
    ASSERT_TRUE(keys.Trigger("game debug/script"));
    Run(1);
    EXPECT_TRUE(scripts.debugView);
    // No key is pressed before this update. A command would be used up by now, while a switch is
    // read afresh and keeps its state until SetFlag turns it off.
    Run(1);
    EXPECT_TRUE(scripts.debugView) << "a switch stays on";
    keys.SetFlag(key, false);
    Run(1);
    EXPECT_FALSE(scripts.debugView);
    context.debugKeys = nullptr;
}

TEST_F(GameUpdateTest, TheEncounterSettingBecomesThePendingRequest)
{
    struct Case
    {
        std::string setting;
        bool requested;
    };
    const Case cases[] = {{"cowbot_outpost", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Build(c.setting);
        // Refers into the session of the Game just built, so it has to be fetched again after each
        // Build.
        const std::shared_ptr<EncounterRequest>& request = game->GetSession().pendingEncounter;
        // An assertion on equality covers both directions: a name must produce a request, and an
        // empty setting must produce none.
        ASSERT_EQ(request != nullptr, c.requested);
        if (request) {
            EXPECT_EQ(request->EncounterName, c.setting);
            EXPECT_EQ(request->NodeName, "");
            EXPECT_FALSE(request->Restart);
        }
    }
}

// Two screen views for a test; one view again afterwards.
class TwoScreenViews
{
public:
    TwoScreenViews()
    {
        InitScreenViews();
        std::vector<ScreenView>& views = GetScreenViews();
        views[0].visibleArea = fpRect(0.0f, 0.0f, 640.0f, 360.0f);
        // Pushing an element of the same vector is allowed; the standard requires the copy to be
        // right even if the storage has to grow.
        views.push_back(views[0]);
    }
    // Done in a destructor, so the single view comes back even when a failed assertion leaves the
    // test early.
    ~TwoScreenViews() { InitScreenViews(); }
};

// The expected order puts the defeat tint over the world but under the interface. The end-of-game
// or new-game-plus fade covers the interface, the flash goes over that, and the defeat fade-out
// comes last and covers everything.
TEST_F(GameUpdateTest, DrawFillsTheFadesInTheirOrderAroundTheWorldAndTheInterface)
{
    const TwoScreenViews views;
    const auto fill = [](PackedColor colour) { return "fill " + test::RecordingPrimitiveBatch::Rgba(colour); };
    const Color4 flash(1.0f, 0.0f, 0.0f, 0.5f);
    struct Case
    {
        const char* name;
        int view;
        bool firstViewOnly;
        bool defeat;      // tint 3 s left of 4, and the fade-out 0.1 s left of 0.4
        bool endGame;     // a quarter of 2 s gone
        bool newGamePlus; // 6 s of 10 gone: white
        CallLog expected;
    };
    // Three seconds left of four is a quarter gone, the same case as in the table of fade colours:
    // 57 31 31 63.
    const PackedColor tint = Game::DefeatTintColor(3.0f, 4.0f);
    // Here 0.1 s is left of 0.4, so three quarters are gone and the black has an alpha of 191.
    const PackedColor fadeOut = Game::DefeatFadeOutColor(0.1f, 0.4f);
    // The two second-view cases differ in the overlay switch alone. It takes away the tint, while
    // the flash and the fade-out are still filled on both views.
    const Case cases[] = {
        {"nothing running",
         0,
         false,
         false,
         false,
         false,
         {"ui backdrop", "visualizer draw", "ui draw", fill(flash.ToPremultipliedRGBA8())}},
        {"defeat and the end of the game",
         0,
         false,
         true,
         true,
         false,
         {"ui backdrop", "visualizer draw", fill(tint), "ui draw", fill(Game::EndGameFadeColor(0.5f, 2.0f)),
          fill(flash.ToPremultipliedRGBA8()), fill(fadeOut)}},
        {"new game plus",
         0,
         false,
         false,
         false,
         true,
         {"ui backdrop", "visualizer draw", "ui draw", fill(PackedColor(255, 255, 255, 255)),
          fill(flash.ToPremultipliedRGBA8())}},
        // The world is drawn on the first view only; the tint follows the overlay switch.
        {"second view",
         1,
         false,
         true,
         false,
         false,
         {"ui backdrop", fill(tint), "ui draw", fill(flash.ToPremultipliedRGBA8()), fill(fadeOut)}},
        {"second view, overlays on the first only",
         1,
         true,
         true,
         false,
         false,
         {"ui backdrop", "ui draw", fill(flash.ToPremultipliedRGBA8()), fill(fadeOut)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        context.firstViewOnlyOverlay = c.firstViewOnly;
        GameSession& session = game->GetSession();
        if (c.defeat) {
            // The timers hold the time left, counting down from their durations, so 3 of 4 is an
            // early stage of the defeat.
            session.defeatState = 1;
            session.defeatTimer = 3.0f;
            session.defeatDuration = 4.0f;
            session.leaveTimer = 0.1f;
            session.leaveDuration = 0.4f;
        }
        if (c.endGame) {
            SequenceEndGame& step = Post<SequenceEndGame>(Game::kEndGameStep);
            // The elapsed time is written directly and no update runs before Draw, so the fade
            // stands exactly at the share the expected colour was worked out for.
            step.elapsed = 0.5f;
            step.duration = 2.0f;
        }
        if (c.newGamePlus) {
            SequenceNewGamePlus& step = Post<SequenceNewGamePlus>(Game::kNewGamePlusStep);
            step.elapsed = 6.0f;
            step.duration = 10.0f;
        }
        // The flash is drawn whenever it is up.
        game->GetWorld().screenFlash = 1.0f;
        game->GetWorld().screenFlashColor = flash;
        test::RecordingPrimitiveBatch batch(log);
        RenderContext render;
        render.viewIndex = c.view;
        render.primitiveBatch = &batch;
        // Emptied right before drawing, so the log compared below holds the calls of this one
        // Draw.
        log.clear();
        game->Draw(render);
        EXPECT_EQ(log, c.expected);
    }
    context.firstViewOnlyOverlay = false;
}

// Being busy is needed for any text at all. After that the encounter decides: a named patch set
// gives the static text, an empty one the generation text, and no encounter gives none.
TEST(GameLoadingTextTest, KeyFollowsTheEncounterLayoutWhileBusy)
{
    // Enough of two encounters for the choice: one names its ship's patch set, one is generated.
    EncounterDefinition fixed;
    fixed.GeneratorDefinition.SpecificPatchset = mapped_const_string_ref::Intern("outpost");
    const EncounterDefinition generated;
    const struct
    {
        bool busy;
        const EncounterDefinition* encounter;
        std::string expected;
    } cases[] = {
        {true, &fixed, "loading_static"},
        {true, &generated, "loading_generation"},
        {true, nullptr, ""},
        {false, &fixed, ""},
        {false, &generated, ""},
    };
    for (const auto& c : cases) {
        // The trace compares addresses and does not look into the encounter, so the null case can
        // be printed too.
        SCOPED_TRACE(std::to_string(c.busy) + " " + (c.encounter == &fixed ? "fixed" : "other"));
        EXPECT_EQ(Game::LoadingTextKey(c.busy, c.encounter), c.expected);
    }
}

// One update is enough to set the encounter up, after which the Game is no longer busy and the
// text is empty.
TEST_F(GameUpdateTest, NoLoadingTextOnceTheEncounterIsSetUp)
{
    Build("cowbot_outpost");
    Run(1);
    ASSERT_NE(game->GetWorld().encounter, nullptr);
    EXPECT_FALSE(game->IsEncounterBusy());
    EXPECT_EQ(game->GetLoadingText(), "");
}

TEST_F(GameUpdateTest, EnteringATerritoryEmptiesThePatchCaches)
{
    Build("cowbot_derelict");
    Run(1);
    const std::shared_ptr<const EncounterDefinition> encounter = game->GetWorld().encounter;
    ASSERT_NE(encounter, nullptr);
    const std::string group = encounter->GeneratorDefinition.PatchsetGroup.c_str();
    // The group is the key for the search below, so an empty one would make the rest of the test
    // meaningless.
    ASSERT_FALSE(group.empty());
    PatchsetCache& patches = game->GetSimulator().GetPatchsetCache();
    // The templates the generated ship's rooms took patches for.
    std::vector<mapped_const_string_ref> indexed;
    const DefinitionTable<RoomTemplate>& templates = TableOf<RoomTemplate>();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        if (patches.GroupPatches(group, templates.At(i).Name) != nullptr)
            indexed.push_back(templates.At(i).Name);
    }
    // If nothing had been cached, the loop after the territory change would check nothing and
    // pass.
    ASSERT_FALSE(indexed.empty());
    const std::shared_ptr<Patchset> file = patches.Get("outposts");
    // A second request gives the same object, which shows that the file is kept. Only then does a
    // different pointer later mean that it was read again.
    ASSERT_EQ(patches.Get("outposts"), file);

    game->GetSession().territoryEntered.Raise();
    for (const mapped_const_string_ref& name : indexed)
        EXPECT_EQ(patches.GroupPatches(group, name), nullptr) << name.c_str();
    // The test still holds the old patch set, so its address cannot be reused and a new object is
    // sure to compare unequal.
    EXPECT_NE(patches.Get("outposts"), file) << "read again";
    // The ships built from the dropped files still save and load.
    EXPECT_FALSE(SaveNow().empty());
    BuildLoaded();
    EXPECT_EQ(leavesToFrontEnd, 0);
}

TEST_F(GameUpdateTest, LoadingReadsTheTerritorysGraphBeforeTheMapAndPlaysNoPlayedCutsceneAgain)
{
    // Stands in for reading the territory: it logs the name it was asked for and fills the map
    // with a single node, "dock", which the test looks for after loading.
    context.presentation.loadTerritoryMap = [this](const std::string& territory, AssetHandler*, SpaceMapState& map) {
        log.push_back("territory map " + territory);
        map.Assign(territory, {SpaceMapNode{3, "dock", "", {}}}, {});
    };
    // Plays the cutscene to its end first, so that the save carries "Finale" among the played
    // ones.
    spaceGame->startCutscene = Game::kFinaleCutscene;
    game->GetSession().territoryEntered.Raise();
    ASSERT_NE(game->GetCutscenePlayer(), nullptr);
    game->GetCutscenePlayer()->finished.Raise();
    Run(1);
    ASSERT_EQ(game->GetCutscenePlayer(), nullptr);
    // Set just before saving. The loaded Game starts from a new campaign, so "rim" in its log can
    // have come just from the file.
    game->GetSession().persistent->CurrentTerritory = "rim";
    SaveNow();

    BuildLoaded();
    EXPECT_EQ(leavesToFrontEnd, 0);
    // The graph first, then the map's own section; the territory is not entered again.
    EXPECT_EQ(Lines("territory map"), CallLog{"territory map rim"});
    // The prefix also covers "space map enter territory", so this one line proves that loading did
    // not enter the territory again.
    EXPECT_EQ(Lines("space map"), CallLog{"space map load"});
    const auto graph = std::find(log.begin(), log.end(), "territory map rim");
    const auto map = std::find(log.begin(), log.end(), "space map load");
    // Both lines are known to be there from the checks above, so the comparison is between two
    // real positions in the log.
    EXPECT_LT(graph, map);
    ASSERT_NE(game->GetSession().spaceMap.FindNodeByName("dock"), nullptr);
    EXPECT_EQ(game->GetCutscenePlayer(), nullptr);

    // BuildLoaded made a new space map part with an empty cutscene name, so the name has to be set
    // again. The entry that follows must then be stopped by the loaded record and not by a missing
    // name.
    spaceGame->startCutscene = Game::kFinaleCutscene;
    game->GetSession().territoryEntered.Raise();
    EXPECT_EQ(game->GetCutscenePlayer(), nullptr);
    context.presentation.loadTerritoryMap = nullptr;
}

} // namespace game_update_test
} // namespace qrn
