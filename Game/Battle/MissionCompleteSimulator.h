#pragma once
// Closes a mission the player left successfully: the banner, then the rewards, the reputation
// score, the summary and the experience share, and finally the encounter recorded as completed.
#include <cstdint>
#include <memory>

namespace qrn {

class BattleMenus;
class EncounterDefinition;
class Simulator;
class World;

class MissionCompleteSimulator
{
public:
    using Encounter = std::shared_ptr<const EncounterDefinition>;

    MissionCompleteSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    MissionCompleteSimulator(const MissionCompleteSimulator&) = delete;
    MissionCompleteSimulator& operator=(const MissionCompleteSimulator&) = delete;

    // From leaving the encounter: a mission left without destroying its ship shows the banner;
    // another encounter is finished at once; a destroyed ship only releases the encounter.
    void ShowBanner(bool destroyShip);
    // While the World's mission-complete flag is set: the rewards once the banner has gone.
    void Update();
    // The loot menu's answer: reputation score and the summary.
    void OnLootCollected(const Encounter& encounter, std::int32_t collected);
    // The summary's answer: the experience screen and the crew's share.
    void GrantExperience(const Encounter& encounter);
    // The experience screen's answer: the encounter is completed, the mission state cleared.
    void FinishEncounter(const Encounter& encounter);

private:
    BattleMenus& Menus() const;

    Simulator* simulator_;
    World* world_;
};

} // namespace qrn
