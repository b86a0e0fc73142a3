#pragma once
// Experience points of the crew: adding and setting them, the achievement counter of a new
// level, and the perk list that follows the points.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/DebugCommandKey.h"

namespace qrn {

class Actor;
class Simulator;
class World;
struct ExperienceState;

// The category the game's rules and menus use.
inline constexpr const char* kUpgradesCategory = "upgrades";

// One-shot requests of the debug menu; Update clears them.
struct ExperienceDebugRequests
{
    bool addLevel = false;
    bool reset = false;
};

class ExperienceSimulator
{
public:
    ExperienceSimulator(Simulator& simulator, World& world);
    ExperienceSimulator(const ExperienceSimulator&) = delete;
    ExperienceSimulator& operator=(const ExperienceSimulator&) = delete;

    // Adds points, capped at the category's maximum, and rebuilds the unit's perks; the levels
    // gained (CheckLevelUp). 0 and no change for a unit without a crew record or a category its
    // persona lacks.
    std::int32_t AddExperience(Actor& unit, const std::string& category, std::int32_t amount);
    // Sets the points (capped) and rebuilds the perks; no achievement counter moves.
    void SetExperience(Actor& unit, const std::string& category, std::int32_t points);
    // Moves the achievement counter of the highest new level since `oldPoints`; the levels gained.
    static std::int32_t CheckLevelUp(const std::string& category, const ExperienceState& record,
                                     std::int32_t oldPoints);

    // Serves the debug requests for the crew on board.
    void Update();

    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }
    ExperienceDebugRequests debug;

private:
    ExperienceState* FindRecord(const Actor& unit) const;
    void RebuildPerks(Actor& unit);

    Simulator* simulator_;
    World* world_;
    std::vector<DebugCommandKey> debugCommands_;
};

} // namespace qrn
