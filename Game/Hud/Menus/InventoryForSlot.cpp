/*
 * Builds the inventory menu for one loadout slot of a crew member, or for browsing without a slot.
 * The mode gives the starting flags; the slot then picks the table to list, the grid, the selected
 * entry and the errors on entries it cannot take. A second pass marks what is current or carried.
 * Both passes collect their results in info, keyed by entry id, which is moved into the menu at
 * the end, so they have to be finished before it is made.
 */
#include "Game/Hud/Menus/InventoryForSlot.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/InventoryMenu.h"
#include "Game/Hud/Menus/LoadoutRow.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"

namespace qrn {

namespace {

constexpr float kCellWidth = 240.0f;
constexpr float kCellHeight = 150.0f;
constexpr float kCrewCellSide = 180.0f;
// A crew of this many or more gets a fourth column when the crew grid is three wide.
constexpr size_t kWideCrew = 10;

// The flags are bits that the slot cases later add to or clear. A mode not listed here starts with
// none.
int32_t FlagsOf(InventoryMode mode)
{
    switch (mode) {
    case InventoryMode::BrowseSelling:
        return InventoryMenu::kSelling;
    case InventoryMode::Choose:
        return InventoryMenu::kSelling | InventoryMenu::kChoosing;
    case InventoryMode::Overloaded:
        return InventoryMenu::kLimited | InventoryMenu::kSelling;
    default:
        return 0;
    }
}

bool HasClass(const ActorDefinition& composed, const mapped_const_string_ref& weaponClass)
{
    return std::find(composed.WeaponClasses.begin(), composed.WeaponClasses.end(), weaponClass) !=
           composed.WeaponClasses.end();
}

} // namespace

std::shared_ptr<InventoryMenu> OpenInventoryForSlot(GameSession* session, int32_t slot, InventoryMode mode,
                                                    std::shared_ptr<InfoScreen> infoScreen, MenuComponents* components,
                                                    uint32_t crewId)
{
    // Without a session or a campaign there is no inventory to list, and the caller gets null
    // instead of a menu.
    if (session == nullptr || session->persistent == nullptr)
        return nullptr;
    CrewInventory& roster = session->persistent->Inventory;
    const MenuDefinition& menus = MenuDefinition::FindDefault();

    // The member the slot belongs to, with what they carry.
    const std::string crewName = crewId != 0 ? roster.CrewTable.GetName(crewId) : std::string();
    // Crew id 0 gives an empty name, and then entry and composed both stay null: the item slots
    // below select nothing and mark nothing as unfit.
    const CrewLoadout* entry = crewName.empty() ? nullptr : roster.Rows.Find(crewName);
    const std::shared_ptr<ActorDefinition> composed =
        crewName.empty() ? nullptr : ComposeCrewMember(roster, session->persistent->Summary.DifficultyName, crewName);

    int32_t flags = FlagsOf(mode);
    int32_t buttonKind = 0;
    int32_t layoutMode = 0;
    int32_t columns = menus.DefaultInventoryGridWidth;
    float cellWidth = kCellWidth;
    float cellHeight = kCellHeight;
    int64_t selected = 0;
    std::string comparison;
    std::unordered_map<int64_t, ItemEntryInfo> info(11);
    NameIdTable* table = &roster.ItemTable;

    switch (slot) {
    case kLoadoutSlotCrew:
        // Crew members and hats are neither sold nor sorted, so these bits are cleared even when
        // the mode has set selling.
        flags &= ~(InventoryMenu::kSelling | InventoryMenu::kSortable);
        table = &roster.CrewTable;
        selected = crewId;
        buttonKind = 2;
        columns = menus.CrewInventoryGridWidth;
        // Nine entries fill three rows of three; a tenth would start a fourth row, while four
        // columns still hold it in three. Any other configured width is kept as it is.
        if (columns == 3 && roster.CrewTable.Entries.size() >= kWideCrew)
            columns = 4;
        cellWidth = cellHeight = kCrewCellSide;
        layoutMode = menus.TopCenterAdjustCrewMenu ? 2 : 1;
        break;
    case kLoadoutSlotWeapon:
        flags |= InventoryMenu::kSortable;
        if (entry != nullptr) {
            selected = entry->Values[kLoadoutWeapon];
            comparison = roster.ItemTable.GetName(entry->Values[kLoadoutWeapon]);
            const std::string defaultWeapon = composed != nullptr ? composed->Weapon.c_str() : std::string();
            // When the weapon id in the slot has no name, new weapons are compared with the
            // composed member's own weapon instead.
            if (comparison.empty())
                comparison = defaultWeapon;
            // The entry with id 0 stands in for that own weapon: it carries its name as the
            // substitute and cannot be sold.
            ItemEntryInfo& substitute = info[0];
            substitute.sellable = false;
            substitute.substitute = defaultWeapon;
            substitute.buttonKind = 1;
            for (const NameIdTable::Entry& item : roster.ItemTable.Entries) {
                // Indexing info creates a record on first use, so only entries with something to
                // report get one. The continue keeps this error from being replaced by the class
                // check.
                if (!ItemIdIsWeapon(roster, item.Id)) {
                    info[item.Id].error = "info_error_not_a_weapon";
                    continue;
                }
                // A weapon that names no class suits everyone. The class error needs a composed
                // member, a known weapon and a class missing from the member's list.
                const WeaponDefinition* weapon = WeaponDefinition::Find(item.Name);
                if (composed != nullptr && weapon != nullptr && !weapon->WeaponClass.empty() &&
                    !HasClass(*composed, weapon->WeaponClass))
                    info[item.Id].error = "info_error_wrong_weapon_class";
            }
        }
        break;
    case kLoadoutSlotUtility1:
    case kLoadoutSlotUtility2:
        flags |= InventoryMenu::kSortable;
        if (entry != nullptr) {
            // Both utility slots take the same items and differ only in which of the member's
            // values is the selected one.
            selected = entry->Values[slot == kLoadoutSlotUtility1 ? kLoadoutUtility1 : kLoadoutUtility2];
            for (const NameIdTable::Entry& item : roster.ItemTable.Entries)
                if (!ItemIdIsUtility(roster, item.Id))
                    info[item.Id].error = "info_error_not_a_utility";
        }
        break;
    case kLoadoutSlotHat:
        flags &= ~(InventoryMenu::kSelling | InventoryMenu::kSortable);
        table = &roster.HatTable;
        if (entry != nullptr)
            selected = entry->Values[kLoadoutHat];
        break;
    default:
        // Any other slot value lists the whole item table, with nothing selected and no entry
        // marked as unfit.
        flags |= InventoryMenu::kSortable;
        break;
    }

    // Current in the slot, or carried by another member of the party (never for hats).
    for (const NameIdTable::Entry& listed : table->Entries) {
        const int64_t id = listed.Id;
        // Checked first, so that the current entry is not also marked as carried by the member who
        // has it. With nothing in the slot, selected is 0 and an entry with id 0 counts as
        // current.
        if (id == selected) {
            info[id].state = 1;
            continue;
        }
        // Id 0 is left out because a 0 among a member's loadout values would otherwise mark it as
        // carried.
        if (id == 0 || slot == kLoadoutSlotHat)
            continue;
        bool carried = false;
        if (slot == kLoadoutSlotCrew) {
            // In the crew list this state means that the member is already in the party.
            carried = std::find(roster.Party.begin(), roster.Party.end(), listed.Id) != roster.Party.end();
        } else {
            // The search covers all loadout values of each party member, including the one the
            // menu is opened for: when choosing for the first utility slot, the item in that
            // member's second slot is marked too.
            for (uint32_t member : roster.Party) {
                const CrewLoadout* other = FindCrewLoadout(roster, member);
                if (other != nullptr &&
                    (other->NameId == listed.Id || std::find(std::begin(other->Values), std::end(other->Values),
                                                             listed.Id) != std::end(other->Values)))
                    carried = true;
            }
        }
        if (carried)
            info[id].state = 2;
    }

    // The table is passed as a pointer into the session's inventory, not as a copy, while info is
    // given away and must not be read after this.
    auto menu =
        std::make_shared<InventoryMenu>(components, session, std::move(info), table, selected, comparison, flags,
                                        buttonKind, layoutMode, columns, std::move(infoScreen), cellWidth, cellHeight);
    // Only these two lists replace the header text; the others keep the one the menu came with.
    // The cast gives null when the child is missing or is no label.
    if (slot == kLoadoutSlotCrew || slot == kLoadoutSlotHat)
        if (auto* header = dynamic_cast<Label*>(menu->FindChild("label_header")))
            header->SetTextKey(slot == kLoadoutSlotCrew ? "menu_items_character" : "menu_items_hats");
    return menu;
}

} // namespace qrn
