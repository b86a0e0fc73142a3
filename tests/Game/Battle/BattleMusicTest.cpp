/*
 * Drives BattleMusic::Update by hand and reads back the request it leaves in session.playback and
 * the volume it leaves in session.musicLevel. The fixture gives the situations their own track
 * names, so the name of the current track tells which rule chose it. A test sets world and session
 * state (encounter, phase, alert flags, override, sequence queue), calls Update with a fixed time
 * step and checks track, fade time and elapsed time. BattleMusic remembers its last choice and its
 * timers between calls, so the order of the updates inside a test is part of what is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Battle/Members/BattleMusic.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn::test {
namespace {

class BattleMusicTest : public SimulatorTest
{
protected:
    // The intro fade of 1, the outro fade of 3 and the override fade of 0.5 differ from one
    // another, so a FadeTime seen in a test points at the constant it came from. The music object
    // is made last, once tables, campaign and territory stand.
    void SetUp() override
    {
        Constants& constants = Define<Constants>("default");
        constants.MusicLoadout = Interned("music_loadout");
        constants.MusicMissionVictory = Interned("music_victory");
        constants.ConversationFactor = 0.5f;
        constants.ConversationFadeTime = 0.5f;
        constants.ConversationFadeDelay = 0.25f;
        constants.CombatIntroFade = 1.0f;
        constants.CombatOutroFade = 3.0f;
        constants.CombatOutroDelay = 2.0f;
        constants.OverrideFadeIn = 0.5f;
        constants.OverrideConversationFactor = 0.7f;
        Define<TerritoryDefinition>("tolva_reach").Music = Interned("music_tolva_reach");
        EncounterDefinition& raid = Define<EncounterDefinition>("raid");
        raid.MissionType = MissionType::Tolva;
        raid.MusicTension = Interned("music_tension");
        raid.MusicCombat = Interned("music_combat");
        Define<ActorDefinition>("grunt");
        session.persistent = NewCampaign();
        session.persistent->CurrentTerritory = "tolva_reach";
        music = std::make_unique<BattleMusic>(*simulator, world);
    }
    void TearDown() override
    {
        // The registry was handed a reference to a map that this fixture owns, so the map has to
        // leave the registry before the unique_ptr frees it. The pointer is null in tests that
        // make no ship.
        if (ship != nullptr)
            world.registry.Unregister(*ship);
        ClearTable<Constants>();
        ClearTable<TerritoryDefinition>();
        ClearTable<EncounterDefinition>();
        ClearTable<ActorDefinition>();
    }

    // An encounter of the type that is the World's current one.
    std::shared_ptr<EncounterDefinition> Encounter(MissionType type)
    {
        // Also puts the phase to Battle, so a test that needs another phase must set it after this
        // call.
        auto encounter = std::make_shared<EncounterDefinition>();
        encounter->MissionType = type;
        encounter->MusicTension = Interned("music_tension");
        encounter->MusicCombat = Interned("music_combat");
        world.encounter = encounter;
        world.encounterPhase = EncounterState::Battle;
        return encounter;
    }
    const PlaybackState& Request() const { return session.playback; }
    std::string Current() const { return Request().CurrentTrack.str(); }

    std::unique_ptr<BattleMusic> music;
    std::unique_ptr<TileMap> ship;
};

TEST_F(BattleMusicTest, WithoutAnEncounterTheTerritoryMusicPlaysAndIsAskedForOnce)
{
    music->Update(0.1f);
    EXPECT_EQ(Current(), "music_tolva_reach");
    EXPECT_FLOAT_EQ(Request().FadeTime, 0.0f);
    EXPECT_EQ(Request().Mode, PlaybackMode::Second);
    EXPECT_FALSE(Request().Flag);
    music->Update(0.1f);
    // A second request would have made the track its own previous one.
    EXPECT_TRUE(Request().PreviousTrack.empty());
}

TEST_F(BattleMusicTest, AnOverridePlaysOnceWinsOverMissionCompleteAndFadesBack)
{
    // An encounter and the mission-complete flag are both present, so the override has to win over
    // the two of them.
    Encounter(MissionType::Tolva);
    world.missionComplete = true;
    session.musicOverride = "music_finale";
    music->Update(0.1f);
    EXPECT_EQ(Current(), "music_finale");
    EXPECT_FLOAT_EQ(Request().FadeTime, 0.5f);
    EXPECT_EQ(Request().Mode, PlaybackMode::First);
    EXPECT_TRUE(music->IsOverrideActive());
    // A marker set by hand: it still stands after the next Update, which shows that the running
    // override was not requested a second time.
    session.playback.Elapsed = 0.3f;
    music->Update(0.1f);
    EXPECT_FLOAT_EQ(Request().Elapsed, 0.3f);

    // The world audio clears the name when the track has ended: a 2 s fade to the area's music.
    session.musicOverride.clear();
    // This one Update handles only the end of the override. It goes to the territory's track
    // although missionComplete is already set, and the next Update applies the usual order of
    // rules.
    music->Update(0.1f);
    EXPECT_EQ(Current(), "music_tolva_reach");
    EXPECT_EQ(Request().PreviousTrack.str(), "music_finale");
    EXPECT_FLOAT_EQ(Request().FadeTime, 2.0f);
    EXPECT_FALSE(music->IsOverrideActive());

    // Then the mission-complete flag wins over the encounter.
    music->Update(0.1f);
    EXPECT_EQ(Current(), "music_victory");
    EXPECT_FLOAT_EQ(Request().FadeTime, 0.0f);
}

TEST_F(BattleMusicTest, TheLoadoutTrackPlaysForATolvaMissionBeingPrepared)
{
    auto request = std::make_shared<EncounterRequest>();
    // The request carries just a name; it leads to the "raid" definition of SetUp, whose mission
    // type is Tolva.
    request->EncounterName = "raid";
    request->Offered = true;
    session.pendingEncounter = request;
    music->Update(0.1f);
    EXPECT_EQ(Current(), "music_loadout");

    // Docking in a bar mission changes nothing.
    session.pendingEncounter.reset();
    Encounter(MissionType::Bar);
    world.encounterPhase = EncounterState::Docking;
    music->Update(0.1f);
    EXPECT_EQ(Current(), "music_loadout");
}

TEST_F(BattleMusicTest, ABarMissionCrossfadesByTheActiveUnitsDistanceFromTheShip)
{
    std::shared_ptr<EncounterDefinition> bar = Encounter(MissionType::Bar);
    bar->CrossfadeDistance = 600.0f;
    // A ship of 10 x 4 cells at the origin; its reference cell (9, 2) has its centre at (1140, 150).
    ship = MakeMap(10, 4, [](int, int) { return 0u; });
    // The id has to be taken before the map is registered, and playerShipId then refers to it.
    ship->id = world.TakeEntityId();
    ship->ExitTile = {9, 2};
    world.registry.Register(*ship);
    world.playerShipId = ship->id;
    Actor& unit = *Entities().SpawnActorAt({1140.0f, 150.0f}, "grunt", false);
    // The turn order holds entity ids as signed integers; index 0 makes this unit the active one,
    // whose position steers the blend.
    world.turnOrder = {static_cast<std::int32_t>(unit.id.value)};
    world.turnIndex = 0;

    struct Case
    {
        const char* name;
        fpVector2 at;
        float elapsed;
    };
    // The expected values fit 0.5 -/+ distance / (2 * 600), minus on the ship and plus off it: 300
    // units give 0.5 - 0.25 = 0.25 or 0.5 + 0.25 = 0.75. Results are held between 0 and 0.999, so
    // 940 units inside gives 0 and 2860 outside gives 0.999.
    const Case cases[] = {
        {"on the ship, 300 units in", {840.0f, 150.0f}, 0.25f},
        {"off the ship, 300 units out", {1440.0f, 150.0f}, 0.75f},
        {"on the reference cell", {1140.0f, 150.0f}, 0.5f},
        {"far inside", {200.0f, 150.0f}, 0.0f},
        {"far outside", {4000.0f, 150.0f}, 0.999f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit.SetPosition(c.at);
        music->Update(0.1f);
        EXPECT_EQ(Current(), "music_tension");
        EXPECT_TRUE(Request().Flag);
        EXPECT_FLOAT_EQ(Request().FadeTime, 1.0f);
        EXPECT_NEAR(Request().Elapsed, c.elapsed, 1e-5f);
    }
    // The unit still stands far outside, where the last case gave 0.999. While boarding, its
    // distance no longer counts and the blend sits at 0.01.
    world.encounterPhase = EncounterState::Boarding;
    music->Update(0.1f);
    EXPECT_NEAR(Request().Elapsed, 0.01f, 1e-6f);
}

TEST_F(BattleMusicTest, TheCombatTrackOutlastsTheAlertByTheOutroDelay)
{
    Encounter(MissionType::Tolva);
    // At the start the tension track comes at once.
    music->Update(0.5f);
    EXPECT_EQ(Current(), "music_tension");
    // The tension track uses the outro fade even when no combat came before it.
    EXPECT_FLOAT_EQ(Request().FadeTime, 3.0f);

    world.enemiesAlerted = true;
    music->Update(0.5f);
    EXPECT_EQ(Current(), "music_combat");
    EXPECT_FLOAT_EQ(Request().FadeTime, 1.0f);
    // Entering combat loads the timer with CombatOutroDelay; it starts to run down once the alert
    // is over.
    EXPECT_FLOAT_EQ(music->GetCombatOutroTimer(), 2.0f);

    world.enemiesAlerted = false;
    music->Update(0.5f);
    EXPECT_FLOAT_EQ(music->GetCombatOutroTimer(), 1.5f);
    // A new alarm during the delay neither asks again nor restarts the delay.
    world.alarmActive = true;
    session.playback.Elapsed = 0.7f;
    music->Update(0.5f);
    EXPECT_FLOAT_EQ(Request().Elapsed, 0.7f);
    EXPECT_FLOAT_EQ(music->GetCombatOutroTimer(), 1.5f);
    world.alarmActive = false;
    // From 1.5 these two steps leave 1.0 and then 0.5, so combat music stays. The third step
    // reaches 0 and brings the tension track back.
    for (int step = 0; step < 2; ++step) {
        music->Update(0.5f);
        EXPECT_EQ(Current(), "music_combat");
    }
    music->Update(0.5f);
    EXPECT_EQ(Current(), "music_tension");
    EXPECT_EQ(Request().PreviousTrack.str(), "music_combat");
    EXPECT_FLOAT_EQ(Request().FadeTime, 3.0f);
    EXPECT_FLOAT_EQ(music->GetCombatOutroTimer(), 0.0f);
}

TEST_F(BattleMusicTest, AConversationLowersTheLevelAtTheFadeRate)
{
    world.sequenceQueue.push_back(MakeStep("conversation"));
    // 1 / 0.5 s per second: 0.2 per 0.1 s step, without overshooting 0.5.
    for (float expected : {0.8f, 0.6f, 0.5f, 0.5f}) {
        music->Update(0.1f);
        EXPECT_NEAR(session.musicLevel, expected, 1e-5f);
    }
    world.sequenceQueue.clear();
    // It rises again once the conversation has been gone for 0.25 s.
    for (float expected : {0.5f, 0.5f, 0.7f, 0.9f, 1.0f}) {
        music->Update(0.1f);
        EXPECT_NEAR(session.musicLevel, expected, 1e-5f);
    }
}

TEST_F(BattleMusicTest, TheEndGameFadeFollowsOneMinusTheCubeAndKeepsAFloor)
{
    std::shared_ptr<Sequence> queued = MakeStep("endGame");
    auto* step = dynamic_cast<SequenceEndGame*>(queued.get());
    ASSERT_NE(step, nullptr);
    step->duration = 4.0f;
    world.sequenceQueue.push_back(queued);
    struct Case
    {
        float elapsed;
        float level;
    };
    // With a duration of 4: 2 s gives 1 - 0.5^3 = 0.875, 3 s gives 1 - 0.75^3 = 0.578125, and 4 s
    // would give 0 but is held at 0.01.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{2.0f, 0.875f}, Case{3.0f, 1.0f - 0.421875f}, Case{4.0f, 0.01f}}) {
        SCOPED_TRACE(c.elapsed);
        step->elapsed = c.elapsed;
        // With a step of 0 s a level moving at a rate could not change, so the value must come
        // straight from the step's elapsed time.
        music->Update(0.0f);
        EXPECT_NEAR(session.musicLevel, c.level, 1e-5f);
    }
}

} // namespace
} // namespace qrn::test
