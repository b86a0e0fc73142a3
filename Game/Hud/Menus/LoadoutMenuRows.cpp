// What the loadout menu shows: the rows' buttons, the information area for the selection, the
// prompts' states and the warning of the confirmation.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/CharacterBuild.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Hud/Menus/InfoScreen.h"
#include "Game/Hud/Menus/InventoryMenu.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Hud/Menus/LoadoutMenu.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

// These names go to a slot button in place of an item name when the slot has nothing in it, so an
// empty weapon, utility or hat place still shows what belongs there.
constexpr const char* kWeaponIcon = "Icons/Symbols/icon_weapon";
constexpr const char* kUtilityIcon = "Icons/Symbols/icon_utility";
constexpr const char* kHatIcon = "Icons/Symbols/icon_hat";

// The crew member's definition with what they carry; null when the name is no actor.
std::shared_ptr<ActorDefinition> Compose(const CrewInventory& roster, const GameSession* session,
                                         const std::string& name)
{
    // The request holds pointers into the roster, so the roster must stay as it is until the call
    // below returns.
    CharacterBuildRequest request;
    request.CharacterName = name;
    request.Roster.Records = &roster.Rows;
    request.Roster.UtilityNames = &roster.ItemTable;
    // Without a session or campaign the request keeps its default difficulty name.
    if (session != nullptr && session->persistent != nullptr)
        request.DifficultyName = session->persistent->Summary.DifficultyName;
    request.ForPlayer = true;
    StatSourceList sources;
    return ComposeCharacterDefinition(request, sources);
}

bool HasClass(const ActorDefinition& composed, const mapped_const_string_ref& weaponClass)
{
    return std::find(composed.WeaponClasses.begin(), composed.WeaponClasses.end(), weaponClass) !=
           composed.WeaponClasses.end();
}

// Some item the player has not seen yet is a weapon the crew member can use.
bool NewFittingWeapon(const CrewInventory& roster, const ActorDefinition& composed)
{
    // ItemTable.Ids holds the ids of unseen items of each kind, so an id is first tested for being
    // a weapon and only then looked up. A weapon name without a definition counts as no match.
    return std::any_of(roster.ItemTable.Ids.begin(), roster.ItemTable.Ids.end(), [&](uint32_t id) {
        const WeaponDefinition* weapon =
            ItemIdIsWeapon(roster, id) ? WeaponDefinition::Find(roster.ItemTable.GetName(id)) : nullptr;
        return weapon != nullptr && HasClass(composed, weapon->WeaponClass);
    });
}

// Unlike weapons, utilities are not checked against the crew member, so the answer is the same for
// every row and for both utility slots.
bool NewUtility(const CrewInventory& roster)
{
    return std::any_of(roster.ItemTable.Ids.begin(), roster.ItemTable.Ids.end(),
                       [&](uint32_t id) { return ItemIdIsUtility(roster, id); });
}

std::string NameOr(const NameIdTable& table, uint32_t id, const char* fallback)
{
    // Id 0 means nothing is carried. An id whose name comes back empty gets the fallback too.
    const std::string& name = id != 0 ? table.GetName(id) : std::string();
    return name.empty() ? fallback : name;
}

} // namespace

std::vector<std::string> LoadoutMenu::Dump() const
{
    std::vector<std::string> lines;
    const CrewInventory* roster = Roster();
    const auto name = [](const NameIdTable& table, uint32_t id) {
        const std::string& found = id != 0 ? table.GetName(id) : std::string();
        return found.empty() ? std::string("-") : found;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const uint32_t crew = rows[i]->crewId;
        std::string line = "loadoutrow " + std::to_string(i);
        // Five dashes stand for crew, weapon, two utilities and hat, so each row line has the same
        // number of columns.
        if (roster == nullptr || crew == 0) {
            line += " - - - - -";
        } else {
            const std::string member = name(roster->CrewTable, crew);
            // A member without a roster entry still prints their name, followed by four dashes.
            const CrewLoadout* entry = roster->Rows.Find(member);
            line += " " + member;
            for (int32_t word : {int32_t(kLoadoutWeapon), int32_t(kLoadoutUtility1), int32_t(kLoadoutUtility2)})
                line += " " + (entry != nullptr ? name(roster->ItemTable, entry->Values[word]) : std::string("-"));
            // Hat ids belong to HatTable; looked up in ItemTable they would name something else.
            line += " " + (entry != nullptr ? name(roster->HatTable, entry->Values[kLoadoutHat]) : std::string("-"));
        }
        lines.push_back(std::move(line));
    }
    // A second loop, so that all row lines come before the first slot line.
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int32_t slot = 0; slot < kLoadoutSlots; ++slot) {
            const std::shared_ptr<LoadoutButton>& button = rows[i]->buttons[static_cast<size_t>(slot)];
            if (button == nullptr)
                continue;
            const fpRect& r = button->screenRect;
            const bool chosen = static_cast<int32_t>(i) == selectedRow && slot == selectedSlot;
            lines.push_back("loadoutslot " + std::to_string(i) + " " + std::to_string(slot) + " " +
                            std::to_string(std::lround(r.x)) + " " + std::to_string(std::lround(r.y)) + " " +
                            std::to_string(std::lround(r.width)) + " " + std::to_string(std::lround(r.height)) +
                            (chosen ? " selected" : ""));
        }
    }
    // The opener hands back a plain Menu, or null. The cast fails for both null and other menus,
    // and the dump then ends with the slots.
    if (const auto* inventory = dynamic_cast<const InventoryMenu*>(inventoryMenu.get())) {
        lines.push_back("inventory");
        std::vector<std::string> cells = inventory->Dump();
        lines.insert(lines.end(), cells.begin(), cells.end());
    }
    return lines;
}

// Takes the crew placed in rows out of the unseen ids. What remains in CrewTable.Ids is new crew
// not placed in a row; erasing an id that is already gone changes nothing.
void LoadoutMenu::MarkPlacedCrewSeen()
{
    CrewInventory* roster = Roster();
    if (roster == nullptr)
        return;
    for (const LoadoutRow* row : rows)
        if (row->crewId != 0)
            roster->CrewTable.Ids.erase(row->crewId);
}

void LoadoutMenu::RefreshRows()
{
    // Has to run before the buttons are set, because the crew marker below asks whether any unseen
    // id is left. With unseen crew 3 and 5 and crew 3 in a row, 5 remains and the marker shows;
    // once 5 is placed too, it goes.
    MarkPlacedCrewSeen();
    const CrewInventory* roster = Roster();
    for (LoadoutRow* row : rows) {
        // A row without crew, or a menu without a roster, blanks its five buttons, so nothing of
        // the previous member stays visible.
        if (row->crewId == 0 || roster == nullptr) {
            for (const std::shared_ptr<LoadoutButton>& button : row->buttons)
                if (button != nullptr)
                    button->SetItem("");
            continue;
        }
        const std::string name = roster->CrewTable.GetName(row->crewId);
        const CrewLoadout* entry = roster->Rows.Find(name);
        const std::shared_ptr<ActorDefinition> composed = Compose(*roster, session, name);
        // Without a definition the row's buttons keep what they showed before.
        if (composed == nullptr)
            continue;
        // A row's button can be null, so each write goes through this check.
        const auto set = [&](int32_t slot, const std::string& shown, bool isNew) {
            if (const std::shared_ptr<LoadoutButton>& button = row->buttons[static_cast<size_t>(slot)])
                button->SetItem(shown, false, false, isNew);
        };
        set(kLoadoutSlotCrew, name, !roster->CrewTable.Ids.empty());
        // The crew button is already set here; without a roster entry there is no equipment to
        // read for the other four.
        if (entry == nullptr)
            continue;
        set(kLoadoutSlotWeapon, NameOr(roster->ItemTable, entry->Values[kLoadoutWeapon], kWeaponIcon),
            NewFittingWeapon(*roster, *composed));
        // Asked once for the row, since both utility slots get the same marker.
        const bool newUtility = NewUtility(*roster);
        set(kLoadoutSlotUtility1, NameOr(roster->ItemTable, entry->Values[kLoadoutUtility1], kUtilityIcon), newUtility);
        set(kLoadoutSlotUtility2, NameOr(roster->ItemTable, entry->Values[kLoadoutUtility2], kUtilityIcon), newUtility);
        set(kLoadoutSlotHat, NameOr(roster->HatTable, entry->Values[kLoadoutHat], kHatIcon),
            !roster->HatTable.Ids.empty());
    }
}

// Fills the information area from the selected row and slot, and notes in selectedSlotHasContent
// whether something is there to remove. RefreshPrompts reads that flag, so it is called last, on
// every path.
void LoadoutMenu::RefreshInfo()
{
    // Cleared first, so the branches below only need to set it where the slot really holds
    // something. The weapon shown for an empty weapon slot leaves it false, as it was not given
    // and cannot be removed.
    selectedSlotHasContent = false;
    const CrewInventory* roster = Roster();
    if (!ValidRow(selectedRow) || roster == nullptr) {
        infoScreen->Show(std::string());
    } else if (const uint32_t crew = rows[static_cast<size_t>(selectedRow)]->crewId; crew == 0) {
        infoScreen->ShowPlaceholderCrew();
    } else {
        const std::string name = roster->CrewTable.GetName(crew);
        const CrewLoadout* entry = roster->Rows.Find(name);
        // The entry's values have no word for the crew member, so slots 1 to 4 read words 0 to 3;
        // the hat, slot 4, is Values[3]. The range check keeps the crew slot from reading index
        // -1.
        const uint32_t carried = entry != nullptr && selectedSlot > kLoadoutSlotCrew && selectedSlot < kLoadoutSlots
                                     ? entry->Values[selectedSlot - 1]
                                     : 0;
        switch (selectedSlot) {
        case kLoadoutSlotCrew:
            infoScreen->Show(name);
            selectedSlotHasContent = !name.empty();
            break;
        case kLoadoutSlotWeapon:
            if (carried != 0) {
                infoScreen->Show(roster->ItemTable.GetName(carried));
                selectedSlotHasContent = true;
            } else if (const ActorDefinition* actor = ActorDefinition::Find(name)) {
                // The weapon they fight with when given none.
                infoScreen->Show(actor->Weapon.c_str());
            }
            // Weapons and utilities are shown with the portrait of the member holding them,
            // whether or not the slot is empty; crew and hat set none.
            infoScreen->SetHolderPortrait(name);
            break;
        case kLoadoutSlotUtility1:
        case kLoadoutSlotUtility2:
            if (carried != 0) {
                infoScreen->Show(roster->ItemTable.GetName(carried));
                selectedSlotHasContent = true;
            } else {
                infoScreen->ShowPlaceholderUtility();
            }
            infoScreen->SetHolderPortrait(name);
            break;
        // The hat slot. A slot number outside the known ones would also land here, with nothing
        // carried, and show the hat placeholder.
        default:
            if (carried != 0) {
                infoScreen->Show(roster->HatTable.GetName(carried));
                selectedSlotHasContent = true;
            } else {
                infoScreen->ShowPlaceholderHat();
            }
            break;
        }
    }
    RefreshPrompts();
}

void LoadoutMenu::RefreshPrompts()
{
    // kDoneEntry is the highest index used, so this one test covers both entries read below.
    if (bar == nullptr || bar->entries.size() <= kDoneEntry)
        return;
    IndicatorBarEntry& remove = bar->entries[kRemoveEntry];
    IndicatorBarEntry& done = bar->entries[kDoneEntry];
    const bool removeDisabled = !selectedSlotHasContent;
    const bool anyCrew = AnyRowHasCrew();
    // Done must be enabled and toggled exactly when some row has crew, so done.disabled equal to
    // anyCrew means it is out of date. The bar is marked dirty only on a real change.
    if (remove.disabled != removeDisabled || done.disabled == anyCrew || done.toggled != anyCrew) {
        remove.disabled = removeDisabled;
        done.disabled = !anyCrew;
        done.toggled = anyCrew;
        bar->dirty = true;
    }
}

// Reports only the first problem found, and an empty result means there is nothing to warn about.
// Empty crew places come before any equipment; after that, rows are checked in order, weapon
// before utilities, so a missing utility in row 0 hides a missing weapon in row 1.
std::string LoadoutMenu::BuildWarning()
{
    const CrewInventory* roster = Roster();
    if (roster == nullptr)
        return {};
    std::string warning;
    const auto empty = std::find_if(rows.begin(), rows.end(), [](const LoadoutRow* row) { return row->crewId == 0; });
    if (empty != rows.end()) {
        // With 4 rows and 3 crew entries, 3 < 4 picks the "max" text, since the places cannot all
        // be filled. With 4 or more entries the other text is used.
        warning = Localize(roster->CrewTable.Entries.size() < rows.size() ? "popup_confirm_loadout_missing_crew_max"
                                                                          : "popup_confirm_loadout_missing_crew");
    } else {
        const std::vector<uint32_t> crew = RowCrew();
        for (const LoadoutRow* row : rows) {
            const std::string name = roster->CrewTable.GetName(row->crewId);
            const CrewLoadout* entry = roster->Rows.Find(name);
            const std::shared_ptr<ActorDefinition> composed = Compose(*roster, session, name);
            if (entry == nullptr || composed == nullptr)
                continue;
            const PersonaDefinition* persona = PersonaDefinition::Find(name);
            // The warning names the member by their localized persona name, or by the roster name
            // when there is no persona.
            const std::string shownName = persona != nullptr ? Localize(persona->LocalizedNameId.c_str()) : name;
            // An empty slot alone is no reason to warn: there must also be an unused weapon that
            // this member could take. The utility check below works the same way.
            if (entry->Values[kLoadoutWeapon] == 0 && HasUnusedWeaponFor(*roster, crew, *composed)) {
                warning = FormatLocalized("popup_confirm_loadout_missing_weapon", shownName);
                break;
            }
            if ((entry->Values[kLoadoutUtility1] == 0 || entry->Values[kLoadoutUtility2] == 0) &&
                HasUnusedUtility(*roster, crew)) {
                warning = FormatLocalized("popup_confirm_loadout_missing_utility", shownName);
                break;
            }
        }
    }
    // The prefix is added only to a real warning, so that the caller can still test the result for
    // being empty.
    return warning.empty() ? warning : Localize("popup_confirm_loadout_missing_prefix") + warning;
}

} // namespace qrn
