// A whole save of a running game, loaded as the program loads one: by a Game built with
// "Game.LoadSaveGame" on, over the null parts above the battle. The loader turns every damage into
// the broken-profile path, so a finding here is a crash, a sanitizer report, or a save that loaded
// but whose own saving does not load again to the same bytes.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameContext.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Physics/FrameTime.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

constexpr const char* kTriggerMenuSetting = "Menus.TriggerMenu";

// What the Game needs around it, as the in-game state gives it; the save folder's slot 0.
struct RunningGameHost
{
    RunningGameHost()
    {
        settings.LoadDeclarations("Definitions/settings.xml");
        settings.LoadDeclarations("Definitions/settings_game.xml");
        if (!settings.HasSetting(kTriggerMenuSetting))
            settings.Declare(kTriggerMenuSetting, "", Variant(std::string()), SettingPersistence::Temporary,
                             SettingVisibility::Internal);
        settings.SetValue(Game::kSetEncounterSetting, Variant(std::string()));
        profiles.Slots[0].FileName = ProfileSaveFileName(0);
        context.profiles = &profiles;
        context.events = &events;
        context.presentation = MakeNullPresentation();
        leave = events.corruptSave.Connect([this] { broken = true; });
    }

    // Loads the slot's save into a new Game; when it loads, saves it again and returns the file.
    std::vector<std::uint8_t> LoadAndSave(const FuzzEnvironment& environment)
    {
        broken = false;
        // The Game reads the switch once and puts it back.
        settings.SetValue(Game::kLoadSaveGameSetting, Variant(1));
        auto campaign = std::make_shared<Persistent>();
        campaign->Summary.DifficultyName = Constants::GetDefault().DefaultDifficulty.c_str();
        Game game(std::move(campaign), context);
        if (broken)
            return {};
        game.SaveWorldState();
        game.WriteSaveFile();
        return environment.ReadSaveFile(ProfileSaveFileName(0));
    }

    SettingsHandler settings;
    GameEvents events;
    ProfileSaves profiles;
    GameContext context;
    EventConnection leave;
    bool broken = false;
};

} // namespace

// Steps of a running game that writes a save for seeds and tests.
constexpr float kGameStepSeconds = 1.0f / 60.0f;

std::vector<std::uint8_t> WriteRunningGameSave(const std::string& encounter, int steps)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    SettingsHandler settings;
    settings.LoadDeclarations("Definitions/settings.xml");
    settings.LoadDeclarations("Definitions/settings_game.xml");
    settings.SetValue(Game::kSetEncounterSetting, Variant(encounter));
    settings.SetValue(Game::kLoadSaveGameSetting, Variant(0));
    GameEvents events;
    ProfileSaves profiles;
    profiles.Slots[0].FileName = ProfileSaveFileName(0);
    GameContext context;
    context.profiles = &profiles;
    context.events = &events;
    context.presentation = MakeNullPresentation();

    // The battle draws from the process-wide generator (barks, doors) as the program's does; a
    // fixed seed keeps the written save the same from run to run.
    Random random;
    Random* const previousRandom = GetGlobalRandom();
    SetGlobalRandom(&random);
    struct RestoreRandom
    {
        Random* previous;
        ~RestoreRandom() { SetGlobalRandom(previous); }
    } restoreRandom{previousRandom};

    auto campaign = std::make_shared<Persistent>();
    campaign->Summary.DifficultyName = Constants::GetDefault().DefaultDifficulty.c_str();
    Game game(std::move(campaign), context);
    double clock = 0.0;
    for (int i = 0; i < steps; ++i) {
        clock += kGameStepSeconds;
        game.Update(FrameTime{kGameStepSeconds, clock, false});
    }
    game.SaveWorldState();
    game.WriteSaveFile();
    std::vector<std::uint8_t> bytes = environment.ReadSaveFile(ProfileSaveFileName(0));
    for (const std::string& name :
         {ProfileSaveFileName(0), ProfileSaveFileName(0) + ".backup", std::string(kProgressFile)})
        environment.RemoveSaveFile(name);
    environment.ResetAchievements();
    if (bytes.empty())
        throw std::runtime_error("The running game wrote no save");
    return bytes;
}

FuzzOutcome FuzzGame(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return FuzzOutcome::Refused;
    FuzzEnvironment& environment = FuzzEnvironment::Get();
    RegisterSequenceTypes();
    std::vector<std::uint8_t> file(data + 1, data + size);
    if ((data[0] & 1) != 0)
        SealAfterVersion(file);
    const std::string name = ProfileSaveFileName(0);
    environment.WriteSaveFile(name, file.data(), file.size());

    RunningGameHost host;
    const std::vector<std::uint8_t> saved = host.LoadAndSave(environment);
    const bool loaded = !host.broken;
    if (loaded) {
        // Its own save loads, and saves to the same bytes: nothing read was lost on the way.
        const std::vector<std::uint8_t> again = host.LoadAndSave(environment);
        if (host.broken || saved.empty() || again != saved)
            std::abort();
    }
    for (const std::string& leftover : {name, name + ".backup", std::string(kProgressFile)})
        environment.RemoveSaveFile(leftover);
    environment.ResetAchievements();
    return loaded ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
}

} // namespace qrn::fuzz
