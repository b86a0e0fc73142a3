/*
 * Sets up a campaign from an outset and carries progress into a new game plus, editing the
 * Persistent in place. A full outset clears the inventory and then runs the add and set steps; an
 * additive one runs only the add steps on top of what is there. Crew, items and hats sit in name
 * tables, and crew loadouts refer to items and hats by id, with 0 for an empty slot, so an entry
 * must be in its table before a loadout can point to it. Items, hats, weapons and utilities that
 * an outset lists but no definition knows are skipped silently.
 */
#include "Game/Persistence/CampaignRules.h"

#include <algorithm>

#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GiftDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/OutsetDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"

namespace qrn {

namespace {

// Crew loadout slots after the crew id.
enum LoadoutSlot
{
    // Indices into CrewLoadout::Values. The first three hold ids from ItemTable and the last one
    // an id from HatTable, so the same number means different things in different slots.
    kWeaponSlot = 0,
    kUtility1Slot = 1,
    kUtility2Slot = 2,
    kHatSlot = 3,
};

// Takes 64 bits so that callers can pass a sum that would overflow 32; a negative amount becomes
// 0.
int32_t ClampMoney(int64_t money)
{
    return static_cast<int32_t>(std::clamp<int64_t>(money, 0, CampaignRules::kMaxMoney));
}

void EmptyTable(NameIdTable& table)
{
    table.Entries.clear();
    table.Names.clear();
    table.Ids.clear();
    table.Slots = 0;
}

uint32_t FindOrAddId(NameIdTable& table, const std::string& name)
{
    // FindId gives 0 for a name that is not in the table, which is why 0 can also stand for an
    // empty loadout slot.
    const uint32_t id = table.FindId(name);
    return id != 0 ? id : table.Add(name);
}

// Points of the threshold at that index of the category's experience table; 0 outside it.
int32_t LevelPoints(mapped_const_string_ref type, int32_t index)
{
    const ExperienceDefinition* experience = TableOf<ExperienceDefinition>().Find(type.c_str());
    if (experience == nullptr || index < 0 || index >= static_cast<int32_t>(experience->Amounts.size()))
        return 0;
    return experience->Amounts[static_cast<size_t>(index)];
}

// The table position of a territory, or -1 when there is no such territory (or no table yet).
std::ptrdiff_t FindTerritoryIndex(const std::string& name)
{
    const CatalogueEntry& entry = FindCatalogueEntry("TerritoryDefinition");
    return entry.table != nullptr ? entry.table().FindIndex(name) : -1;
}

bool IsKnownItem(const std::string& name)
{
    return ItemRegistry::Find(name) != nullptr || UtilityDefinition::Find(name) != nullptr ||
           TreasureDefinition::Find(name) != nullptr;
}

// Version code parts below the major number, so 3.1.0.0 counts as older than 2.5.2.1.
int32_t MinorPatchBuild(int32_t code)
{
    return code % 10000000;
}

} // namespace

void CampaignRules::ClearCampaign(Persistent& campaign)
{
    CrewInventory& inventory = campaign.Inventory;
    // The loadouts hold ids from the tables emptied below, so rows and tables have to go together.
    // Quests, encounters and money are left to the later steps of ApplyOutset.
    inventory.Rows.Entries.clear();
    EmptyTable(inventory.CrewTable);
    EmptyTable(inventory.HatTable);
    EmptyTable(inventory.ItemTable);
    // Both list crew ids that no longer exist.
    inventory.Party.clear();
    inventory.CrewOrder.clear();
    for (auto& [name, record] : campaign.Crew)
        record.Experience.clear();
}

void CampaignRules::ApplyOutset(Persistent& campaign, const OutsetDefinition& outset)
{
    // Has to come first, since the add steps below only append and the clearing also sets the item
    // table's slots to 0.
    ClearCampaign(campaign);
    campaign.Stash.Money = ClampMoney(outset.Money);
    // An outset without a size leaves the slots at the 0 set by ClearCampaign.
    if (outset.InventorySize > 0)
        campaign.Inventory.ItemTable.Slots = outset.InventorySize;
    AddCrew(campaign, outset);
    AddItems(campaign, outset);
    AddHats(campaign, outset);
    SetQuests(campaign, outset);
    SetEncounters(campaign, outset);
    SetTerritory(campaign, outset);
}

void CampaignRules::ApplyAdditiveOutset(Persistent& campaign, const OutsetDefinition& outset)
{
    // Adds to the present money, where ApplyOutset replaces it. Quests, encounters, territory and
    // inventory size stay as they are.
    campaign.Stash.Money = ClampMoney(int64_t{campaign.Stash.Money} + outset.Money);
    AddCrew(campaign, outset);
    AddItems(campaign, outset);
    AddHats(campaign, outset);
}

bool CampaignRules::PlaceAtOutsetNode(Persistent& campaign, const OutsetDefinition& outset, const SpaceMapState& map)
{
    // On every false return CurrentNode is left unchanged, so the caller can still choose a node
    // itself.
    if (outset.SpaceMapPosition.empty())
        return false;
    const SpaceMapNode* node = map.FindNodeByName(outset.SpaceMapPosition.c_str());
    if (node == nullptr)
        return false;
    campaign.CurrentNode = node->id;
    return true;
}

void CampaignRules::AddCrew(Persistent& campaign, const OutsetDefinition& outset)
{
    // Without any crew records nobody is added, not even to the crew table.
    if (campaign.Crew.empty())
        return;
    CrewInventory& inventory = campaign.Inventory;
    for (const OutsetCrewMember& member : outset.Crew) {
        const std::string name = member.Name.c_str();
        if (const auto record = campaign.Crew.find(name); record != campaign.Crew.end()) {
            for (const auto& [type, index] : member.Levels) {
                // The outset gives a level as an index into the experience table, while the record
                // stores points. With amounts 0, 100 and 250, index 2 stores 250, and an index
                // outside the table stores 0.
                const int32_t points = LevelPoints(type, index);
                const PersonaDefinition* persona = record->second.Persona;
                // Only categories that the persona has are written. The points replace the earlier
                // experience, also in an additive outset.
                if (persona != nullptr && persona->FindLevelCategory(type.c_str()) != nullptr)
                    record->second.Experience[type.c_str()] = points;
            }
        }
        FindOrAddId(inventory.CrewTable, name);
        CrewLoadout& loadout = inventory.Rows.FindOrAdd(name);
        // Items are added anew each time, not looked up, so two crew members with the same weapon
        // each get their own entry. If the slot was already filled, the earlier item stays in the
        // table and only the loadout moves on.
        if (!member.Weapon.empty() && WeaponDefinition::Find(member.Weapon.c_str()) != nullptr)
            loadout.Values[kWeaponSlot] = inventory.ItemTable.Add(member.Weapon.c_str());
        if (!member.Utility1.empty() && UtilityDefinition::Find(member.Utility1.c_str()) != nullptr)
            loadout.Values[kUtility1Slot] = inventory.ItemTable.Add(member.Utility1.c_str());
        if (!member.Utility2.empty() && UtilityDefinition::Find(member.Utility2.c_str()) != nullptr)
            loadout.Values[kUtility2Slot] = inventory.ItemTable.Add(member.Utility2.c_str());
        // The hat comes from the actor's definition, not from the outset, and its entry is shared:
        // a second wearer gets the same id.
        const ActorDefinition* actor = ActorDefinition::Find(name);
        if (actor != nullptr && !actor->Hat.empty())
            loadout.Values[kHatSlot] = FindOrAddId(inventory.HatTable, actor->Hat.c_str());
    }
}

void CampaignRules::AddItems(Persistent& campaign, const OutsetDefinition& outset)
{
    // A name listed twice gives two entries, unlike hats, which are held once each.
    for (const mapped_const_string_ref& item : outset.Items)
        if (IsKnownItem(item.c_str()))
            campaign.Inventory.ItemTable.Add(item.c_str());
}

void CampaignRules::AddHats(Persistent& campaign, const OutsetDefinition& outset)
{
    NameIdTable& hats = campaign.Inventory.HatTable;
    for (const mapped_const_string_ref& hat : outset.Hats)
        if (HatDefinition::Find(hat.c_str()) != nullptr && !hats.Contains(hat.c_str()))
            hats.Add(hat.c_str());
}

void CampaignRules::SetQuests(Persistent& campaign, const OutsetDefinition& outset)
{
    const DefinitionTable<QuestDefinition>& quests = TableOf<QuestDefinition>();
    for (size_t i = 0; i < quests.size(); ++i) {
        const mapped_const_string_ref name = quests.At(i).Name;
        // Quests that have no state in this campaign are skipped; none is created here.
        const QuestStatePtr state = QuestLog::Find(campaign.Quests, name);
        if (!state)
            continue;
        // Works in both directions: a quest that the outset doesn't list goes back to not
        // completed and is shown as new.
        const bool completed = std::find(outset.CompletedQuests.begin(), outset.CompletedQuests.end(), name) !=
                               outset.CompletedQuests.end();
        state->Completed = completed;
        state->PresentationState = completed ? QuestPresentation::Presented : QuestPresentation::New;
    }
}

void CampaignRules::SetEncounters(Persistent& campaign, const OutsetDefinition& outset)
{
    int32_t& total = campaign.Summary.ReputationEarned;
    // Every record is reset before the outset's list is applied, so encounters it leaves out end
    // up uncompleted with no reputation.
    for (auto& [name, record] : campaign.Encounters) {
        total -= record.ReputationEarned;
        record.Completed = false;
        record.ReputationEarned = 0;
    }
    total = 0;
    campaign.ReputationCompanion = 0;
    for (const OutsetEncounter& entry : outset.CompletedEncounters) {
        const std::shared_ptr<const EncounterDefinition> encounter = EncounterDefinition::GetShared(entry.Name.c_str());
        if (!encounter)
            continue;
        EncounterProgress& record = campaign.Encounters[entry.Name.c_str()];
        record.Completed = true;
        // Adds only the difference, so an encounter listed twice counts once. With 3 and then 2,
        // the total goes to 3 and then to 2, the same as the record.
        total += entry.Reputation - record.ReputationEarned;
        record.ReputationEarned = entry.Reputation;
        // The rewards such a record has already taken: the last ones its count reaches.
        const int32_t count = record.ReputationAvailable;
        const auto rewards = static_cast<int32_t>(encounter->MasterLoot.size());
        for (int32_t index = count - rewards; index < entry.Reputation && index < count; ++index)
            record.ShopIndicesBought.insert(index);
    }
}

void CampaignRules::SetTerritory(Persistent& campaign, const OutsetDefinition& outset)
{
    const std::string territory = outset.Territory.c_str();
    // For the territory the campaign is already in, HighestTerritoryIndex isn't touched either.
    if (territory.empty() || territory == campaign.CurrentTerritory)
        return;
    const std::ptrdiff_t index = FindTerritoryIndex(territory);
    // An unknown territory changes nothing, so the name and the index always change together.
    if (index < 0)
        return;
    campaign.CurrentTerritory = territory;
    campaign.Summary.HighestTerritoryIndex = static_cast<int32_t>(index);
}

void CampaignRules::CarryOverToNewGamePlus(const Persistent& previous, Persistent& fresh)
{
    const CrewInventory& before = previous.Inventory;
    CrewInventory& after = fresh.Inventory;
    for (const NameIdTable::Entry& crew : before.CrewTable.Entries) {
        // Ids belong to one campaign's tables, so everything is carried over by name and gets a
        // new id in the fresh tables. Weapons and utilities in the loadouts are not copied.
        FindOrAddId(after.CrewTable, crew.Name);
        CrewLoadout& loadout = after.Rows.FindOrAdd(crew.Name);
        const CrewLoadout* old = before.Rows.Find(crew.Name);
        if (old != nullptr && old->Values[kHatSlot] != 0) {
            // Turns the old id into a name through the old table first; used directly, it could
            // point at a different hat in the new one.
            const std::string& hat = before.HatTable.GetName(old->Values[kHatSlot]);
            if (!hat.empty())
                loadout.Values[kHatSlot] = FindOrAddId(after.HatTable, hat);
        }
    }
    // Brings along the hats nobody wears. Those worn were added above and are found again instead
    // of being doubled.
    for (const NameIdTable::Entry& hat : before.HatTable.Entries)
        FindOrAddId(after.HatTable, hat.Name);
    fresh.Summary.DifficultyName = previous.Summary.DifficultyName;
    if (TreasureDefinition::Find(kCompletionCertificate) != nullptr) {
        const int32_t held = before.ItemTable.CountName(kCompletionCertificate);
        // The loop includes held itself, so the new campaign gets one more than the old one had:
        // none becomes 1, and 2 become 3.
        for (int32_t i = 0; i <= held; ++i)
            after.ItemTable.Add(kCompletionCertificate);
    }
    fresh.ShownTutorialPopups = previous.ShownTutorialPopups;
    fresh.TutorialsOff = previous.TutorialsOff;
    fresh.Summary.NewGamePlus = previous.Summary.NewGamePlus;
    fresh.Summary.PlayTime = previous.Summary.PlayTime;
    fresh.AreaName = mapped_const_string_ref::Intern(kPostNewGamePlusArea);
}

bool CampaignRules::StampVersion(Persistent& campaign)
{
    // Compares only the part below the major number. For instance, 12000005 and 2000005 both count
    // as 2000005 and are equal. False means that the stamp was already current and nothing was
    // written.
    if (MinorPatchBuild(campaign.Summary.ProgramVersion) >= MinorPatchBuild(kProgramVersionCode))
        return false;
    campaign.Summary.ProgramVersion = kProgramVersionCode;
    return true;
}

int32_t CampaignRules::ComputeInventorySize(const Persistent& campaign)
{
    // Worked out from the start size on every call and not stored, so calling it again can't add
    // the same slots twice. With a start size of 20 and bought loot worth 4 and 2 slots, the
    // result is 26.
    int32_t size = Constants::GetDefault().InventoryStartSize;
    const DefinitionTable<EncounterDefinition>& encounters = TableOf<EncounterDefinition>();
    for (size_t i = 0; i < encounters.size(); ++i) {
        const EncounterDefinition& encounter = encounters.At(i);
        const auto record = campaign.Encounters.find(encounter.Name.c_str());
        if (record == campaign.Encounters.end())
            continue;
        for (const int32_t index : record->second.ShopIndicesBought) {
            // Bought indices point into MasterLoot, and a stored one may lie outside it, so it is
            // tested before the access.
            if (index < 0 || index >= static_cast<int32_t>(encounter.MasterLoot.size()))
                continue;
            const LootDefinition* loot = LootDefinition::Find(encounter.MasterLoot[static_cast<size_t>(index)].c_str());
            if (loot != nullptr && loot->InventorySlots > 0)
                size += loot->InventorySlots;
        }
    }
    return size;
}

bool CampaignRules::IsGiftEnabled(const GiftDefinition& gift, const SettingsHandler* settings)
{
    const std::string setting = gift.RequiredSetting.c_str();
    if (setting.empty())
        return true;
    // A gift that needs a setting stays off when there are no settings, when the setting is absent
    // and when it is false.
    return settings != nullptr && settings->HasSetting(setting) && settings->GetBool(setting);
}

} // namespace qrn
