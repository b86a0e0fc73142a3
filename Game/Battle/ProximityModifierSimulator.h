#pragma once
// Shield generators: every frame the active generators give each alerted non-player unit within
// their reach the modifier its definition names under "Shield", and take it away once the unit is
// out of reach. The pairs (generator, unit) of the frame go to the World's `shieldPairs`, where the
// battle presentation reads them.
#include <cstdint>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class GameObject;
class Simulator;
class World;

class ProximityModifierSimulator
{
public:
    // A generator id and a unit id.
    using Pair = std::pair<std::int32_t, std::int32_t>;
    // How much further out (world units) a unit shielded in the last frame keeps its shield.
    static constexpr float kKeepShieldMarginUnits = 50.0f;

    // Follows the registration and removal of generators for as long as it lives.
    ProximityModifierSimulator(Simulator& simulator, World& world);
    ProximityModifierSimulator(const ProximityModifierSimulator&) = delete;
    ProximityModifierSimulator& operator=(const ProximityModifierSimulator&) = delete;

    void Update();
    // Whether an active generator reaches the unit; the pair of every generator in reach is
    // appended to `pairs`. A generator of "Range" 0 reaches only the unit it is attached to.
    bool IsInRange(const Actor& unit, std::vector<Pair>& pairs) const;

    const std::vector<GameObject*>& GetGenerators() const { return generators_; }
    const std::vector<GameObject*>& GetActiveGenerators() const { return activeGenerators_; }

private:
    void OnEntityRegistered(Entity& entity);
    void OnEntityRemoved(Entity& entity);

    Simulator* simulator_; // not owned
    World* world_;         // not owned
    std::vector<EventConnection> connections_;
    std::vector<Pair> previousPairs_;
    std::vector<GameObject*> generators_;
    std::vector<GameObject*> activeGenerators_;
    // A generator was removed, or fewer generators run than in the last update.
    bool dirty_ = true;
};

} // namespace qrn
