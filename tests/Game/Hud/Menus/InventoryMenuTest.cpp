// The inventory grid over test layouts: its cells and their prompts, the cursor's wrapping, selling
// and what it focuses next, sorting, the overloaded inventory after a mission, and the bounds a
// broken column count or slot limit cannot pass.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/InventoryForSlot.h"
#include "Game/Hud/Menus/InventoryMenu.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Hud/Menus/LoadoutRow.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/LoadoutLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace {

// Exercises the inventory grid without a running game: a fixture defines a few items, keeps them
// in a session's item table and builds a real menu over that table. The tests fill the tables
// first, open the menu, then call its methods and read its cells, prompts and focus. A sale takes
// two steps, since OnSell queues a question and the money and items change once Answer has
// replied. The second fixture extends the first and opens its menus through OpenInventoryForSlot,
// so its tests check what that function hands to the menu.
void WriteInventoryContent(const std::string& dir)
{
    // The first text is for an excess of exactly one and the second for larger ones, with the
    // count in place of %1%; the overload test meets both.
    WriteLoadoutMenuContent(dir, "en_inventory.csv",
                            "inventory_overload_1\tOne item too many\n"
                            "inventory_overload_n\t%1% items too many\n");
}

// Members are built in declaration order and destroyed in reverse, so menu_ stands last: it holds
// pointers to the content, the session and the item table and must not outlive them.
class InventoryMenuTest : public ::testing::Test
{
protected:
    InventoryMenuTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // Definition tables are reached without a fixture object and outlast it, so leftovers of
        // an earlier test go before the base set is defined.
        ClearTables();
        for (const char* name : {"pistol", "rifle", "smg"}) {
            WeaponDefinition& weapon = Define<WeaponDefinition>(name);
            // At half value a weapon brings 20, more than the 5 the sale test leaves below the
            // money cap.
            weapon.Loot.Cost = 40;
        }
        Define<UtilityDefinition>("boots").Loot.Cost = 10;
        // An odd cost shows the rounding of a sale: half of 7 is paid as 3.
        Define<TreasureDefinition>("idol").Loot.Cost = 7;
        Define<HatDefinition>("cap");
        // Set here and not in the initialiser of session_, because popups_ is declared after it
        // and does not exist yet at that point.
        session_.popups = &popups_;
    }
    ~InventoryMenuTest() override
    {
        // The order matters: the menu goes first, then loads still running are finished, and then
        // the definitions are cleared.
        menu_.reset();
        FinishBackgroundLoads();
        ClearTables();
    }
    // Leaves the quest table alone, which is why questDefined_ checks for an entry before adding
    // one. A derived fixture clears the further tables it fills.
    static void ClearTables()
    {
        TableOf<WeaponDefinition>().Clear();
        TableOf<UtilityDefinition>().Clear();
        TableOf<TreasureDefinition>().Clear();
        TableOf<HatDefinition>().Clear();
    }

    CrewInventory& Roster() { return session_.persistent->Inventory; }
    // Adding the same name again gives another entry with its own id, so seven idols make seven
    // cells. The menu, the loadouts and the entry infos refer to items by these ids.
    NameIdTable& Items() { return Roster().ItemTable; }

    // Builds the menu directly, so a test chooses flags, columns and entry infos itself. Each call
    // replaces menu_, and a reference returned by an earlier call must not be used after it.
    InventoryMenu& Open(int32_t flags, int32_t columns = 3, std::unordered_map<int64_t, ItemEntryInfo> info = {},
                        int64_t selected = 0)
    {
        // The table is passed by address: a sale in the menu removes the item from the session's
        // own table.
        menu_ = std::make_shared<InventoryMenu>(&content_.components, &session_, std::move(info), &Items(), selected,
                                                std::string(), flags, 0, 0, columns, nullptr, 240.0f, 150.0f);
        return *menu_;
    }
    // Lists the cells in grid order, with kEmptyCell for each cell that only stands for a free
    // slot. Needs an open menu.
    std::vector<int64_t> CellIds() const
    {
        std::vector<int64_t> ids;
        for (const auto& cell : menu_->cells)
            ids.push_back(InventoryMenu::CellId(*cell));
        return ids;
    }
    // Answers the newest popup with that index.
    void Answer(int index)
    {
        // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
        ASSERT_FALSE(popups_.IsEmpty());
        auto popup = std::dynamic_pointer_cast<BasicPopup>(popups_.GetPopups().front());
        ASSERT_NE(popup, nullptr);
        // For the sale question 0 is no and 1 is yes.
        popup->Choose(index);
        // Taken off by hand so that a later IsEmpty check or Answer sees new questions only. The
        // local pointer keeps the popup alive until the helper returns.
        popups_.RemovePopup(popup);
    }

    DesignViewScope view_;
    PromptContent content_{WriteInventoryContent};
    // Runs as a member initialiser so that a quest is defined before session_, declared below it,
    // is built. The value itself carries nothing.
    bool questDefined_ = [] {
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        return true;
    }();
    GameSession session_{std::make_shared<Persistent>()};
    PopupQueue popups_;
    std::shared_ptr<InventoryMenu> menu_;
};

TEST_F(InventoryMenuTest, TheSlotLimitAddsEmptyCellsWhichCannotBeSold)
{
    for (const char* name : {"pistol", "rifle", "smg", "boots", "idol"})
        Items().Add(name);
    // Five items under a limit of eight leave three free slots, which become cells 5, 6 and 7.
    Items().Slots = 8;
    InventoryMenu& menu = Open(InventoryMenu::kSelling);
    ASSERT_EQ(menu.cells.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(InventoryMenu::CellId(*menu.cells[i]) == InventoryMenu::kEmptyCell, i >= 5) << i;
    // A fatal check, because the lines below read through this pointer.
    ASSERT_NE(menu.bar, nullptr);
    menu.FocusEntry(0);
    EXPECT_FALSE(menu.bar->entries[InventoryMenu::kSellEntry].disabled);
    for (int32_t i : {5, 6, 7}) {
        menu.FocusEntry(i);
        EXPECT_TRUE(menu.bar->entries[InventoryMenu::kSellEntry].disabled) << i;
        // Called directly, past the disabled prompt: OnSell itself has to refuse an empty cell,
        // and no question may be queued.
        menu.OnSell();
        EXPECT_TRUE(popups_.IsEmpty()) << i;
    }
}

TEST_F(InventoryMenuTest, TheCursorWrapsAroundTheGridBothWays)
{
    for (int i = 0; i < 7; ++i)
        Items().Add("idol");
    // Seven cells in three columns make the rows 0 to 2, 3 to 5, and 6 alone, so columns 1 and 2
    // have a gap in the last row.
    InventoryMenu& menu = Open(0, 3);
    const struct
    {
        int32_t from;
        int32_t dx;
        // A dy of 1 goes up and -1 goes down. Up from cell 1 would wrap to index 7, which does not
        // exist, so the cursor lands on 4.
        int32_t dy;
        int32_t to;
    } cases[] = {
        {6, 1, 0, 0},  // right from the last cell: the first
        {0, -1, 0, 6}, // left from the first: the last cell of the last row
        {2, 1, 0, 3},  // right at a row's end: the next row's first
        {3, -1, 0, 2}, // left at a row's start: the row above's last
        {1, 0, 1, 4},  // up from the first row: the column's lowest full row
        {4, 0, -1, 1}, // down into the gap under the last row: the top
        {6, 0, -1, 0}, // down from the last row: the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.dx) + "," + std::to_string(c.dy));
        menu.FocusEntry(c.from);
        // The returned index is checked by itself first, then focused, so a wrong target and a
        // focus that does not follow it fail separately.
        const int32_t to = menu.MoveCursor(c.dx, c.dy);
        EXPECT_EQ(to, c.to);
        menu.FocusEntry(to);
        EXPECT_EQ(menu.FocusedIndex(), c.to);
    }
}

TEST_F(InventoryMenuTest, BrokenColumnsAndLimitsStayBounded)
{
    // No cells: the cursor has nowhere to go.
    InventoryMenu& empty = Open(0, 3);
    EXPECT_TRUE(empty.cells.empty());
    // An index of -1 means no cell, for the target as well as for the focus.
    EXPECT_EQ(empty.MoveCursor(1, 0), -1);
    EXPECT_EQ(empty.FocusedIndex(), -1);

    for (int i = 0; i < 3; ++i)
        Items().Add("idol");
    // Zero columns are raised to one. Down from cell 0 then reaches cell 1, as the three items
    // stand in a single column.
    InventoryMenu& single = Open(0, 0);
    EXPECT_EQ(single.columns, 1);
    EXPECT_EQ(single.cells.size(), 3u);
    single.FocusEntry(0);
    EXPECT_EQ(single.MoveCursor(0, -1), 1);

    // Three items would leave 9999997 free slots; the menu stops at kMaxEmptyCells cells beyond
    // the items.
    Items().Slots = 10000000;
    InventoryMenu& huge = Open(0, 4);
    EXPECT_EQ(huge.cells.size(), 3u + InventoryMenu::kMaxEmptyCells);
}

TEST_F(InventoryMenuTest, SellingPaysCappedMoneyRemovesTheItemAndFocusesTheNeighbour)
{
    // A member needs an id in the crew table and a row under the same name; the loadout looked up
    // by id below is used at once.
    const uint32_t crew = Roster().CrewTable.Add("ann");
    Roster().Rows.FindOrAdd("ann");
    const uint32_t pistol = Items().Add("pistol");
    const uint32_t boots = Items().Add("boots");
    const uint32_t idol = Items().Add("idol");
    // Ann carries the pistol, so its sale also has to empty her weapon slot, which then holds 0.
    FindCrewLoadout(Roster(), crew)->Values[kLoadoutWeapon] = pistol;
    // Leaves room for 5, so the price of the pistol runs into the cap.
    session_.persistent->Stash.Money = CampaignRules::kMaxMoney - 5;
    InventoryMenu& menu = Open(InventoryMenu::kSelling);

    // A no keeps everything.
    menu.FocusEntry(0);
    menu.OnSell();
    Answer(0);
    EXPECT_EQ(CellIds(), (std::vector<int64_t>{pistol, boots, idol}));

    // The first: its neighbour after it takes the focus; the money stops at the cap.
    menu.OnSell();
    Answer(1);
    EXPECT_EQ(session_.persistent->Stash.Money, CampaignRules::kMaxMoney);
    EXPECT_EQ(CellIds(), (std::vector<int64_t>{boots, idol}));
    EXPECT_EQ(FindCrewLoadout(Roster(), crew)->Values[kLoadoutWeapon], 0u);
    EXPECT_TRUE(menu.sold);
    // The boots moved from index 1 to index 0, so the number is unchanged while the focused item
    // is another one.
    EXPECT_EQ(menu.FocusedIndex(), 0);

    // The last: the one before it.
    session_.persistent->Stash.Money = 0;
    menu.FocusEntry(1);
    menu.OnSell();
    Answer(1);
    EXPECT_EQ(session_.persistent->Stash.Money, 3); // 7 at half value
    EXPECT_EQ(CellIds(), std::vector<int64_t>{boots});
    EXPECT_EQ(menu.FocusedIndex(), 0);

    // An entry its opener marks unsellable asks nothing; without the flag nothing is sold.
    std::unordered_map<int64_t, ItemEntryInfo> info;
    // Only the one flag is changed; the other fields of the entry keep their defaults.
    info[boots].sellable = false;
    InventoryMenu& kept = Open(InventoryMenu::kSelling, 3, info);
    kept.FocusEntry(0);
    kept.OnSell();
    EXPECT_TRUE(popups_.IsEmpty());
    // The item is the same but the menu has no kSelling flag, so it is the flag alone that stops
    // this sale.
    InventoryMenu& browse = Open(0);
    browse.FocusEntry(0);
    browse.OnSell();
    EXPECT_TRUE(popups_.IsEmpty());
}

// The sale cue sounds once per item sold, never for a declined question.
TEST_F(InventoryMenuTest, OnlyASalePlaysTheSellCue)
{
    RecordingSoundPlayer sound;
    // Set before Open, so the menu is built with the recorder in place.
    content_.components.sound = &sound;
    // Counts plays of the one cue, so other sounds of the menu cannot disturb the result.
    const auto sells = [&sound] {
        int count = 0;
        for (const RecordingSoundPlayer::Call& call : sound.Calls(RecordingSoundPlayer::Kind::Play))
            count += call.cue == "sell_item" ? 1 : 0;
        return count;
    };
    Items().Add("pistol");
    Items().Add("idol");
    InventoryMenu& menu = Open(InventoryMenu::kSelling);
    menu.FocusEntry(0);
    menu.OnSell();
    Answer(0);
    EXPECT_EQ(sells(), 0);
    // Still on the pistol after the no. Once it is sold, the idol takes the focus and the next
    // OnSell needs no FocusEntry.
    menu.OnSell();
    Answer(1);
    EXPECT_EQ(sells(), 1);
    menu.OnSell();
    Answer(1);
    EXPECT_EQ(sells(), 2);
    // Whether an emptied inventory shows no cell or one empty cell is left open here.
    EXPECT_TRUE(CellIds().empty() || CellIds() == std::vector<int64_t>{InventoryMenu::kEmptyCell});
    // The recorder is local to this test while content_ lives on in the fixture, so the pointer is
    // taken back before it dangles.
    content_.components.sound = nullptr;
}

TEST_F(InventoryMenuTest, SortingPutsWeaponsFirstAndKeepsEqualEntriesInOrder)
{
    // The blaster differs by its tier and the axe by its rarity. By name alone both would come
    // before the pistol.
    Define<WeaponDefinition>("blaster").SortTier = 1;
    WeaponDefinition& rare = Define<WeaponDefinition>("axe");
    rare.Rarity = RarityType::Rare;
    // Added out of order on purpose: the rifle before the pistol, and the two idols apart from
    // each other, so that their kept order can be seen.
    const uint32_t idolA = Items().Add("idol");
    const uint32_t cap = Items().Add("cap");
    const uint32_t boots = Items().Add("boots");
    const uint32_t idolB = Items().Add("idol");
    const uint32_t blaster = Items().Add("blaster");
    const uint32_t rifle = Items().Add("rifle");
    const uint32_t axe = Items().Add("axe");
    const uint32_t pistol = Items().Add("pistol");
    InventoryMenu& menu = Open(InventoryMenu::kSortable);
    menu.OnSort();
    // Weapons: tier 0 before tier 1; the common ones by name, then the rare one; then the utility,
    // the two idols in their old order, and the hat.
    EXPECT_EQ(CellIds(), (std::vector<int64_t>{pistol, rifle, axe, blaster, boots, idolA, idolB, cap}));
}

TEST_F(InventoryMenuTest, AnOverloadedInventoryAsksForSalesThenOffersContinue)
{
    for (const char* name : {"pistol", "rifle", "smg", "boots"})
        Items().Add(name);
    // Four items against two slots: two have to go before the player may continue.
    Items().Slots = 2;
    InventoryMenu& menu = Open(InventoryMenu::kLimited | InventoryMenu::kSelling);
    ASSERT_NE(menu.statusBar, nullptr);
    EXPECT_EQ(menu.statusBar->text, "2 items too many");
    EXPECT_TRUE(menu.bar->entries[InventoryMenu::kBackEntry].hidden);
    // The way back only plays its cue while too many are kept.
    UserInput input;
    input.GetAction("menu_cancel").Press();
    // True means the press was taken, although the menu neither closes nor starts to.
    EXPECT_TRUE(menu.HandleInput(input));
    EXPECT_FALSE(menu.IsClosing() || menu.closed);

    menu.FocusEntry(0);
    menu.OnSell();
    Answer(1);
    EXPECT_EQ(menu.statusBar->text, "One item too many");
    // The second sale brings the count from three down to the limit of two, which ends the
    // overload.
    menu.OnSell();
    Answer(1);
    EXPECT_TRUE(menu.continueShown);
    EXPECT_EQ(menu.statusBar->text, "");
    // The accept prompt is reused to continue, and the other three are hidden with it.
    const IndicatorBarEntry& accept = menu.bar->entries[InventoryMenu::kAcceptEntry];
    EXPECT_EQ(std::string(accept.textKey), "continue");
    EXPECT_FALSE(accept.hidden);
    for (size_t entry : {InventoryMenu::kBackEntry, InventoryMenu::kSellEntry, InventoryMenu::kInfoEntry})
        EXPECT_TRUE(menu.bar->entries[entry].hidden) << entry;
}

TEST_F(InventoryMenuTest, OnlyTheFocusedChoosableCellIsChosen)
{
    const uint32_t pistol = Items().Add("pistol");
    const uint32_t boots = Items().Add("boots");
    std::unordered_map<int64_t, ItemEntryInfo> info;
    // An error makes the entry unchoosable and shows up as the cell's frozen text.
    info[boots].error = "info_error_not_a_weapon";
    // State 1 marks the item in use now, which the cell shows as current.
    info[pistol].state = 1;
    InventoryMenu& menu = Open(InventoryMenu::kChoosing, 3, info, pistol);
    std::vector<int64_t> chosen;
    menu.chosenCallback = [&](int64_t id) { chosen.push_back(id); };
    EXPECT_EQ(menu.FocusedIndex(), 0);
    EXPECT_TRUE(menu.cells[0]->current);
    EXPECT_EQ(menu.cells[1]->frozenText, "info_error_not_a_weapon");
    // The focus is on cell 0, so activating cell 1 must not report anything.
    menu.OnEntryActivated(menu.cells[1].get());
    EXPECT_TRUE(chosen.empty());
    menu.OnEntryActivated(menu.cells[0].get());
    EXPECT_EQ(chosen, std::vector<int64_t>{pistol});
    menu.FocusEntry(1);
    EXPECT_TRUE(menu.bar->entries[InventoryMenu::kAcceptEntry].disabled);
    // Now the cell has the focus and is refused for its error alone, so the count stays at one.
    menu.OnEntryActivated(menu.cells[1].get());
    EXPECT_EQ(chosen.size(), 1u);
}

// The inventory opened for a purpose: what a slot lists, refuses and marks, and its prompts and grid.
class InventoryForSlotTest : public InventoryMenuTest
{
protected:
    InventoryForSlotTest()
    {
        // The smg gets no weapon class here; it serves as the members' own weapon.
        Define<WeaponDefinition>("pistol").WeaponClass = mapped_const_string_ref::Intern("pistols");
        Define<WeaponDefinition>("rifle").WeaponClass = mapped_const_string_ref::Intern("rifles");
        for (const char* name : {"ann", "bo"}) {
            ActorDefinition& actor = Define<ActorDefinition>(name);
            // Pistols are the one class both members may use, so a rifle is refused for its class
            // and not for being no weapon.
            actor.WeaponClasses = {mapped_const_string_ref::Intern("pistols")};
            actor.Weapon = mapped_const_string_ref::Intern("smg");
        }
        Define<DifficultyDefinition>("regular");
        // Has to match the name of the difficulty defined above.
        session_.persistent->Summary.DifficultyName = "regular";
        Define<MenuDefinition>("default");
        ann_ = AddCrew("ann");
        bo_ = AddCrew("bo");
        Roster().Party = {ann_, bo_};
    }
    ~InventoryForSlotTest() override
    {
        // The base destructor runs after this one, so the menu is released here, before the tables
        // below are emptied.
        menu_.reset();
        TableOf<ActorDefinition>().Clear();
        TableOf<DifficultyDefinition>().Clear();
        TableOf<MenuDefinition>().Clear();
    }
    // Fills the id table and the loadout rows together, as FindCrewLoadout is used on the returned
    // id without a check.
    uint32_t AddCrew(const std::string& name)
    {
        const uint32_t id = Roster().CrewTable.Add(name);
        Roster().Rows.FindOrAdd(name);
        return id;
    }
    InventoryMenu& OpenFor(int32_t slot, InventoryMode mode, uint32_t crew)
    {
        menu_ = OpenInventoryForSlot(&session_, slot, mode, nullptr, &content_.components, crew);
        EXPECT_NE(menu_, nullptr);
        return *menu_;
    }
    // An id without an entry reads as a default info, so a test can expect state 0 without knowing
    // whether the menu made an entry. The static default keeps the returned reference valid.
    const ItemEntryInfo& InfoOf(int64_t id) const
    {
        static const ItemEntryInfo kNone;
        const auto found = menu_->entryInfo.find(id);
        return found != menu_->entryInfo.end() ? found->second : kNone;
    }

    uint32_t ann_ = 0;
    uint32_t bo_ = 0;
};

TEST_F(InventoryForSlotTest, AWeaponSlotRefusesOtherItemsAndClassesAndMarksCurrentAndCarried)
{
    const uint32_t pistol = Items().Add("pistol");
    const uint32_t spare = Items().Add("pistol");
    const uint32_t rifle = Items().Add("rifle");
    const uint32_t boots = Items().Add("boots");
    FindCrewLoadout(Roster(), ann_)->Values[kLoadoutWeapon] = pistol;
    // Both carried weapons have the same name, so the marks can only come from the ids: 1 for the
    // member's own, 2 for one carried by somebody else.
    FindCrewLoadout(Roster(), bo_)->Values[kLoadoutWeapon] = spare;
    InventoryMenu& menu = OpenFor(kLoadoutSlotWeapon, InventoryMode::Choose, ann_);
    EXPECT_EQ(menu.selectedId, pistol);
    EXPECT_EQ(menu.comparisonName, "pistol");
    EXPECT_EQ(InfoOf(pistol).state, 1);
    EXPECT_EQ(InfoOf(pistol).error, "");
    EXPECT_EQ(InfoOf(spare).state, 2);
    EXPECT_EQ(InfoOf(rifle).error, "info_error_wrong_weapon_class");
    EXPECT_EQ(InfoOf(boots).error, "info_error_not_a_weapon");
    // The member's own weapon stands in for none, and cannot be sold.
    EXPECT_EQ(InfoOf(0).substitute, "smg");
    EXPECT_FALSE(InfoOf(0).sellable);
    EXPECT_EQ(menu.flags, InventoryMenu::kSelling | InventoryMenu::kChoosing | InventoryMenu::kSortable);
    // Without a weapon the comparison is the member's own.
    FindCrewLoadout(Roster(), ann_)->Values[kLoadoutWeapon] = 0;
    EXPECT_EQ(OpenFor(kLoadoutSlotWeapon, InventoryMode::Choose, ann_).comparisonName, "smg");
}

TEST_F(InventoryForSlotTest, AHatIsNeverMarkedAsCarriedByAnotherMember)
{
    const uint32_t cap = Roster().HatTable.Add("cap");
    const uint32_t boots = Items().Add("boots");
    // Bo carries a hat and a utility, so the two halves of this test differ in the kind of slot
    // alone.
    FindCrewLoadout(Roster(), bo_)->Values[kLoadoutHat] = cap;
    FindCrewLoadout(Roster(), bo_)->Values[kLoadoutUtility1] = boots;
    OpenFor(kLoadoutSlotHat, InventoryMode::Choose, ann_);
    EXPECT_EQ(InfoOf(cap).state, 0);
    // Hats are listed from a table of their own, not from the item table.
    EXPECT_EQ(menu_->table, &Roster().HatTable);
    EXPECT_EQ(menu_->flags & (InventoryMenu::kSelling | InventoryMenu::kSortable), 0);
    // A utility is.
    OpenFor(kLoadoutSlotUtility1, InventoryMode::Choose, ann_);
    EXPECT_EQ(InfoOf(boots).state, 2);
}

TEST_F(InventoryForSlotTest, AThreeColumnCrewGridWidensAtTenMembers)
{
    // Replaces the definition made by the fixture, so that the width is three.
    TableOf<MenuDefinition>().Clear();
    Define<MenuDefinition>("default").CrewInventoryGridWidth = 3;
    // Seven more besides Ann and Bo make nine members, the largest crew here that keeps three
    // columns.
    for (int i = 0; i < 7; ++i)
        AddCrew("extra" + std::to_string(i));
    EXPECT_EQ(OpenFor(kLoadoutSlotCrew, InventoryMode::Choose, ann_).columns, 3);
    AddCrew("tenth");
    InventoryMenu& menu = OpenFor(kLoadoutSlotCrew, InventoryMode::Choose, ann_);
    EXPECT_EQ(menu.columns, 4);
    EXPECT_EQ(menu.selectedId, ann_);
    EXPECT_EQ(InfoOf(ann_).state, 1);
    // In this grid the entries are members: the one the menu was opened for gets 1, and Bo, also
    // in the party, gets 2.
    EXPECT_EQ(InfoOf(bo_).state, 2);
}

TEST_F(InventoryForSlotTest, BrowsingInABattleOffersNoSaleAndOnTheShipItDoes)
{
    Items().Add("boots");
    const struct
    {
        InventoryMode mode;
        bool sellHidden;
    } cases[] = {{InventoryMode::Browse, true}, {InventoryMode::BrowseSelling, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int32_t>(c.mode));
        // Browsing concerns no member, so the crew id is 0.
        InventoryMenu& menu = OpenFor(kInventoryAllItems, c.mode, 0);
        ASSERT_NE(menu.bar, nullptr);
        EXPECT_EQ(menu.bar->entries[InventoryMenu::kSellEntry].hidden, c.sellHidden);
        // Nothing can be chosen while browsing, so the accept prompt is hidden in both modes.
        EXPECT_TRUE(menu.bar->entries[InventoryMenu::kAcceptEntry].hidden);
    }
}

} // namespace
} // namespace qrn::test
