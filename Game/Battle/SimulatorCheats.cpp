// The cheat menu's operations on the running battle: its name lists and the changes it makes to
// the active unit and the player's unit.
#include <algorithm>

#include "Game/Battle/BattleMembers.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/NameIdTable.h"
#include "Game/Definitions/Base/NamedValueList.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

// The crew roster record's slots of the worn weapon and hat.
constexpr std::size_t kRosterWeaponSlot = 0;
// Both slots hold ids and not names: the weapon's id comes from the inventory's item table and the
// hat's from its hat table. A record needs at least four values for this slot to exist.
constexpr std::size_t kRosterHatSlot = 3;

// Works for any definition type with a Name and a CanDebugSpawn mark. Names are appended and the
// list is never cleared, so filling the same list twice gives each name twice.
template <class Definition>
void AppendSpawnable(std::vector<std::string>& out)
{
    const DefinitionTable<Definition>& table = TableOf<Definition>();
    for (std::size_t index = 0; index < table.size(); ++index) {
        const Definition& definition = table.At(index);
        if (definition.CanDebugSpawn)
            out.push_back(definition.Name.str());
    }
}

// The roster record of the unit's definition, or null.
NamedValue* RosterRecord(const World& world, const Actor& unit)
{
    // Rows are keyed by the definition's name, so two units of one definition share a record. Null
    // covers both a World without a campaign and a unit that is not in the roster.
    Persistent* campaign = CampaignOf(world);
    return campaign != nullptr ? campaign->Inventory.Rows.Find(unit.GetActorDefinition().Name.c_str()) : nullptr;
}

// The name's id in the table, added when missing (the table would take a name twice).
std::uint32_t IdOf(NameIdTable& table, const std::string& name)
{
    return table.Contains(name) ? table.FindId(name) : table.Add(name);
}

} // namespace

void Simulator::ListSpawnableActors(std::vector<std::string>& out) const
{
    AppendSpawnable<ActorDefinition>(out);
}

void Simulator::ListSpawnableObjects(std::vector<std::string>& out) const
{
    AppendSpawnable<GameObjectDefinition>(out);
}

void Simulator::ListPersonasWithConversations(std::vector<std::string>& out) const
{
    const DefinitionTable<PersonaDefinition>& table = TableOf<PersonaDefinition>();
    for (std::size_t index = 0; index < table.size(); ++index) {
        const PersonaDefinition& persona = table.At(index);
        // A persona may have entries whose conversation is empty; one filled entry is enough to
        // list it, and a persona with none is left out.
        const bool any = std::any_of(persona.Conversations.begin(), persona.Conversations.end(),
                                     [](const auto& entry) { return !entry.second.empty(); });
        if (any)
            out.push_back(persona.Name.str());
    }
}

void Simulator::ListEncountersWithConversations(std::vector<std::string>& out) const
{
    const DefinitionTable<EncounterDefinition>& table = TableOf<EncounterDefinition>();
    for (std::size_t index = 0; index < table.size(); ++index) {
        const EncounterDefinition& encounter = table.At(index);
        if (!encounter.StartConversation.empty() || !encounter.EndConversation.empty())
            out.push_back(encounter.Name.str());
    }
}

void Simulator::SetActiveActorWeapon(const std::string& weapon)
{
    Actor* unit = world_->GetActiveActor();
    if (unit == nullptr)
        return;
    // The unit changes first and the roster record follows. A unit without a record keeps the
    // weapon for the battle, but nothing is written to the campaign.
    GetTacticsController().SetActorWeapon(*unit, weapon);
    if (NamedValue* record = RosterRecord(*world_, *unit))
        record->Values[kRosterWeaponSlot] = IdOf(CampaignOf(*world_)->Inventory.ItemTable, weapon);
}

bool Simulator::SetActiveActorHat(const std::string& hat)
{
    Actor* unit = world_->GetActiveActor();
    if (unit == nullptr)
        return false;
    TacticsController& tactics = GetTacticsController();
    tactics.SetActorHat(*unit, hat);
    // Collected before the roster names it: the roster's hat names are the collected hats.
    const bool unlocked = tactics.UnlockHat(hat);
    if (NamedValue* record = RosterRecord(*world_, *unit))
        record->Values[kRosterHatSlot] = IdOf(CampaignOf(*world_)->Inventory.HatTable, hat);
    // The answer comes from the unlocking alone, so it is the same whether or not the unit has a
    // roster record.
    return unlocked;
}

void Simulator::ReplacePlayerActor(const std::string& name)
{
    // Tested before the player's unit is fetched, since that call spawns one when it is missing
    // and an unknown name must leave the World as it was.
    if (TableOf<ActorDefinition>().Find(name) == nullptr)
        return;
    Actor& old = GetOrSpawnDefaultActor();
    // The new unit appears at the old one's position. When the spawn fails, the old unit keeps its
    // crew place, its turn and its role.
    Actor* unit = GetEntitySimulator().SpawnActorAt(old.GetPosition(), name, false);
    if (unit == nullptr)
        return;
    GetCrewSimulator().AddCrewMember(name, false, true);
    // The turn order stores ids as signed 32-bit numbers, so both are converted before the swap.
    // With the order 4, 7, 9, an old id of 7 and a new id of 12, it becomes 4, 12, 9, and the new
    // unit acts when the old one would have.
    const auto oldId = static_cast<std::int32_t>(old.id.value);
    std::replace(world_->turnOrder.begin(), world_->turnOrder.end(), oldId, static_cast<std::int32_t>(unit->id.value));
    world_->playerActorId = unit->id;
    // Comes last: the turn order and the player id already name the new unit, so neither refers to
    // the destroyed one.
    GetEntitySimulator().DestroyEntityImmediate(old);
}

void Simulator::ToggleActiveActorModifier(const std::string& modifier)
{
    Actor* unit = world_->GetActiveActor();
    if (unit == nullptr)
        return;
    ModifierSimulator& modifiers = GetTacticsController().GetModifiers();
    if (unit->HasModifier(modifier)) {
        modifiers.RemoveModifier(*unit, modifier);
        return;
    }
    modifiers.AddModifier(*unit, modifier);
    // Looked up again after the addition, as the unit may still not have the modifier; then there
    // is nothing to adjust.
    const auto found = unit->modifiers.find(modifier);
    if (found == unit->modifiers.end())
        return;
    // One name can hold several instances, so the rounds are set to zero on each of them.
    for (ModifierInstance& instance : found->second)
        instance.roundsLeft = 0;
}

} // namespace qrn
