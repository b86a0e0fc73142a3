// The running game's save file on the built bundle: a new campaign on disk at once, the file head and
// its sections in order, loading (also a version 0 file), the broken-profile path for damaged files,
// the achievements switch, the write outcomes, and the scheduler's decisions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/SaveGame.h"
#include "Game/World/World.h"
#include "tests/Content/BundleContent.h"
#include "tests/Game/Battle/BattleTestSupport.h"
#include "tests/Support/SilentAudio.h"

namespace qrn {
namespace game_saving_test {

using Bytes = std::vector<std::uint8_t>;

// Builds real Game objects over a fixture with a recording null presentation, then checks the
// bytes they leave in the save folder and the state they read back. Start constructs a Game that
// either writes a new campaign or continues the slot's file, SaveNow forces a save, and LoadBroken
// reloads and reports a refusal. The byte helpers forge variants of a good file, so each test
// chooses which check inside the loader has to object. Settings, events, profiles and the save
// folder outlive each Game, so tests clear what an earlier case left there.
const char kSaveFile[] = "savegame_000.dat";

Bytes ReadSave()
{
    return test::ReadSaveFile(kSaveFile);
}

void WriteSave(const Bytes& bytes)
{
    test::WriteSaveFileRaw(kSaveFile, bytes);
}

// Stores the CRC-32 of everything after the head, as the writer does.
Bytes Resealed(Bytes bytes)
{
    // The head is five bytes: the version at 0 and the checksum at 1 to 4. A six-byte file is
    // therefore sealed over one byte. The input must hold at least five bytes, or the unsigned
    // subtraction wraps. The version byte is not covered.
    const std::uint32_t crc = Crc32(bytes.size() - 5, bytes.data() + 5);
    std::memcpy(bytes.data() + 1, &crc, 4);
    return bytes;
}

// The same save as a version 0 file: its extra word after the checksum, covered by the checksum.
Bytes AsVersion0(const Bytes& file)
{
    // Only the head is copied first, so the extra word lands at offsets 5 to 8 and the old body
    // starts at 9; a file of 1000 bytes becomes 1004.
    Bytes bytes(file.begin(), file.begin() + 5);
    bytes[0] = 0x00;
    const std::uint32_t word = 0x5EEDF00D;
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&word);
    bytes.insert(bytes.end(), raw, raw + 4);
    bytes.insert(bytes.end(), file.begin() + 5, file.end());
    // Sealing comes last because the checksum has to cover the inserted word as well as the body.
    return Resealed(bytes);
}

// Each test gets a fresh object with an empty save folder and its own settings and profiles, while
// the definitions are loaded once and shared by the whole suite.
class GameSavingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Called by hand because this fixture does not derive from BundleContent, so nothing else
        // would run its suite set-up.
        test::BundleContent::SetUpTestSuite();
        BuildAnimationMachines();
        BuildItemRegistry();
    }
    static void TearDownTestSuite()
    {
        ResetAnimationMachines();
        test::BundleContent::TearDownTestSuite();
    }

    GameSavingTest()
    {
        SetGlobalRandom(&random);
        // The folder is emptied before ScanProfileSaves looks at it, so the slots start without a
        // save from an earlier test.
        ClearSaveFolder();
        settings.LoadDeclarations("Definitions/settings_game.xml");
        // LoadBroken and the loading tests read this setting to see which menu the game asked for;
        // an empty string means none.
        settings.Declare("Menus.TriggerMenu", "", Variant(std::string()), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        test::DisableAudio(settings);
        ScanProfileSaves(profiles);
        context.profiles = &profiles;
        context.events = &events;
        context.presentation = MakeNullPresentation();
        // Counts each time the game gives up on a save. The connection is kept in a member so that
        // it lasts for the whole test.
        leave = events.corruptSave.Connect([this] { ++leaves; });
    }
    ~GameSavingTest() override
    {
        // The game goes first, while the global generator is still installed and the save folder
        // still exists. Left to member destruction, it would outlive both, since members go only
        // after this body.
        game.reset();
        // The switch lives in the shared definition table, so a test that turned it off would
        // otherwise change the tests after it.
        SetAchievements(true);
        Achievements::ResetForTests();
        ClearSaveFolder();
        SetGlobalRandom(nullptr);
    }

    static void ClearSaveFolder()
    {
        // Removing a missing folder is not an error, so this also works on the first run; the
        // folder is then made again for the writer.
        std::filesystem::remove_all(test::SaveFolder());
        std::filesystem::create_directories(test::SaveFolder());
    }

    // The "default" menu definition's switch, which writer and reader both test.
    static void SetAchievements(bool on)
    {
        auto& table = TableOf<MenuDefinition>();
        // The index is used without a check, so the table must contain a definition named
        // "default".
        const std::size_t index = static_cast<std::size_t>(table.FindIndex("default"));
        static_cast<MenuDefinition&>(*table.Definitions[index]).EnableAchievements = on;
    }

    // A new Game over a fresh campaign; with loadSave it continues the slot's save instead.
    Game& Start(bool loadSave)
    {
        // Destroys the old game before the new one is built; assigning alone would have both alive
        // during construction. References taken from an earlier Start are dangling from here on.
        game.reset();
        // Must be set before the Game is constructed, because the constructor itself writes the
        // new campaign or loads the slot's save.
        settings.SetValue(Game::kLoadSaveGameSetting, Variant(loadSave ? 1 : 0));
        // As the front end hands it over: a fresh record with the chosen difficulty.
        auto campaign = std::make_shared<Persistent>();
        campaign->Summary.DifficultyName = "Regular";
        game = std::make_unique<Game>(std::move(campaign), context);
        return *game;
    }

    RecordingNotifications& Notifications()
    {
        // The reference cast throws if the presentation supplies another type. The object belongs
        // to the current game, so fetch it again after each Start.
        return dynamic_cast<RecordingNotifications&>(game->GetUserInterface().GetNotifications());
    }

    // Loads the slot's save into the running game; true when the broken-profile path was taken.
    bool LoadBroken()
    {
        // Cleared first, so that a refusal from an earlier call cannot be mistaken for one from
        // this load.
        settings.SetValue("Menus.TriggerMenu", Variant(std::string()));
        const int before = leaves;
        game->LoadGame();
        const bool broken = settings.GetString("Menus.TriggerMenu") == "profiles_menu_profile_broken";
        // Compares two truth values: a refusal must set the menu and raise the event exactly once,
        // and the menu without the event, or the reverse, fails. EXPECT is used because ASSERT
        // cannot return from a function with a result.
        EXPECT_EQ(broken, leaves == before + 1) << "the menu and the way back go together";
        return broken;
    }

    // Saves the running game as the scheduler does, both steps back to back.
    Bytes SaveNow()
    {
        // The first step fills an archive in memory and the second puts it on disk. If the write
        // fails, the bytes returned are those of the older file.
        game->SaveWorldState();
        game->WriteSaveFile();
        return ReadSave();
    }

    Random random{7, 11};
    SettingsHandler settings;
    GameEvents events;
    ProfileSaves profiles;
    GameContext context;
    EventConnection leave;
    int leaves = 0;
    // Declared last so that it is destroyed before the settings, events and profiles it was built
    // over.
    std::unique_ptr<Game> game;
};

TEST_F(GameSavingTest, NewCampaignIsOnDiskAtOnceWithItsSectionsInOrder)
{
    for (bool achievements : {true, false}) {
        SCOPED_TRACE(achievements);
        SetAchievements(achievements);
        // Removes the previous pass's file, so the one read below must come from this pass's
        // Start.
        ClearSaveFolder();
        Game& running = Start(false);
        const Bytes file = ReadSave();
        ASSERT_GT(file.size(), 5u);
        EXPECT_EQ(file[0], 0x01);
        std::uint32_t stored = 0;
        std::memcpy(&stored, file.data() + 1, 4);
        EXPECT_EQ(stored, Crc32(file.size() - 5, file.data() + 5));

        // Campaign, session block and space map read back as they are in the running game.
        InputArchive archive(file);
        EXPECT_EQ(archive.ReadVarUInt(), 1u);
        std::uint32_t checksum = 0;
        // Reading the version and checksum leaves the archive at the campaign. The checksum is
        // kept to rebuild an identical head below.
        archive.ReadRaw4(checksum);
        Persistent campaign;
        campaign.Read(archive);
        EXPECT_EQ(campaign.Summary.ProgramVersion, running.GetSession().persistent->Summary.ProgramVersion);
        EXPECT_EQ(campaign.Summary.DifficultyName, "Regular");
        // The flag is already down in the very first save.
        EXPECT_FALSE(campaign.Summary.NewCampaign);
        GameSessionState session;
        session.Read(archive);
        EXPECT_EQ(session.State, running.GetSession().gameState);
        NullSpaceGame space;
        space.Load(archive);

        // Then the world state, the entities and, only with the switch, the counters. Shared
        // objects are numbered across the whole file, so the sections before are written first.
        OutputArchive tail(1024);
        tail.WriteVarUInt(1);
        tail.WriteRaw4(checksum);
        campaign.Write(tail);
        session.Write(tail);
        space.Save(tail);
        const std::size_t head = test::BytesOf(tail).size();
        // Writing the sections again must take exactly as many bytes as reading them consumed. If
        // 700 of 1000 bytes remain unread, the rewritten head must be 300 long, otherwise the
        // comparison below would start at the wrong offset.
        ASSERT_EQ(head, file.size() - archive.GetRemaining());
        running.GetWorld().Save(tail);
        running.GetSimulator().GetEntitySimulator().SaveEntities(tail);
        if (achievements)
            Achievements::WriteCounters(tail);
        // The unread end of the file is compared with what the live world and simulator write now,
        // which also proves that nothing follows the last expected section.
        const Bytes rest(file.end() - archive.GetRemaining(), file.end());
        const Bytes written = test::BytesOf(tail);
        EXPECT_EQ(rest, Bytes(written.begin() + static_cast<std::ptrdiff_t>(head), written.end()));
        EXPECT_EQ(Notifications().textures, std::vector<std::string>{"Icons/Symbols/game_saved"});
        // The slots were scanned over an empty folder, so this name can only have come from the
        // save itself.
        EXPECT_EQ(profiles.Slots[0].FileName, kSaveFile);
    }
}

TEST_F(GameSavingTest, LoadingRestoresTheSavedGame)
{
    Game& first = Start(false);
    first.GetSession().persistent->Stash.Money = 4321;
    first.GetSession().sessionClock = 12.5;
    // Copied out as plain values because the first game is destroyed by Start in the loop below.
    const GameState state = first.GetSession().gameState;
    const Entity::ID ship = first.GetWorld().playerShipId;
    const std::size_t actors = first.GetWorld().registry.Actors().size();
    ASSERT_GT(actors, 0u);
    const Bytes written = SaveNow();
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {{"as written", written}, {"version 0 with its extra word", AsVersion0(written)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSave(c.file);
        // With the backup gone, only the file just written can satisfy the load.
        std::filesystem::remove(test::SaveFolder() / (std::string(kSaveFile) + ".backup"));
        settings.SetValue("Menus.TriggerMenu", Variant(std::string()));
        Game& loaded = Start(true);
        EXPECT_EQ(leaves, 0);
        EXPECT_EQ(settings.GetString("Menus.TriggerMenu"), "");
        EXPECT_EQ(loaded.GetSession().persistent->Stash.Money, 4321);
        // 12.5 has an exact binary form, so the clock can be compared without a tolerance.
        EXPECT_EQ(loaded.GetSession().sessionClock, 12.5);
        EXPECT_EQ(loaded.GetSession().gameState, state);
        EXPECT_EQ(loaded.GetWorld().playerShipId, ship);
        EXPECT_EQ(loaded.GetWorld().registry.Actors().size(), actors);
        EXPECT_EQ(loaded.GetSession().playTimeAtSave, loaded.GetSession().persistent->Summary.SaveClock);
    }
}

TEST_F(GameSavingTest, SwitchedOffFileLoadsWithTheSwitchOn)
{
    SetAchievements(false);
    Start(false);
    // This file ends after the entities. The reader has the switch on when it meets that end and
    // must accept it, and the next save is longer because the counters are appended.
    const Bytes withoutCounters = ReadSave();
    SetAchievements(true);
    Start(true);
    EXPECT_EQ(leaves, 0);
    EXPECT_GT(SaveNow().size(), withoutCounters.size());
}

TEST_F(GameSavingTest, DamagedFilesTakeTheBrokenProfilePath)
{
    Start(false);
    const Bytes file = ReadSave();
    std::filesystem::remove(test::SaveFolder() / (std::string(kSaveFile) + ".backup"));

    Bytes newer = Resealed(file);
    // Byte 0 lies outside the checksum, so the seal still matches and only the version number can
    // be the reason for refusal.
    newer[0] = 0x02;
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"version 2", newer},
        {"first body byte flipped",
         [&] {
             Bytes b = file;
             b[5] ^= 0x01;
             return b;
         }()},
        {"middle byte flipped",
         [&] {
             Bytes b = file;
             b[file.size() / 2] ^= 0x40;
             return b;
         }()},
        {"last byte flipped",
         [&] {
             Bytes b = file;
             b.back() ^= 0x80;
             return b;
         }()},
        {"checksum flipped",
         [&] {
             Bytes b = file;
             b[2] ^= 0x10;
             return b;
         }()},
        {"empty", Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSave(c.bytes);
        EXPECT_TRUE(LoadBroken());
    }
    // Tries each proper prefix, starting inside the head; length zero is the "empty" case above.
    // ASSERT stops at the first accepted length instead of reporting every later one.
    for (std::size_t length = 1; length < file.size(); ++length) {
        WriteSave(Bytes(file.begin(), file.begin() + static_cast<long>(length)));
        ASSERT_TRUE(LoadBroken()) << "cut to " << length;
    }
    std::filesystem::remove(test::SaveFolder() / kSaveFile);
    EXPECT_TRUE(LoadBroken()) << "missing file";
}

TEST_F(GameSavingTest, BodyCutAfterAValidChecksumIsBrokenToo)
{
    Start(false);
    const Bytes file = ReadSave();
    // Sealed again, so that only the sections' own readers can notice.
    for (std::size_t keep : {file.size() - 1, file.size() * 3 / 4, file.size() / 2, std::size_t{40}, std::size_t{6}}) {
        SCOPED_TRACE(keep);
        // Each length is above five, as Resealed needs; six leaves a single body byte. The
        // checksum matches the shortened body, so it cannot catch the cut.
        WriteSave(Resealed(Bytes(file.begin(), file.begin() + static_cast<long>(keep))));
        std::filesystem::remove(test::SaveFolder() / (std::string(kSaveFile) + ".backup"));
        Start(true);
        EXPECT_EQ(settings.GetString("Menus.TriggerMenu"), "profiles_menu_profile_broken");
        EXPECT_EQ(leaves, 1);
        // The count and the menu outlive the Game, so both are cleared for the next length.
        leaves = 0;
        settings.SetValue("Menus.TriggerMenu", Variant(std::string()));
    }
}

// The Game that wrote the save loads it again over its own battle: an intact file restores the saved
// state with no broken-profile path, a damaged one still takes it.
TEST_F(GameSavingTest, ARunningGameLoadsAnIntactSaveAndRefusesADamagedOne)
{
    Game& running = Start(false);
    running.GetSession().persistent->Stash.Money = 4321;
    const Entity::ID ship = running.GetWorld().playerShipId;
    const std::size_t entities = running.GetWorld().registry.All().size();
    const std::size_t actors = running.GetWorld().registry.Actors().size();
    ASSERT_GT(actors, 0u);
    const Bytes file = SaveNow();
    std::filesystem::remove(test::SaveFolder() / (std::string(kSaveFile) + ".backup"));
    // Changed after the save, so the 4321 expected below can only come from the file.
    running.GetSession().persistent->Stash.Money = 1;

    EXPECT_FALSE(LoadBroken());
    EXPECT_EQ(running.GetSession().persistent->Stash.Money, 4321);
    EXPECT_EQ(running.GetWorld().playerShipId, ship);
    // Equal counts show that the loaded entities replace the running battle's instead of joining
    // them.
    EXPECT_EQ(running.GetWorld().registry.All().size(), entities);
    EXPECT_EQ(running.GetWorld().registry.Actors().size(), actors);
    EXPECT_FALSE(LoadBroken()) << "a second load over the loaded battle";

    Bytes damaged = file;
    damaged[file.size() / 2] ^= 0x40;
    WriteSave(damaged);
    EXPECT_TRUE(LoadBroken());
}

TEST_F(GameSavingTest, WriteOutcomesNotifyAndReleaseTheArchive)
{
    Start(false);
    RecordingNotifications& notifications = Notifications();
    // Start has already saved once, and its notification would spoil the counts below.
    notifications.texts.clear();
    notifications.textures.clear();
    const Bytes first = ReadSave();

    // Without a file name nothing is written and the archive waits.
    profiles.FileNames[0].clear();
    // Makes the waiting archive differ from the file on disk, so the later write can be seen in
    // the bytes.
    game->GetSession().persistent->Stash.Money += 7;
    game->SaveWorldState();
    game->WriteSaveFile();
    EXPECT_EQ(ReadSave(), first);
    EXPECT_TRUE(notifications.textures.empty());
    profiles.FileNames[0] = kSaveFile;
    game->WriteSaveFile();
    const Bytes waited = ReadSave();
    EXPECT_NE(waited, first);
    EXPECT_EQ(notifications.textures.size(), 1u);
    game->WriteSaveFile();
    EXPECT_EQ(notifications.textures.size(), 1u) << "the written archive was released";

    // A failed write keeps the old file and says so.
    std::filesystem::create_directories(test::SaveFolder() / (std::string(kSaveFile) + ".temp"));
    game->GetSession().persistent->Stash.Money += 7;
    // A directory now stands where the writer puts its temporary file, so this write cannot
    // succeed. If the first file held money M, the file on disk keeps M + 7 and the archive with M
    // + 14 is lost.
    SaveNow();
    EXPECT_EQ(ReadSave(), waited);
    EXPECT_EQ(notifications.texts, std::vector<std::string>{"notification_game_saved_failed"});
    std::filesystem::remove(test::SaveFolder() / (std::string(kSaveFile) + ".temp"));
    game->WriteSaveFile();
    EXPECT_EQ(ReadSave(), waited) << "the failed archive was released";
}

// One scheduler decision: requests made before a frame at a time, and whether it wrote.
struct Frame
{
    double time;
    // Made in this order before the single scheduler update; an empty list is a frame in which
    // nobody asks.
    std::vector<SaveGameFrequency> requests;
    bool writes;
};

TEST_F(GameSavingTest, SchedulerWritesAtMostOncePerQuietMoment)
{
    using F = SaveGameFrequency;
    // An opening frame without requests sets the time that later frames are measured from: Soon at
    // 100.5 is half a second after 100.0 and is refused, at 101.5 it is written. In the routine
    // case, the empty frame at 110.0 shows that the request from 102.0 was dropped and not held
    // back.
    const struct
    {
        const char* name;
        std::function<void(Game&, SettingsHandler&)> prepare;
        std::vector<Frame> frames;
    } cases[] = {
        {"routine then at once in one frame", nullptr, {{100.0, {}, false}, {100.5, {F::Routine, F::AtOnce}, true}}},
        {"routine two seconds after a save is dropped",
         nullptr,
         {{100.0, {F::AtOnce}, true}, {102.0, {F::Routine}, false}, {110.0, {}, false}, {110.0, {F::Routine}, true}}},
        {"soon after a second", nullptr, {{100.0, {}, false}, {100.5, {F::Soon}, false}, {101.5, {F::Soon}, true}}},
        {"never and unknown values write nothing",
         nullptr,
         {{100.0, {}, false}, {200.0, {F::Never}, false}, {300.0, {static_cast<F>(9)}, false}}},
        {"saves switched off",
         [](Game&, SettingsHandler& s) { s.SetValue(Game::kDisableSavesSetting, Variant(1)); },
         {{100.0, {}, false}, {200.0, {F::AtOnce}, false}}},
        {"a defeat runs",
         [](Game& g, SettingsHandler&) { g.GetSession().defeatState = 1; },
         {{100.0, {}, false}, {200.0, {F::AtOnce}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings outlast the Game, so the case that disables saves would otherwise silence the
        // ones after it.
        settings.SetValue(Game::kDisableSavesSetting, Variant(0));
        Game& running = Start(false);
        // Most cases pass no preparation, and calling an empty std::function would throw.
        if (c.prepare)
            c.prepare(running, settings);
        for (const Frame& frame : c.frames) {
            SCOPED_TRACE(frame.time);
            // Start and earlier frames leave a file behind; removing it makes the file's existence
            // mean that this frame wrote.
            std::filesystem::remove(test::SaveFolder() / kSaveFile);
            running.GetSession().persistent->Stash.Money += 1;
            for (F request : frame.requests)
                Game::RequestSave(request);
            running.UpdateSaveScheduling(FrameTime{1.0f / 60.0f, frame.time, false});
            EXPECT_EQ(std::filesystem::exists(test::SaveFolder() / kSaveFile), frame.writes);
            // Holds for refused requests too: with an idle battle, each frame uses up what was
            // asked.
            EXPECT_EQ(running.GetPendingSaveFrequency(), F::Never);
        }
    }
}

TEST_F(GameSavingTest, BusyBattleKeepsTheRequestUntilIdle)
{
    Game& running = Start(false);
    // Sets the reference time to 100.0, so the routine request at 110.0 is late enough and only
    // the queued step can hold it back.
    running.UpdateSaveScheduling(FrameTime{1.0f / 60.0f, 100.0, false});
    std::filesystem::remove(test::SaveFolder() / kSaveFile);
    std::shared_ptr<Sequence> spawn = test::MakeStep("spawn");
    running.GetWorld().sequenceQueue.insert(running.GetWorld().sequenceQueue.begin(), spawn);

    Game::RequestSave(SaveGameFrequency::Routine);
    running.UpdateSaveScheduling(FrameTime{1.0f / 60.0f, 110.0, false});
    EXPECT_FALSE(std::filesystem::exists(test::SaveFolder() / kSaveFile));
    EXPECT_EQ(running.GetPendingSaveFrequency(), SaveGameFrequency::Routine);
    EXPECT_EQ(running.GetLastSaveTime(), 100.0);

    // The queue shares this step, so marking it done is enough to make the battle idle; the
    // request kept from 110.0 is then written without being made again.
    spawn->done = true;
    running.UpdateSaveScheduling(FrameTime{1.0f / 60.0f, 111.0, false});
    EXPECT_TRUE(std::filesystem::exists(test::SaveFolder() / kSaveFile));
    EXPECT_EQ(running.GetLastSaveTime(), 111.0);
    EXPECT_EQ(running.GetPendingSaveFrequency(), SaveGameFrequency::Never);
}

// Where the ship went on the map is kept when the player closes it; closing it to start an encounter
// leaves the save to the encounter.
TEST_F(GameSavingTest, ClosingTheMapSavesUnlessItLeavesForAnEncounter)
{
    Game& running = Start(false);
    running.UpdateSaveScheduling(FrameTime{1.0f / 60.0f, 100.0, false});
    GameSession& session = running.GetSession();

    auto request = std::make_shared<EncounterRequest>();
    request->EncounterName = "cowbot_outpost";
    // A pending encounter is what tells the map's closing handler to leave the save alone.
    session.pendingEncounter = request;
    session.mapClosed.Raise();
    EXPECT_EQ(running.GetPendingSaveFrequency(), SaveGameFrequency::Never);

    session.pendingEncounter.reset();
    std::filesystem::remove(test::SaveFolder() / kSaveFile);
    session.persistent->CurrentNode = 8;
    session.mapClosed.Raise();
    EXPECT_EQ(running.GetPendingSaveFrequency(), SaveGameFrequency::AtOnce);
    // Only a tenth of a second after the reference time, which shows that an AtOnce request does
    // not wait.
    running.UpdateSaveScheduling(FrameTime{1.0f / 60.0f, 100.1, false});
    ASSERT_TRUE(std::filesystem::exists(test::SaveFolder() / kSaveFile));
    Game& loaded = Start(true);
    EXPECT_EQ(loaded.GetSession().persistent->CurrentNode, 8);
}

} // namespace game_saving_test
} // namespace qrn
