// Seeds of the running game's save: written by a Game over the null parts, as the program writes
// them, for a new campaign and for a headless battle on the sample encounter.
#include <string>

#include "Game/Battle/SequenceTypes.h"
#include "fuzz/Seeds/Seeds.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

constexpr const char* kSampleEncounter = "cowbot_outpost";
// Steps of 1/60 s until the sample encounter's ship has docked and the battle is on.
constexpr int kStepsUntilDocked = 420;

} // namespace

void WriteGameSeeds(const SeedWriter& seeds)
{
    RegisterSequenceTypes();
    seeds.Write("game", "new-campaign", Prefixed(0, WriteRunningGameSave(std::string(), 0)), true);
    seeds.Write("game", "battle-docked", Prefixed(0, WriteRunningGameSave(kSampleEncounter, kStepsUntilDocked)), true);
    seeds.Write("game", "battle-docked-sealed", Prefixed(1, WriteRunningGameSave(kSampleEncounter, kStepsUntilDocked)),
                true);
}

} // namespace qrn::fuzz
