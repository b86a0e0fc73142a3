// Seeds of the running game's save: written by a Game over the null parts, as the program writes
// them, for a new campaign and for a headless battle on the sample encounter.
#include <memory>
#include <stdexcept>
#include <string>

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
#include "fuzz/Seeds/Seeds.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

constexpr const char* kSampleEncounter = "cowbot_outpost";
// Steps of 1/60 s until the sample encounter's ship has docked and the battle is on.
constexpr int kStepsUntilDocked = 420;
constexpr float kStepSeconds = 1.0f / 60.0f;

// The save file a new Game of a fresh campaign leaves, after the steps with the encounter set.
Bytes SavedGame(const std::string& encounter, int steps)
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

    auto campaign = std::make_shared<Persistent>();
    campaign->Summary.DifficultyName = Constants::GetDefault().DefaultDifficulty.c_str();
    Game game(std::move(campaign), context);
    double clock = 0.0;
    for (int i = 0; i < steps; ++i) {
        clock += kStepSeconds;
        game.Update(FrameTime{kStepSeconds, clock, false});
    }
    game.SaveWorldState();
    game.WriteSaveFile();
    Bytes bytes = environment.ReadSaveFile(ProfileSaveFileName(0));
    for (const std::string& name :
         {ProfileSaveFileName(0), ProfileSaveFileName(0) + ".backup", std::string(kProgressFile)})
        environment.RemoveSaveFile(name);
    environment.ResetAchievements();
    if (bytes.empty())
        throw std::runtime_error("The running game wrote no save");
    return bytes;
}

} // namespace

void WriteGameSeeds(const SeedWriter& seeds)
{
    RegisterSequenceTypes();
    seeds.Write("game", "new-campaign", Prefixed(0, SavedGame(std::string(), 0)), true);
    seeds.Write("game", "battle-docked", Prefixed(0, SavedGame(kSampleEncounter, kStepsUntilDocked)), true);
    seeds.Write("game", "battle-docked-sealed", Prefixed(1, SavedGame(kSampleEncounter, kStepsUntilDocked)), true);
}

} // namespace qrn::fuzz
