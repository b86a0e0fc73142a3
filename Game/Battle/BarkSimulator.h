#pragma once
// The part of the tactics controller that lets units speak short lines ("barks") when something
// happens to them. A unit speaks only when its definition has lines for the event, the player can
// see it, and the event's odds allow; a bark may wait a short delay, during which a more
// important one replaces it.
#include <cstdint>
#include <string>

namespace qrn {

class Actor;
class Simulator;
class TacticsController;
class World;
struct BattleStandIns;

class BarkSimulator
{
public:
    // Units further from a dying unit than this do not mourn it.
    static constexpr float kDeathBarkRangeUnits = 1000.0f;
    // Damage above this share of the unit's full hit points is heavy.
    static constexpr float kHeavyDamageShare = 0.4f;

    BarkSimulator(World& world, Simulator& simulator, TacticsController& tactics, BattleStandIns& standIns);

    // Counts the pending barks down and speaks those whose delay ran out.
    void Update(float dt);
    // The entry of every event.
    void RequestBark(Actor& unit, const std::string& event);
    // Speaks a line of the unit's pending event.
    void PlayBark(Actor& unit);

    // "death", else "damaged_none", "damaged_heavy" or "damaged_light"; a death also makes the crew
    // nearby mourn the unit.
    void BarkDamaged(std::int32_t damage, Actor& unit);
    void BarkLoseHat(Actor& unit);
    void BarkDodged(Actor& unit);
    void BarkCharging(Actor& unit);
    void BarkRecruited(Actor& unit, bool accepted);
    // Every crew unit aboard, unless the encounter turns the start bark off.
    void BarkMissionStart();
    void BarkEvac();
    void BarkActionSelected(Actor& unit);
    // "move_to_cover" when the unit's path ends in cover, else after its current action.
    void BarkActionPerformed(Actor& unit);
    void BarkOrder(Actor& unit);
    void BarkModifier(Actor& unit, const std::string& modifier);

private:
    World* world_;
    Simulator* simulator_;
    TacticsController* tactics_;
    BattleStandIns* standIns_;
};

} // namespace qrn
