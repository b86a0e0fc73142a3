/*
 * Builds a Game for tests and makes what it does to its surrounding parts visible. The fixture
 * owns the settings, events, profiles and context, and each Game is built over that context. With
 * the recording factories installed, the parts handed to the Game write their lines into the
 * fixture's log, and tests steer them through public fields before comparing the log with what
 * they expect. The factories have to be installed before Build or BuildLoaded, because the
 * interface and the space map are made during construction. The log must outlive the Game, since
 * the parts hold plain pointers to it.
 */
#pragma once
// A Game over the built Bundle/, with the settings the program declares, its own game events and
// profile slots in the suite's save folder, and either the null parts above the battle or recording
// ones that write one line per call into a shared log.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/NotificationSink.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameContext.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "tests/Content/BundleContent.h"
#include "tests/Support/SilentAudio.h"

namespace qrn::test {

using CallLog = std::vector<std::string>;

// std::to_string prints six decimals, so a step of 0.5 at time 10 reads "0.500000 10.000000". The
// third field of FrameTime is left out, and two timings that differ only there give the same line.
inline std::string Step(const FrameTime& timing)
{
    return std::to_string(timing.dt) + " " + std::to_string(timing.time);
}

class RecordingVisualizer : public IVisualizer
{
public:
    explicit RecordingVisualizer(CallLog& log) : log_(&log) {}
    void CreateRenderResources() override { log_->push_back("visualizer resources"); }
    void Update(const FrameTime& timing) override { log_->push_back("visualizer update " + Step(timing)); }
    void Draw(RenderContext&) override { log_->push_back("visualizer draw"); }

private:
    CallLog* log_;
};

class RecordingUserInterface : public IUserInterface
{
public:
    explicit RecordingUserInterface(CallLog& log) : log_(&log) {}
    void Init(SpaceGame&, Simulator&) override { log_->push_back("ui init"); }
    void Update(const FrameTime& timing) override { log_->push_back("ui update " + Step(timing)); }
    // The answer comes from takesInput, so a test decides whether the interface claims the input
    // or lets the Game go on with it.
    bool HandleInput(UserInput&) override
    {
        log_->push_back("ui input");
        return takesInput;
    }
    void PrepareBackdrop(RenderContext&) override { log_->push_back("ui backdrop"); }
    void Draw(RenderContext&) override { log_->push_back("ui draw"); }
    // This is how a test pauses the battle: with paused set, the Game sees an open modal and gives
    // the visualizer a zero step.
    bool IsModalOpen() const override { return paused; }
    bool CanOpenPauseMenu() const override { return canOpenPauseMenu; }
    void TogglePauseMenu() override { log_->push_back("ui pause menu"); }
    // Keeps the callback instead of calling it. The test makes the player's choice later by
    // calling difficultyChosen, and while that is empty no menu has been asked for.
    void OpenDifficultyMenu(std::function<void()> chosen) override
    {
        log_->push_back("ui difficulty menu");
        difficultyChosen = std::move(chosen);
    }
    bool IsBattleMenuOpen() const override { return false; }
    bool GetBackdrop() const override { return false; }
    PopupQueue& GetPopups() override { return popups; }
    NotificationSink& GetNotifications() override { return notifications; }

    bool paused = false;
    bool takesInput = false;
    bool canOpenPauseMenu = true;
    std::function<void()> difficultyChosen;
    PopupQueue popups;
    RecordingNotifications notifications;

private:
    CallLog* log_;
};

// Has no length of its own: its Update just logs, so a cutscene lasts until the test raises the
// inherited finished event.
class RecordingCutscenePlayer : public CutscenePlayer
{
public:
    RecordingCutscenePlayer(CallLog& log, std::string name) : CutscenePlayer(std::move(name)), log_(&log) {}
    void Update(const FrameTime& timing) override { log_->push_back("cutscene update " + Step(timing)); }
    void Draw(RenderContext&) override { log_->push_back("cutscene draw"); }
    bool HandleInput(UserInput&) override
    {
        log_->push_back("cutscene input");
        return true;
    }

private:
    CallLog* log_;
};

class RecordingSpaceGame : public NullSpaceGame
{
public:
    explicit RecordingSpaceGame(CallLog& log) : log_(&log) {}
    std::string GetStartCutscene() const override { return startCutscene; }
    // The line is logged before the base reads the archive, so its place in the log marks when the
    // map's section is reached.
    void Load(InputArchive& archive) override
    {
        log_->push_back("space map load");
        NullSpaceGame::Load(archive);
    }
    void EnterCurrentTerritory() override { log_->push_back("space map enter territory"); }
    fpVector2 GetPlayerShipPosition() const override { return shipPosition; }
    fpRect GetCameraVisibleRect() const override { return cameraRect; }
    bool HasQuestGiverAtCurrentNode() const override { return questHere; }

    std::string startCutscene;
    fpVector2 shipPosition;
    fpRect cameraRect{0.0f, 0.0f, 0.0f, 0.0f};
    bool questHere = false;

private:
    CallLog* log_;
};

// Logs each flush of filled shapes with the colour of its first corner, in order.
class RecordingPrimitiveBatch : public PrimitiveBatch
{
public:
    explicit RecordingPrimitiveBatch(CallLog& log) : log_(&log) {}
    void Flush() override
    {
        // The colour is read before the base Flush gets the vertices. An empty batch adds no line,
        // so the log holds just the flushes that had something to fill, for instance "fill 255 255
        // 255 255".
        if (!vertices.empty())
            log_->push_back("fill " + Rgba(vertices.front().color));
        PrimitiveBatch::Flush();
    }
    // Static, so a test can build its expected lines with the same formatting and without a batch.
    static std::string Rgba(PackedColor color)
    {
        return std::to_string(color.r()) + " " + std::to_string(color.g()) + " " + std::to_string(color.b()) + " " +
               std::to_string(color.a());
    }

private:
    CallLog* log_;
};

class RecordingWorldAudio : public NullWorldAudio
{
public:
    RecordingWorldAudio(CallLog& log, GameSession& session) : NullWorldAudio(session), log_(&log) {}
    void Update(const FrameTime& timing) override
    {
        log_->push_back("audio update " + Step(timing));
        NullWorldAudio::Update(timing);
    }

private:
    CallLog* log_;
};

class GameFixture : public ::testing::Test
{
public:
    // Runs once for the suite. The bundle content comes up first, then the animation machines and
    // the item registry; TearDownTestSuite undoes the three in reverse order.
    static void SetUpTestSuite()
    {
        BundleContent::SetUpTestSuite();
        BuildAnimationMachines();
        BuildItemRegistry();
    }
    static void TearDownTestSuite()
    {
        ItemRegistry::Clear();
        ResetAnimationMachines();
        BundleContent::TearDownTestSuite();
    }

protected:
    GameFixture()
    {
        settings.LoadDeclarations("Definitions/settings.xml");
        settings.LoadDeclarations("Definitions/settings_game.xml");
        // Saves stay off by default, so running a Game leaves the slot's file alone; SaveNow lifts
        // this for the length of one save.
        settings.SetValue(Game::kDisableSavesSetting, Variant(1));
        DisableAudio(settings);
        // Slot 0 gets the same file name that ReadSavedFile opens, so both sides of a save and
        // load meet at one file.
        profiles.Slots[0].FileName = ProfileSaveFileName(0);
        context.profiles = &profiles;
        context.events = &events;
        context.presentation = MakeNullPresentation();
    }
    // The Game goes first, while the log, events and context it uses are all still alive.
    ~GameFixture() override { game.reset(); }

    // Recording parts for every later Game; the ones made last are kept here.
    void UseRecordingParts()
    {
        // A reference into the context, so the replaced factories stay in force for each Game
        // built afterwards.
        GamePresentationFactories& make = context.presentation;
        make.createVisualizer = [this](GameContext&, World&) { return std::make_unique<RecordingVisualizer>(log); };
        make.createUserInterface = [this](World&, GameContext&) {
            auto ui = std::make_unique<RecordingUserInterface>(log);
            // The plain pointer is taken before ownership leaves with the return. The other
            // factories do the same where a test needs to reach the part.
            userInterface = ui.get();
            return ui;
        };
        make.createCutscenePlayer = [this](GameContext&, const CutsceneDefinition& cutscene) {
            auto player = std::make_unique<RecordingCutscenePlayer>(log, cutscene.Name.c_str());
            cutscenePlayer = player.get();
            return player;
        };
        make.createSpaceGame = [this](GameContext&, GameSession&) {
            auto space = std::make_unique<RecordingSpaceGame>(log);
            spaceGame = space.get();
            return space;
        };
        make.createWorldAudio = [this](GameContext&, World& world) {
            // The audio needs the session, so the World must already have its gameSession when
            // this factory is called.
            auto audio = std::make_unique<RecordingWorldAudio>(log, *world.gameSession);
            worldAudio = audio.get();
            return audio;
        };
    }

    // A fresh campaign at the default difficulty, as the front end makes one.
    static std::shared_ptr<Persistent> NewCampaign()
    {
        auto campaign = std::make_shared<Persistent>();
        campaign->Summary.DifficultyName = Constants::GetDefault().DefaultDifficulty.c_str();
        return campaign;
    }

    // A Game of a fresh campaign with the encounter setting as given.
    Game& Build(const std::string& encounter = std::string())
    {
        settings.SetValue(Game::kSetEncounterSetting, Variant(encounter));
        // Without this reset the new Game would be constructed while the old one still lives,
        // since the assignment destroys the old one last.
        game.reset();
        game = std::make_unique<Game>(NewCampaign(), context);
        // Cleared after construction, so a test sees just what happens from here on. BuildLoaded
        // clears before construction instead, because there the loading itself is under test.
        log.clear();
        return *game;
    }

    // Updates with steps of dt seconds on a running clock.
    void Run(int steps, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < steps; ++i) {
            // The clock moves before the update: the first step of 0.25 s is seen at time 0.25. It
            // carries on over later calls and is not reset by Build.
            clock += dt;
            game->Update(FrameTime{dt, clock, false});
        }
    }

    // The running game saved as the scheduler would, with saves switched on for it; the file's bytes.
    std::vector<std::uint8_t> SaveNow()
    {
        settings.SetValue(Game::kDisableSavesSetting, Variant(0));
        // The world state is gathered first and the file written from it second; swapped, the file
        // would lack the present state.
        game->SaveWorldState();
        game->WriteSaveFile();
        settings.SetValue(Game::kDisableSavesSetting, Variant(1));
        return ReadSavedFile();
    }
    std::vector<std::uint8_t> ReadSavedFile() const
    {
        std::ifstream in(std::filesystem::path(FileHandler::GetPath("", FileHandler::SaveRoot)) /
                             ProfileSaveFileName(0),
                         std::ios::binary);
        // A file that cannot be opened yields no characters, so the result is empty rather than an
        // error. Callers can therefore test for empty to learn whether a save was written.
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // A Game that loads the slot's save; the log keeps what its construction did.
    Game& BuildLoaded()
    {
        // The load switch is on just while the Game is constructed, so a later Build starts
        // afresh. The campaign passed in is new as well, which means that anything known from the
        // previous Game has come through the file.
        settings.SetValue(Game::kLoadSaveGameSetting, Variant(1));
        settings.SetValue(Game::kSetEncounterSetting, Variant(std::string()));
        game.reset();
        log.clear();
        game = std::make_unique<Game>(NewCampaign(), context);
        settings.SetValue(Game::kLoadSaveGameSetting, Variant(0));
        return *game;
    }

    // The regular files under the save folder.
    static std::vector<std::filesystem::path> SavedFiles()
    {
        std::vector<std::filesystem::path> files;
        // recursive_directory_iterator throws on a folder that does not exist, so a suite that has
        // saved nothing gets an empty list here. The order of the entries is unspecified.
        if (std::filesystem::exists(BundleContent::save_)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(BundleContent::save_)) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
        }
        return files;
    }

    SettingsHandler settings;
    GameEvents events;
    ProfileSaves profiles;
    GameContext context;
    CallLog log;
    double clock = 0.0;
    std::unique_ptr<Game> game;
    // The recording parts of the last Game, when used.
    RecordingUserInterface* userInterface = nullptr;
    // Not cleared when the player goes, so after a cutscene has ended ask the Game for its player
    // instead of using this.
    RecordingCutscenePlayer* cutscenePlayer = nullptr;
    RecordingSpaceGame* spaceGame = nullptr;
    RecordingWorldAudio* worldAudio = nullptr;
};

} // namespace qrn::test
