#include "Game/Battle/Members/CrewSimulator.h"

#include <algorithm>

#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

void CrewSimulator::AddCrewMember(const std::string& name, bool, bool)
{
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->GetActorDefinition().Name != name.c_str())
            continue;
        unit->faction = mapped_const_string_ref::Intern(world_->playerFactionName.c_str());
        unit->alerted = true;
        const std::int32_t crewId = static_cast<std::int32_t>(unit->id.value);
        if (std::find(world_->crewIds.begin(), world_->crewIds.end(), crewId) == world_->crewIds.end())
            world_->crewIds.push_back(crewId);
        return;
    }
}

void CrewSimulator::Recruit(const std::string& name)
{
    AddCrewMember(name, false, false);
}

bool CrewSimulator::HasLiveCrew() const
{
    return std::any_of(world_->crewIds.begin(), world_->crewIds.end(), [this](std::int32_t id) {
        const Actor* unit = world_->registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id)));
        return unit != nullptr && unit->destroyState == 0;
    });
}

} // namespace qrn
