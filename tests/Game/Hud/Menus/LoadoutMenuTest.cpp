// The loadout menu over test layouts: selecting and activating slots, choices written into the
// roster, the confirmation's warning and lock, the party and crew order it stores, the selection's
// wrapping and a mission that allows no crew place.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Hud/Menus/LoadoutMenu.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/LoadoutLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {
namespace {

// Checks a LoadoutMenu against a GameSession roster, with weapons, utilities and crew defined by
// the test itself. The fixture fills the definition tables, a test adds crew and items and sets
// the party, and Open then builds the menu, whose rows take their crew from that party. Instead of
// a real inventory screen, Open installs an opener that records its arguments in calls_ and keeps
// the two callbacks it was handed. Tests then call the menu's handlers or press actions, and read
// the outcome back from the roster, the rows, the prompts and the popup queue.
void WriteLoadoutLayouts(const std::string& dir)
{
    // Key and text are split by a tab. A warning is the prefix followed by one reason, and %1%
    // takes the crew member's localized name, giving for example "Note: Ann has no weapon."
    WriteLoadoutMenuContent(dir, "en_loadout.csv",
                            "popup_confirm_loadout_title\tReady?\n"
                            "popup_confirm_loadout_text\tBoard now?\n"
                            "popup_confirm_loadout_missing_prefix\tNote: \n"
                            "popup_confirm_loadout_missing_crew\tA place is empty.\n"
                            "popup_confirm_loadout_missing_crew_max\tYou have too few crew.\n"
                            "popup_confirm_loadout_missing_weapon\t%1% has no weapon.\n"
                            "popup_confirm_loadout_missing_utility\t%1% has a free utility slot.\n"
                            "ann_name\tAnn\nbo_name\tBo\ncy_name\tCy\ndee_name\tDee\n");
}

// One call of the inventory opener.
struct InventoryCall
{
    LoadoutSlot slot;
    // Zero when the inventory was opened from the crew slot of a row that shows nobody.
    uint32_t crew;
};

class LoadoutMenuTest : public ::testing::Test
{
protected:
    LoadoutMenuTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The definition tables are reached through TableOf and outlive the fixture, so they are
        // emptied here as well as in the destructor; entries of an earlier test could otherwise
        // mix with the ones defined below.
        ClearTables();
        // The two weapons get different classes, and the actors below accept "pistols" only. That
        // makes the rifle a weapon no crew member here can use, which the warning test relies on.
        Define<WeaponDefinition>("pistol").WeaponClass = mapped_const_string_ref::Intern("pistols");
        Define<WeaponDefinition>("rifle").WeaponClass = mapped_const_string_ref::Intern("rifles");
        Define<UtilityDefinition>("boots");
        Define<UtilityDefinition>("goggles");
        Define<HatDefinition>("cap");
        // One name serves as the key of both the actor and the persona, and the text key is
        // derived from it: "ann" becomes "ann_name", which the test strings translate to "Ann".
        for (const char* name : {"ann", "bo", "cy", "dee"}) {
            Define<ActorDefinition>(name).WeaponClasses = {mapped_const_string_ref::Intern("pistols")};
            Define<PersonaDefinition>(name).LocalizedNameId =
                mapped_const_string_ref::InternString(std::string(name) + "_name");
        }
        // The confirmation lands in the fixture's own queue, where Popup() looks for it.
        session_.popups = &popups_;
        Define<DifficultyDefinition>("regular");
        session_.persistent->Summary.DifficultyName = "regular";
    }
    ~LoadoutMenuTest() override
    {
        // The order matters: the menu goes first, then pending loads are finished, and only then
        // are the definitions cleared, so neither the menu nor a running load is left while the
        // tables are emptied.
        menu_.reset();
        FinishBackgroundLoads();
        ClearTables();
    }

    // The quest table is left out on purpose of the list: questDefined_ fills it only when it is
    // empty, so the quest stays for the following tests.
    static void ClearTables()
    {
        TableOf<WeaponDefinition>().Clear();
        TableOf<UtilityDefinition>().Clear();
        TableOf<HatDefinition>().Clear();
        TableOf<ActorDefinition>().Clear();
        TableOf<PersonaDefinition>().Clear();
        TableOf<DifficultyDefinition>().Clear();
    }

    CrewInventory& Roster() { return session_.persistent->Inventory; }
    // A crew member with their loadout row, at the end of the crew order.
    uint32_t AddCrew(const std::string& name)
    {
        const uint32_t id = Roster().CrewTable.Add(name);
        // The loadout row is keyed by name, while the party, the crew order and the menu's rows
        // hold the id returned here. Both have to exist for EntryOf to find the member.
        Roster().Rows.FindOrAdd(name);
        Roster().CrewOrder.push_back(id);
        return id;
    }
    // Dereferences the lookup without a check, so the id has to come from AddCrew and its loadout
    // row must still exist.
    CrewLoadout& EntryOf(uint32_t crew) { return *FindCrewLoadout(Roster(), crew); }

    // Replaces the menu of an earlier call, so a reference returned before is no longer valid. The
    // party has to be set first: crew who are only in the crew order do not appear in a row.
    LoadoutMenu& Open(int32_t rows)
    {
        menu_ = std::make_shared<LoadoutMenu>(&session_, &content_.components, rows);
        menu_->world = &world_;
        // Each call overwrites closed_ and chosen_, so they belong to the latest opening. The
        // returned menu is empty but not null, which lets a test tell from inventoryMenu that
        // something was opened.
        menu_->inventoryOpener = [this](LoadoutSlot slot, uint32_t crew, std::function<void()> closed,
                                        std::function<void(uint32_t)> chosen) {
            calls_.push_back({slot, crew});
            closed_ = std::move(closed);
            chosen_ = std::move(chosen);
            return Menu::Menu_Empty(&content_.components, 0);
        };
        return *menu_;
    }

    static bool Press(Menu& menu, const char* action)
    {
        // A fresh input for each press keeps one action from still being held in the next; the
        // result tells whether the menu took the input.
        UserInput input;
        input.GetAction(action).Press();
        return menu.HandleInput(input);
    }

    // The newest popup on the queue; null when none.
    std::shared_ptr<BasicPopup> Popup() const
    {
        // The cast also yields null when the front popup is of another kind than BasicPopup.
        return popups_.IsEmpty() ? nullptr : std::dynamic_pointer_cast<BasicPopup>(popups_.GetPopups().front());
    }

    DesignViewScope view_;
    PromptContent content_{WriteLoadoutLayouts};
    // A campaign needs a quest to log.
    bool questDefined_ = [] {
        // Members are initialised in the order of their declaration, so this runs before session_
        // creates its Persistent, and long before the constructor's body.
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        return true;
    }();
    GameSession session_{std::make_shared<Persistent>()};
    PopupQueue popups_;
    World world_{&session_};
    std::shared_ptr<LoadoutMenu> menu_;
    std::vector<InventoryCall> calls_;
    std::function<void()> closed_;
    std::function<void(uint32_t)> chosen_;
};

// Two rows for a party of one: row 0 shows ann, and row 1 keeps the crew id 0 and serves as the
// empty place for the later steps.
TEST_F(LoadoutMenuTest, TheFirstActivationSelectsTheSlotAndTheSecondOpensItsInventory)
{
    const uint32_t ann = AddCrew("ann");
    Roster().Party = {ann};
    LoadoutMenu& menu = Open(2);
    ASSERT_EQ(menu.rows.size(), 2u);
    EXPECT_EQ(menu.rows[0]->crewId, ann);
    EXPECT_EQ(menu.rows[1]->crewId, 0u);
    EXPECT_TRUE(menu.rows[0]->selected);

    menu.OnSlotActivated(0, kLoadoutSlotWeapon);
    EXPECT_EQ(menu.selectedSlot, kLoadoutSlotWeapon);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(menu.inventoryMenu, nullptr);

    menu.OnSlotActivated(0, kLoadoutSlotWeapon);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].slot, kLoadoutSlotWeapon);
    EXPECT_EQ(calls_[0].crew, ann);
    EXPECT_NE(menu.inventoryMenu, nullptr);
    // Opening the inventory stores the party from the rows.
    EXPECT_EQ(Roster().Party, std::vector<uint32_t>{ann});

    // An item slot of a row without a crew member opens nothing; its crew slot does.
    menu.OnSlotActivated(1, kLoadoutSlotHat);
    menu.OnSlotActivated(1, kLoadoutSlotHat);
    EXPECT_EQ(calls_.size(), 1u);
    // Activating a slot elsewhere has also dropped the inventory that was open for row 0.
    EXPECT_EQ(menu.inventoryMenu, nullptr);
    menu.OnSlotActivated(1, kLoadoutSlotCrew);
    menu.OnSlotActivated(1, kLoadoutSlotCrew);
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[1].slot, kLoadoutSlotCrew);
    EXPECT_EQ(calls_[1].crew, 0u);

    // While the inventory is open it alone hears the input: the cancel does not leave the menu.
    EXPECT_FALSE(Press(menu, "menu_cancel"));
    EXPECT_FALSE(menu.IsClosing());
    // Closing the inventory keeps the selection.
    closed_();
    // closed_ is the callback of the second opening, the one made from row 1's crew slot, so that
    // is the selection expected to remain.
    EXPECT_EQ(menu.selectedRow, 1);
    EXPECT_EQ(menu.selectedSlot, kLoadoutSlotCrew);
}

// A crew member is shown in one row at most, so choosing one who already has a row must move the
// row's previous occupant instead of showing the chosen one twice.
TEST_F(LoadoutMenuTest, ChoosingACrewMemberShownInAnotherRowSwapsTheTwo)
{
    const uint32_t ann = AddCrew("ann");
    const uint32_t bo = AddCrew("bo");
    const uint32_t cy = AddCrew("cy");
    Roster().Party = {ann, bo};
    LoadoutMenu& menu = Open(3);
    // The rows start as ann, bo, 0. Choosing bo for row 0 sends ann to row 1, where bo was, and
    // leaves the empty third row alone.
    menu.OnItemChosen(0, kLoadoutSlotCrew, bo);
    EXPECT_EQ(menu.RowCrew(), (std::vector<uint32_t>{bo, ann, 0}));
    // A member nobody shows just takes the place.
    menu.OnItemChosen(2, kLoadoutSlotCrew, cy);
    EXPECT_EQ(menu.RowCrew(), (std::vector<uint32_t>{bo, ann, cy}));
    // Rows past the last are ignored.
    menu.OnItemChosen(3, kLoadoutSlotCrew, ann);
    // Minus one lies before the first row and has to be ignored just like 3, the first index past
    // three rows.
    menu.OnItemChosen(-1, kLoadoutSlotCrew, ann);
    EXPECT_EQ(menu.RowCrew(), (std::vector<uint32_t>{bo, ann, cy}));
    // Shown members are no longer new.
    EXPECT_EQ(Roster().CrewTable.Ids.count(cy), 0u);
}

// No confirmation takes part here: each OnItemChosen changes the loadout values directly, and an
// item given to one slot is taken out of the slot that held it.
TEST_F(LoadoutMenuTest, AChoiceIsWrittenIntoTheRosterAtOnce)
{
    const uint32_t ann = AddCrew("ann");
    const uint32_t bo = AddCrew("bo");
    const uint32_t pistol = Roster().ItemTable.Add("pistol");
    const uint32_t boots = Roster().ItemTable.Add("boots");
    const uint32_t cap = Roster().HatTable.Add("cap");
    // bo starts with both items, so that giving them to ann has something to take away.
    EntryOf(bo).Values[kLoadoutWeapon] = pistol;
    EntryOf(bo).Values[kLoadoutUtility1] = boots;
    Roster().Party = {ann, bo};
    LoadoutMenu& menu = Open(2);

    // The weapon leaves the other member.
    menu.OnItemChosen(0, kLoadoutSlotWeapon, pistol);
    EXPECT_EQ(EntryOf(ann).Values[kLoadoutWeapon], pistol);
    EXPECT_EQ(EntryOf(bo).Values[kLoadoutWeapon], 0u);

    // A utility is carried once: into bo's second slot, out of bo's first.
    menu.OnItemChosen(1, kLoadoutSlotUtility2, boots);
    EXPECT_EQ(EntryOf(bo).Values[kLoadoutUtility2], boots);
    EXPECT_EQ(EntryOf(bo).Values[kLoadoutUtility1], 0u);
    // ... and out of another member's slot.
    menu.OnItemChosen(0, kLoadoutSlotUtility1, boots);
    EXPECT_EQ(EntryOf(ann).Values[kLoadoutUtility1], boots);
    EXPECT_EQ(EntryOf(bo).Values[kLoadoutUtility2], 0u);

    // An id the item table does not hold empties the slot; the hat is taken unchecked.
    menu.OnItemChosen(0, kLoadoutSlotWeapon, 9999);
    EXPECT_EQ(EntryOf(ann).Values[kLoadoutWeapon], 0u);
    menu.OnItemChosen(0, kLoadoutSlotHat, cap);
    EXPECT_EQ(EntryOf(ann).Values[kLoadoutHat], cap);

    // The row shows what was chosen.
    EXPECT_EQ(menu.rows[0]->buttons[kLoadoutSlotUtility1]->characterName, "");
    // The unknown id above emptied the weapon slot, so its button is back to the plain weapon
    // symbol.
    EXPECT_EQ(menu.rows[0]->buttons[kLoadoutSlotWeapon]->textureName, "Icons/Symbols/icon_weapon");

    // Removing empties the selected slot; removing the crew slot empties the row only.
    menu.selectedRow = 0;
    // The selection is set directly, because activating a slot that is already selected would open
    // the inventory.
    menu.selectedSlot = kLoadoutSlotHat;
    menu.OnRemove();
    EXPECT_EQ(EntryOf(ann).Values[kLoadoutHat], 0u);
    // OnRemove has just emptied the hat slot, so there is nothing left to clear and the call
    // reports false.
    EXPECT_FALSE(menu.ClearSelectedSlot());
    menu.selectedSlot = kLoadoutSlotCrew;
    menu.OnRemove();
    EXPECT_EQ(menu.rows[0]->crewId, 0u);
    EXPECT_NE(FindCrewLoadout(Roster(), ann), nullptr);
    // A row without a crew member takes no choice for its item slots.
    menu.OnItemChosen(0, kLoadoutSlotWeapon, pistol);
    // The pistol is a valid item, but row 0 lost its crew member above, so the choice must not
    // reach ann's loadout.
    EXPECT_EQ(EntryOf(ann).Values[kLoadoutWeapon], 0u);
}

// Three rows with a party of two leave one place empty in both cases. With two crew in total the
// place cannot be filled, which gives the stronger text and the lock; with four it could be, so
// the plain text appears and nothing is locked.
TEST_F(LoadoutMenuTest, AnEmptyPlaceIsWarnedAboutAndLocksTheConfirmWhenTheCrewIsShort)
{
    const struct
    {
        const char* name;
        int32_t crewCount;
        const char* warning;
        // Expected value of the popup in seconds; zero means that confirming is possible at once.
        float lock;
    } cases[] = {
        {"two crew for three places", 2, "Note: You have too few crew.", LoadoutMenu::kMissingCrewLockSeconds},
        {"four crew for three places", 4, "Note: A place is empty.", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* names[] = {"ann", "bo", "cy", "dee"};
        for (int32_t i = 0; i < c.crewCount; ++i)
            AddCrew(names[i]);
        // The party is read back from the table because each case adds its crew anew and receives
        // its own ids.
        Roster().Party = {Roster().CrewTable.Entries[0].Id, Roster().CrewTable.Entries[1].Id};
        LoadoutMenu& menu = Open(3);
        menu.OnDone();
        const std::shared_ptr<BasicPopup> popup = Popup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->title, "Ready?");
        EXPECT_EQ(popup->text, std::string("Board now?\n") + c.warning);
        EXPECT_FLOAT_EQ(popup->value, c.lock);
        // The order of the buttons counts: other tests confirm by choosing index 1.
        EXPECT_EQ(popup->buttons, (std::vector<std::string>{"loadout_cancel", "loadout_confirm"}));
        // Without this the next case could find the old popup, and the crew left in the tables
        // would spoil its crew count.
        popups_.RemovePopup(popup);
        Roster().CrewTable.Entries.clear();
        Roster().Rows.Entries.clear();
    }
}

TEST_F(LoadoutMenuTest, AnUnusedWeaponIsWarnedAboutOnlyWhenItsClassFits)
{
    const uint32_t ann = AddCrew("ann");
    Roster().Party = {ann};
    LoadoutMenu& menu = Open(1);
    // An empty weapon slot alone is no reason to warn; a fitting weapon has to be owned as well.
    EXPECT_EQ(menu.BuildWarning(), "");
    // A rifle: ann uses pistols only.
    const uint32_t rifle = Roster().ItemTable.Add("rifle");
    EXPECT_EQ(menu.BuildWarning(), "");
    const uint32_t pistol = Roster().ItemTable.Add("pistol");
    // The same open menu now warns, so the owned items are looked at on each call and not once at
    // opening.
    EXPECT_EQ(menu.BuildWarning(), "Note: Ann has no weapon.");
    menu.OnItemChosen(0, kLoadoutSlotWeapon, pistol);
    EXPECT_EQ(menu.BuildWarning(), "");
    // An owned utility in no slot is next.
    Roster().ItemTable.Add("boots");
    EXPECT_EQ(menu.BuildWarning(), "Note: Ann has a free utility slot.");
    (void)rifle;
}

// The stored order is the party in row order, followed by the remaining crew in their former
// order: a, b, c, d with the party d, b becomes d, b, a, c.
TEST_F(LoadoutMenuTest, ConfirmingOrBackingOutStoresThePartyAheadOfTheCrewOrder)
{
    const uint32_t a = AddCrew("ann");
    const uint32_t b = AddCrew("bo");
    const uint32_t c = AddCrew("cy");
    const uint32_t d = AddCrew("dee");
    const struct
    {
        const char* name;
        bool confirm;
    } cases[] = {{"confirm", true}, {"back", false}};
    for (const auto& kase : cases) {
        SCOPED_TRACE(kase.name);
        // The pass before has rewritten the order, the party and the flag, so each case starts
        // from the same values.
        Roster().CrewOrder = {a, b, c, d};
        Roster().Party = {d, b};
        world_.crewEquipmentChanged = false;
        int confirmed = 0;
        int cancelled = 0;
        LoadoutMenu& menu = Open(2);
        menu.confirmCallback = [&] { ++confirmed; };
        menu.cancelCallback = [&] { ++cancelled; };
        // Set again after opening, so the order checked below can only come from confirming or
        // backing out.
        Roster().CrewOrder = {a, b, c, d};
        if (kase.confirm) {
            menu.OnDone();
            ASSERT_NE(Popup(), nullptr);
            // Index 1 is "loadout_confirm"; index 0 would cancel.
            Popup()->Choose(1);
            popups_.RemovePopup(popups_.GetPopups().front());
        } else {
            EXPECT_TRUE(Press(menu, "menu_cancel"));
        }
        EXPECT_EQ(Roster().CrewOrder, (std::vector<uint32_t>{d, b, a, c}));
        EXPECT_EQ(Roster().Party, (std::vector<uint32_t>{d, b}));
        EXPECT_TRUE(world_.crewEquipmentChanged);
        // The test layout has no outro: the close request closes at once.
        EXPECT_TRUE(menu.IsClosing() || menu.closed);
        // Exactly one of the callbacks runs once the menu closes.
        for (int i = 0; i < 60 && !menu.closed; ++i)
            menu.Update(FrameParams{1.0f / 60.0f, i / 60.0, false});
        // The loop ends after 60 frames, one second of menu time, so a menu that fails to close is
        // reported here instead of hanging the test.
        EXPECT_TRUE(menu.closed);
        EXPECT_EQ(confirmed, kase.confirm ? 1 : 0);
        EXPECT_EQ(cancelled, kase.confirm ? 0 : 1);
    }
}

// ann belongs to the crew but the party is empty, so both rows stay without a member and the
// confirmation must be refused.
TEST_F(LoadoutMenuTest, ConfirmingWithNoCrewInAnyRowKeepsTheMenuOpen)
{
    AddCrew("ann");
    LoadoutMenu& menu = Open(2);
    menu.OnDone();
    ASSERT_NE(Popup(), nullptr);
    Popup()->Choose(1);
    EXPECT_FALSE(menu.confirmed);
    EXPECT_FALSE(menu.IsClosing() || menu.closed);
    // The menu lets go of the answered popup although the confirmation was refused.
    EXPECT_EQ(menu.confirmPopup, nullptr);
}

// The steps build on each other, starting at row 0 and slot 0. Up from the first of three rows
// leads to row 2, and left from the first slot leads to slot 4, the last of five. Rows without
// crew can be selected too.
TEST_F(LoadoutMenuTest, TheSelectionWrapsAroundRowsAndSlots)
{
    LoadoutMenu& menu = Open(3);
    const struct
    {
        const char* action;
        int32_t row;
        int32_t slot;
    } steps[] = {
        {"menu_up", 2, 0}, {"menu_down", 0, 0}, {"menu_left", 0, 4}, {"menu_right", 0, 0}, {"menu_right", 0, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        EXPECT_TRUE(Press(menu, step.action));
        EXPECT_EQ(menu.selectedRow, step.row);
        EXPECT_EQ(menu.selectedSlot, step.slot);
        // The mark has to move with the selection, leaving exactly one row selected.
        for (size_t i = 0; i < menu.rows.size(); ++i)
            EXPECT_EQ(menu.rows[i]->selected, static_cast<int32_t>(i) == step.row);
    }
}

// A limit of zero or below is raised to one row. Up and down then wrap onto that same row, and the
// presses still count as handled.
TEST_F(LoadoutMenuTest, AMissionWithoutCrewPlacesStillShowsOneRow)
{
    for (int32_t limit : {0, -3}) {
        SCOPED_TRACE(limit);
        LoadoutMenu& menu = Open(limit);
        ASSERT_EQ(menu.rows.size(), 1u);
        EXPECT_TRUE(Press(menu, "menu_up"));
        EXPECT_EQ(menu.selectedRow, 0);
        EXPECT_TRUE(Press(menu, "menu_down"));
        EXPECT_EQ(menu.selectedRow, 0);
    }
}

TEST_F(LoadoutMenuTest, ThePromptsFollowTheSelection)
{
    // ann is only in the crew, not in the party, so the single row starts empty.
    const uint32_t ann = AddCrew("ann");
    const uint32_t pistol = Roster().ItemTable.Add("pistol");
    LoadoutMenu& menu = Open(1);
    ASSERT_NE(menu.bar, nullptr);
    ASSERT_EQ(menu.bar->entries.size(), 4u);
    EXPECT_EQ(menu.bar->entries[LoadoutMenu::kDoneEntry].actionName, "menu_info");
    // No crew in any row: nothing to remove, nothing to confirm.
    EXPECT_TRUE(menu.bar->entries[LoadoutMenu::kRemoveEntry].disabled);
    EXPECT_TRUE(menu.bar->entries[LoadoutMenu::kDoneEntry].disabled);
    menu.OnItemChosen(0, kLoadoutSlotCrew, ann);
    menu.OnItemChosen(0, kLoadoutSlotWeapon, pistol);
    // One row with a crew member is enough to allow confirming.
    EXPECT_FALSE(menu.bar->entries[LoadoutMenu::kDoneEntry].disabled);
    EXPECT_FALSE(menu.bar->entries[LoadoutMenu::kRemoveEntry].disabled);
    // A first activation only moves the selection. ann wears no hat, so the remove prompt has
    // nothing to act on.
    menu.OnSlotActivated(0, kLoadoutSlotHat);
    EXPECT_TRUE(menu.bar->entries[LoadoutMenu::kRemoveEntry].disabled);
    // This slot holds the pistol chosen above, so removing is possible again.
    menu.OnSlotActivated(0, kLoadoutSlotWeapon);
    EXPECT_FALSE(menu.bar->entries[LoadoutMenu::kRemoveEntry].disabled);
}

} // namespace
} // namespace qrn::test
