// The loot menu over test layouts: when it is done, how a container opens into the row, what the
// status bar says while it cannot close, "skip", the money of opened containers, the look a
// rarity gives, the full-screen overlay, and the row's drag.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Battle/LootList.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/AfterMissionDump.h"
#include "Game/Hud/Menus/LootMenu.h"
#include "Game/Hud/Menus/LootMenuItem.h"
#include "Game/Hud/Menus/LootRarity.h"
#include "Game/Hud/Menus/LootScrollArea.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/LoadoutLayouts.h"
#include "tests/Game/Hud/Menus/LootLayouts.h"
#include "tests/Game/Hud/Menus/MenuSessionServices.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace {

// Runs a LootMenu frame by frame over a LootList and test layouts, on the session and components
// of MenuSessionServices. Open builds the list and the menu, Start runs the two frames the first
// focus needs, and a container is then opened with OnAccept followed by FinishOpening, or by the
// "skip" action. Items carry two marks, opened and examined, and the menu is done only when its
// items have both. Because list_ is shared with the menu, a test can put a second menu on the same
// list and see what was remembered.
constexpr float kFrame = 1.0f / 60.0f;

// The loot layouts in "Menus/game_menus", the bare info panels, the particle sets and strings of
// the test's own.
void WriteLootContent(const std::string& dir)
{
    LayoutSprites menus;
    AddLootLayouts(menus);
    menus.WriteSet(dir, "Menus/game_menus");
    WriteBareInfoLayouts(dir);
    // The particle sets the menu and its effects load; the look of the effects is not tested here.
    for (const char* set : {"Effects/ui.pe", "Effects/ingame.pe"})
        WriteContentFile(dir, set,
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ParticleEffects>\n</ParticleEffects>\n");
    // Each text differs from its key, so a status bar or prompt that showed the raw key would fail
    // the comparisons.
    WriteContentFile(dir, "en_loot.csv",
                     "loot_open\tOpen\nloot_blocked_closed\tStill closed\nloot_blocked_examine\tNot seen\n"
                     "continue\tContinue\n");
}

// An entry without children counts as opened from the start; a non-zero amount makes it money.
LootListEntry Plain(const std::string& name, int32_t rarity = 0, int32_t amount = 0)
{
    LootListEntry entry;
    entry.name = name;
    entry.rarity = rarity;
    entry.amount = amount;
    return entry;
}

// The container's own rarity is 1 throughout. It must not influence the look, which follows from
// the contents alone, and several cases below would fail if it did.
LootListEntry Container(const std::string& name, std::vector<LootListEntry> contents)
{
    LootListEntry entry = Plain(name, 1);
    entry.children = std::move(contents);
    return entry;
}

class LootMenuTest : public ::testing::Test, protected MenuSessionServices
{
protected:
    LootMenuTest() : MenuSessionServices(WriteLootContent)
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The particle sets written above are loaded as this asset type, so it is registered
        // before a test opens a menu.
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
    }
    ~LootMenuTest() override
    {
        // The menu is released before the remaining loads are waited for, so it is gone once they
        // have finished.
        menu_.reset();
        FinishBackgroundLoads();
    }

    // Replaces both the list and the menu of an earlier call; references from before are then
    // invalid.
    LootMenu& Open(std::vector<LootListEntry> entries)
    {
        list_ = std::make_shared<LootList>();
        list_->entries = std::move(entries);
        menu_ = std::make_shared<LootMenu>(&components_, list_);
        return *menu_;
    }
    void Step(float seconds = kFrame)
    {
        // The clock advances by the same amount as the frame, so the frame length and the running
        // time passed to Update agree.
        clock_ += seconds;
        menu_->Update(FrameParams{seconds, clock_, false});
    }
    // The first frame focuses the first item, the second sees it focused.
    void Start()
    {
        Step();
        Step();
    }
    // Runs frames until the opening delay is over.
    void FinishOpening()
    {
        // 200 frames are a little over three seconds, well past the longest opening delay expected
        // here, one second. A menu stuck in its opening therefore fails the check below instead of
        // looping forever.
        for (int i = 0; i < 200 && menu_->IsOpening(); ++i)
            Step();
        ASSERT_FALSE(menu_->IsOpening());
    }
    bool Press(const char* action)
    {
        UserInput input;
        input.GetAction(action).Press();
        return menu_->HandleInput(input);
    }
    void Focus(size_t index)
    {
        ASSERT_LT(index, menu_->ItemCount());
        // Setting the focus alone is not enough: the item is marked as examined by the frame that
        // follows.
        menu_->row->navigator->SetFocus(menu_->row->children[index]);
        Step();
    }
    // Names in row order, read anew on each call, since opening a container replaces its entry and
    // inserts others.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < menu_->ItemCount(); ++i)
            names.push_back(menu_->ItemAt(i)->entry->name);
        return names;
    }
    int32_t Money() const { return session_.persistent->Stash.Money; }
    const IndicatorBarEntry& AcceptEntry() const { return menu_->bar->entries[LootMenu::kAcceptEntry]; }

    std::shared_ptr<LootList> list_;
    std::shared_ptr<LootMenu> menu_;
    double clock_ = 0.0;
};

// Plain items are already open, so only looking at them is left. The accept prompt follows that
// state, changing from "loot_open" to "continue" when the last one has been seen.
TEST_F(LootMenuTest, PlainItemsAreDoneOnceEachWasFocused)
{
    LootMenu& menu = Open({Plain("pistol"), Plain("rifle"), Plain("idol")});
    ASSERT_NE(menu.row, nullptr);
    ASSERT_NE(menu.bar, nullptr);
    ASSERT_EQ(menu.ItemCount(), 3u);
    EXPECT_FALSE(menu.done);
    EXPECT_STREQ(AcceptEntry().textKey, "loot_open");
    // The first item takes the focus by itself.
    Start();
    EXPECT_TRUE(menu.ItemAt(0)->examined);
    EXPECT_FALSE(menu.ItemAt(1)->examined);
    // Jumps over item 1, so two of three are examined; the order in which they are looked at does
    // not matter.
    Focus(2);
    EXPECT_FALSE(menu.done);
    Focus(1);
    EXPECT_TRUE(menu.done);
    EXPECT_STREQ(AcceptEntry().textKey, "continue");
    EXPECT_FALSE(AcceptEntry().hidden);
    // Done: back closes it.
    EXPECT_TRUE(Press("menu_cancel"));
    // The menu may close at once or still be on its way out, and both count as leaving.
    EXPECT_TRUE(menu.closed || menu.IsClosing());
}

// The chest's item takes over the first content, "a", and new items for "b" and "c" are inserted
// behind it. Nothing left of the chest may move.
TEST_F(LootMenuTest, AContainerOfThreeBecomesItsFirstWithTheOtherTwoAfterItAndLaterItemsMoveRight)
{
    LootMenu& menu = Open({Plain("before"), Container("chest", {Plain("a"), Plain("b"), Plain("c")}), Plain("after")});
    ASSERT_EQ(menu.ItemCount(), 3u);
    // Places in the row, apart from its scrolling.
    const float afterX = menu.ItemAt(2)->layoutRect.x;
    const float chestX = menu.ItemAt(1)->layoutRect.x;
    EXPECT_FLOAT_EQ(chestX - menu.ItemAt(0)->layoutRect.x, LootMenu::kItemSpacing);
    Focus(1);
    EXPECT_FALSE(menu.ItemAt(1)->opened);
    // OnAccept acts on the focused item, which is why the chest was focused first; the contents
    // appear only when the delay has run out.
    menu.OnAccept();
    EXPECT_TRUE(menu.IsOpening());
    FinishOpening();
    EXPECT_EQ(Names(), (std::vector<std::string>{"before", "a", "b", "c", "after"}));
    const LootMenuItem* after = menu.ItemAt(4);
    // Of three contents one uses the chest's own place, so two places are new and "after" moves by
    // two spacings.
    EXPECT_FLOAT_EQ(after->layoutRect.x - afterX, 2.0f * LootMenu::kItemSpacing);
    for (size_t i = 1; i < menu.ItemCount(); ++i)
        EXPECT_FLOAT_EQ(menu.ItemAt(i)->layoutRect.x - menu.ItemAt(i - 1)->layoutRect.x, LootMenu::kItemSpacing) << i;
    // The opened chest kept its place and the focus.
    EXPECT_FLOAT_EQ(menu.ItemAt(1)->layoutRect.x, chestX);
    EXPECT_EQ(menu.FocusedItem(), menu.ItemAt(1));
    // The contents are plain, so they arrive already opened.
    for (size_t i = 0; i < menu.ItemCount(); ++i)
        EXPECT_TRUE(menu.ItemAt(i)->opened) << i;
}

// The UI dump's lines of the loot menu: each item of the row with its entry, whether it is opened,
// examined and focused and where it is, then the bar's prompts; they follow the opening.
TEST_F(LootMenuTest, TheDumpListsTheRowsItemsAndTheBarsPrompts)
{
    LootMenu& menu = Open({Container("bag", {Plain("a"), Plain("b")})});
    Start();
    // Reads the item's place when called, so the expected text uses the current position of the
    // row even while it is still sliding in.
    const auto at = [&menu](size_t index) {
        const fpRect& r = menu.ItemAt(index)->screenRect;
        return " at=" + std::to_string(std::lround(r.x)) + "," + std::to_string(std::lround(r.y));
    };
    EXPECT_EQ(DumpAfterMissionScreen(menu, "loot"),
              (std::vector<std::string>{"lootitem 0 bag closed examined focused" + at(0), "lootprompt menu_cancel ",
                                        "lootprompt menu_accept Open"}));
    // Another kind's name adds nothing.
    EXPECT_TRUE(DumpAfterMissionScreen(menu, "experience").empty());
    menu.OnAccept();
    FinishOpening();
    // The new item "b" has not been looked at until now; with it examined the menu is done, and
    // the accept prompt reads Continue.
    Focus(1);
    EXPECT_EQ(DumpAfterMissionScreen(menu, "loot"),
              (std::vector<std::string>{"lootitem 0 a opened examined" + at(0),
                                        "lootitem 1 b opened examined focused" + at(1), "lootprompt menu_cancel ",
                                        "lootprompt menu_accept Continue"}));
}

// A closed item is reported before an unseen one. The text goes from "Still closed" to "Not seen"
// to empty, and only then does back leave the menu.
TEST_F(LootMenuTest, BackSaysWhatIsLeftAndOnlyClosesWhenAllIsOpenedAndSeen)
{
    LootMenu& menu = Open({Container("bag", {Plain("a"), Plain("b")})});
    Start();
    // The press counts as handled although it does not close anything, because it has put the
    // reason on the status bar.
    EXPECT_TRUE(Press("menu_cancel"));
    EXPECT_EQ(menu.statusBar->text, "Still closed");
    EXPECT_FALSE(menu.closed || menu.IsClosing());
    menu.OnAccept();
    FinishOpening();
    // "b" joined the row but was not looked at yet.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    // No second press was needed: the text shown after the first attempt follows the state of the
    // row.
    EXPECT_EQ(menu.statusBar->text, "Not seen");
    EXPECT_TRUE(Press("menu_cancel"));
    EXPECT_FALSE(menu.closed || menu.IsClosing());
    EXPECT_EQ(menu.statusBar->text, "Not seen");
    Focus(1);
    EXPECT_TRUE(menu.done);
    EXPECT_EQ(menu.statusBar->text, "");
    EXPECT_TRUE(Press("menu_cancel"));
    EXPECT_TRUE(menu.closed || menu.IsClosing());
}

// An opened item answers its activation with the select cue and a press pulse; a closed one plays
// the same cue as it starts to open.
TEST_F(LootMenuTest, ActivatingAnItemPlaysTheSelectCueWhetherItIsOpenOrClosed)
{
    RecordingSoundPlayer sound;
    components_.sound = &sound;
    LootMenu& menu = Open({Plain("pistol"), Container("bag", {Plain("a")})});
    Start();
    // Opening an item may play other cues as well, so only the select cue is counted. The count
    // runs over the whole test.
    const auto selects = [&sound] {
        int count = 0;
        for (const RecordingSoundPlayer::Call& call : sound.Calls(RecordingSoundPlayer::Kind::Play))
            count += call.cue == LootMenuItem::kSelectSound ? 1 : 0;
        return count;
    };
    LootMenuItem* plain = menu.ItemAt(0);
    ASSERT_TRUE(plain->opened);
    // There is nothing to open here, so the activation gives feedback only and starts no delay.
    plain->OnActivate();
    EXPECT_EQ(selects(), 1);
    EXPECT_GT(plain->pressPulse, 0.0f);
    EXPECT_FALSE(menu.IsOpening());

    Focus(1);
    LootMenuItem* bag = menu.ItemAt(1);
    ASSERT_FALSE(bag->opened);
    bag->OnActivate();
    EXPECT_EQ(selects(), 2);
    EXPECT_TRUE(menu.IsOpening());
    // The recorder is a local of this test, while the components and the menu last until the
    // fixture is destroyed, so the pointer is taken back before the recorder goes.
    components_.sound = nullptr;
}

TEST_F(LootMenuTest, NothingAnswersInputWhileAnItemOpens)
{
    LootMenu& menu = Open({Container("bag", {Plain("a")}), Plain("b")});
    Start();
    menu.OnAccept();
    ASSERT_TRUE(menu.IsOpening());
    // Input is refused outright during the delay, so the result is false, unlike a blocked cancel,
    // which is handled and explained.
    EXPECT_FALSE(Press("skip"));
    EXPECT_FALSE(Press("menu_cancel"));
    // The cancel is dropped and not kept for the time after the opening.
    EXPECT_FALSE(menu.closeAttempted);
    // The accept prompt hides while the focused item opens.
    Step();
    EXPECT_TRUE(AcceptEntry().hidden);
}

// The chest becomes the bag and z, the bag becomes x and y, and the box becomes w, which gives x,
// y, z, w, v. Three containers are opened, yet the sound is asked for once.
TEST_F(LootMenuTest, SkipOpensNestedContainersInOnePassAndPlaysOneSound)
{
    LootMenu& menu = Open({Container("chest", {Container("bag", {Plain("x"), Plain("y")}), Plain("z")}),
                           Container("box", {Plain("w")}), Plain("v")});
    Start();
    EXPECT_TRUE(Press("skip"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"x", "y", "z", "w", "v"}));
    for (size_t i = 0; i < menu.ItemCount(); ++i) {
        EXPECT_TRUE(menu.ItemAt(i)->opened) << i;
        // Skipping marks the items as examined too, so the menu is done without each having had
        // the focus.
        EXPECT_TRUE(menu.ItemAt(i)->examined) << i;
    }
    EXPECT_TRUE(menu.done);
    EXPECT_EQ(Sounds(LootMenu::kSkipSound), 1);
    // Once done, "skip" is left to others.
    EXPECT_FALSE(Press("skip"));
    EXPECT_EQ(Sounds(LootMenu::kSkipSound), 1);
}

TEST_F(LootMenuTest, TheMoneyOfEveryContentEntryIsCreditedOnceWhenItsContainerOpens)
{
    struct Case
    {
        const char* name;
        std::vector<LootListEntry> entries;
        bool skip;
        // The stash expected after the skip or after the first closed container has opened, before
        // the rest is skipped.
        int32_t money;
    };
    // Money counts wherever it stands in the contents: 25 and 5 around another entry give 30. The
    // purse of 100 is in the row from the start and needs no opening. Opening the outer crate pays
    // its own 2, while the 7 inside the bag waits until the bag is opened.
    const Case cases[] = {
        {"money second, opened", {Container("crate", {Plain("slot"), Plain("coins", 3, 40)})}, false, 40},
        {"money second, skipped", {Container("crate", {Plain("slot"), Plain("coins", 3, 40)})}, true, 40},
        {"money first and third",
         {Container("crate", {Plain("coins", 3, 25), Plain("slot"), Plain("more", 3, 5)})},
         false,
         30},
        {"money shown from the start", {Plain("purse", 3, 100), Container("crate", {Plain("slot")})}, false, 100},
        {"nested money waits for its own container",
         {Container("crate", {Container("bag", {Plain("coins", 3, 7)}), Plain("more", 3, 2)})},
         false,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session is shared by the cases, so the money of the case before has to be removed.
        session_.persistent->Stash.Money = 0;
        LootMenu& menu = Open(c.entries);
        Start();
        if (c.skip) {
            EXPECT_TRUE(Press("skip"));
        } else {
            // Opens only the first closed item. The loop has to stop there, since the row now
            // holds different items and a nested container would be opened too.
            for (size_t i = 0; i < menu.ItemCount(); ++i)
                if (!menu.ItemAt(i)->opened) {
                    Focus(i);
                    menu.OnAccept();
                    FinishOpening();
                    break;
                }
        }
        EXPECT_EQ(Money(), c.money);
        // Everything else opened too, and a second menu on the same list: nothing is paid twice.
        Press("skip");
        // The total includes nested money: for the last case 2 and 7 make 9, of which 7 is paid
        // only by this skip.
        const int32_t total = static_cast<int32_t>(list_->TotalAmount());
        EXPECT_EQ(Money(), total);
        // A new menu knows nothing of the old one, so the payment has to be remembered outside the
        // menu for the total to stay the same.
        menu_ = std::make_shared<LootMenu>(&components_, list_);
        Start();
        Press("skip");
        EXPECT_EQ(Money(), total);
    }
}

TEST_F(LootMenuTest, CreditedMoneyStopsAtTheCampaignLimit)
{
    // There is room for 10 of the 40, so the remaining 30 are lost and the stash stops exactly at
    // the limit.
    session_.persistent->Stash.Money = CampaignRules::kMaxMoney - 10;
    Open({Container("crate", {Plain("slot"), Plain("coins", 3, 40)})});
    Start();
    Press("skip");
    EXPECT_EQ(Money(), CampaignRules::kMaxMoney);
}

// The highest rarity found at any depth picks the look. In the nested case the bag holds 0
// directly and 2 inside the box, so 2 wins; a negative rarity is raised to 0.
TEST_F(LootMenuTest, TheBestRarityInsideChoosesTheSoundDelayAndFlash)
{
    struct Case
    {
        const char* name;
        LootListEntry container;
        int32_t rarity;
        const char* sound;
        float delay;
        PackedColor flash;
        float shake;
        float fade;
    };
    const PackedColor white(255, 255, 255, 255);
    // The delay of 0.001 seconds is shorter than one frame, so those containers open on the next
    // step.
    const Case cases[] = {
        {"common", Container("bag", {Plain("a", 0)}), 0, "open_loot", 0.5f, PackedColor(255, 255, 100, 255), 0.3f,
         0.2f},
        {"negative counts as common", Container("bag", {Plain("a", -3)}), 0, "open_loot", 0.5f,
         PackedColor(255, 255, 100, 255), 0.3f, 0.2f},
        {"default", Container("bag", {Plain("a", 1), Plain("b", 0)}), 1, "open_bag", 0.001f, white, 0.0f, 0.0f},
        {"rare, nested", Container("bag", {Plain("a", 0), Container("box", {Plain("b", 2)})}), 2, "open_rare_loot",
         1.0f, PackedColor(255, 100, 255, 255), 0.6f, 0.5f},
        {"money", Container("bag", {Plain("a", 3)}), 3, "open_bag", 0.001f, white, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sounds counts the requests of the session, and "open_bag" is expected by more than one
        // case, so the earlier requests have to go.
        session_.soundRequests.clear();
        LootMenu& menu = Open({c.container});
        Start();
        LootMenuItem& item = *menu.ItemAt(0);
        EXPECT_EQ(item.rarity, c.rarity);
        menu.OnAccept();
        EXPECT_EQ(Sounds(c.sound), 1);
        // Sound, delay and flash colour are settled when the opening starts and are read before
        // any further frame; shake and fade are compared after the opening has finished.
        EXPECT_FLOAT_EQ(menu.openDelayLength, c.delay);
        EXPECT_EQ(menu.flashColor, c.flash);
        FinishOpening();
        EXPECT_FLOAT_EQ(menu.shakeLength, c.shake);
        EXPECT_FLOAT_EQ(menu.fadeLength, c.fade);
    }
}

TEST_F(LootMenuTest, AnEntryRarityIsTheBestOfItsContentsOrFourWithoutAny)
{
    struct Case
    {
        const char* name;
        LootListEntry entry;
        int32_t rarity;
    };
    // An entry without contents gets the plain value whatever its own rarity, here 2. With
    // contents the maximum counts, starting at 0, so -1 and -5 give 0; the last case passes
    // through box and tin to reach the 2.
    const Case cases[] = {
        {"plain, even when rare", Plain("a", 2), kLootPlainRarity},
        {"negative contents", Container("bag", {Plain("a", -1), Plain("b", -5)}), 0},
        {"the best of several", Container("bag", {Plain("a", 1), Plain("b", 3), Plain("c", 0)}), 3},
        {"deep inside", Container("bag", {Container("box", {Container("tin", {Plain("x", 2)})})}), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LootEntryMaxRarity(c.entry), c.rarity) << c.name;
    // Values outside the known range give a null pointer, so a caller has to check before using
    // the look.
    EXPECT_EQ(FindLootRarityLook(5), nullptr);
    EXPECT_EQ(FindLootRarityLook(-1), nullptr);
    // The plain rarity does have a look, only without an opening effect.
    EXPECT_EQ(FindLootRarityLook(kLootPlainRarity)->openEffect, nullptr);
}

TEST_F(LootMenuTest, TheOverlayDarkensOnlyWithTheScreenFlashButTheFadeAlwaysRuns)
{
    LootMenu& menu = Open({Plain("a")});
    struct Case
    {
        const char* name;
        bool flashScreen;
        float delay;
        float fade;
        bool shown;
        // Compared only when an overlay is expected, with a tolerance of 1 for rounding.
        uint8_t alpha;
    };
    // With 0.25 of 0.5 seconds left the darkening is halfway, and half of 255 rounds to 128. A
    // fade with 0.45 of 0.5 seconds left is still at full strength, with or without the screen
    // flash.
    const Case cases[] = {
        {"darkening halfway", true, 0.25f, 0.0f, true, 128},
        {"no darkening without the flash", false, 0.25f, 0.0f, false, 0},
        {"fade held at full", true, 0.0f, 0.45f, true, 255},
        {"fade held without the flash", false, 0.0f, 0.45f, true, 255},
        {"fade gone", false, 0.0f, 0.0f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The times are written straight into the menu and no frame runs in between, so
        // OverlayColor is tested on exactly these values.
        menu.openDelay = c.delay;
        menu.openDelayLength = 0.5f;
        menu.fadeTime = c.fade;
        menu.fadeLength = 0.5f;
        menu.flashColor = PackedColor(255, 100, 255, 255);
        const std::optional<PackedColor> overlay = menu.OverlayColor(c.flashScreen);
        ASSERT_EQ(overlay.has_value(), c.shown);
        if (c.shown)
            EXPECT_NEAR(overlay->a(), c.alpha, 1);
    }
    // Late in the fade the flash colour thins out, premultiplied.
    menu.openDelay = 0.0f;
    menu.fadeTime = 0.1f;
    const PackedColor late = *menu.OverlayColor(false);
    EXPECT_LT(late.a(), 255);
    // Premultiplied channels are scaled by the alpha: a red of 255 ends up at the alpha itself,
    // while the green of 100 stays below the red.
    EXPECT_LE(late.r(), late.a());
    EXPECT_LT(late.g(), late.r());
}

TEST_F(LootMenuTest, TheRowScrollsSidewaysAndFindsTheItemNearADragWithAnyNumberOfItems)
{
    // The name's beginning selects the registered type. The shared pointer has to stay in scope,
    // since the area below is only a plain pointer into it.
    const std::shared_ptr<MenuItem> made = MakeRegisteredItem("lootscrollarea_x");
    auto* area = dynamic_cast<LootScrollArea*>(made.get());
    ASSERT_NE(area, nullptr);
    EXPECT_FLOAT_EQ(area->scrollFactorX, LootScrollArea::kAcrossFactor);
    EXPECT_FLOAT_EQ(area->scrollFactorY, LootScrollArea::kDownFactor);
    // No drag has happened yet, so there is no item to remember.
    EXPECT_EQ(area->lastScrolledIndex, LootScrollArea::kNoIndex);

    struct Case
    {
        std::vector<LootListEntry> entries;
        float scroll;
        int32_t index;
    };
    // Converting a NaN or a huge float straight to an integer is undefined in C++, so such scrolls
    // have to be caught first: NaN gives 0, and far values give the first or last item.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<LootListEntry> one = {Plain("a")};
    const std::vector<LootListEntry> three = {Plain("a"), Plain("b"), Plain("c")};
    // Three items 400 apart: the halfway points lie at 200 and 600.
    const Case cases[] = {
        {one, 0.0f, 0},     {one, 350.0f, 0},   {one, -350.0f, 0},  {one, nan, 0},
        {three, 0.0f, 0},   {three, 199.0f, 0}, {three, 200.0f, 1}, {three, 599.0f, 1},
        {three, 600.0f, 2}, {three, 1e30f, 2},  {three, -1e30f, 0}, {three, nan, 0},
    };
    // A halfway point belongs to the later item: 199 still gives item 0 and 200 gives item 1. With
    // a single item any scroll gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries.size() << " items at " << c.scroll);
        LootMenu& menu = Open(c.entries);
        EXPECT_EQ(menu.row->IndexNearScroll(c.scroll), c.index);
    }
}

TEST_F(LootMenuTest, DraggingOneItemKeepsItFocusedAndInPlace)
{
    LootMenu& menu = Open({Plain("a")});
    Start();
    LootScrollArea& row = *menu.row;
    const fpRect area = row.screenRect;
    UserInput drag;
    // The drag starts 10 units inside the row's corner, so that it belongs to the row. The pointer
    // position then stays put, and only the delta changes between the calls.
    drag.dragging = true;
    drag.dragStartX = area.x + 10.0f;
    drag.dragStartY = area.y + 10.0f;
    drag.pointerX = drag.dragStartX;
    drag.pointerY = drag.dragStartY;
    for (float delta : {0.0f, -120.0f, -300.0f}) {
        drag.pointerDeltaX = delta;
        menu.HandleInput(drag);
        // With one item there is no distance to scroll over, so a division by that distance would
        // show up here as a value that is not finite.
        EXPECT_TRUE(std::isfinite(row.wantedOffset.x));
        EXPECT_EQ(menu.FocusedItem(), menu.ItemAt(0));
    }
    // The drag did reach the row: the index has left its initial kNoIndex.
    EXPECT_EQ(row.lastScrolledIndex, 0);
    UserInput release;
    release.pointerReleased = true;
    menu.HandleInput(release);
    EXPECT_FALSE(row.dragActive);
    for (int i = 0; i < 300; ++i)
        Step();
    // After five seconds of frames the wanted place is compared exactly, while the shown one only
    // approaches it and gets a tolerance.
    EXPECT_FLOAT_EQ(row.wantedOffset.x, 0.0f);
    EXPECT_NEAR(row.shownOffset.x, 0.0f, 1.0f);
}

TEST_F(LootMenuTest, TheRowSlidesInFromTheRightAndFollowsTheFocus)
{
    LootMenu& menu = Open({Plain("a"), Plain("b"), Plain("c")});
    LootScrollArea& row = *menu.row;
    // Checked before the first frame, while the row is still at its starting offset.
    EXPECT_FLOAT_EQ(row.shownOffset.x, LootMenu::kSlideInShare * row.layoutRect.width);
    for (int i = 0; i < 300; ++i)
        Step();
    EXPECT_NEAR(row.shownOffset.x, 0.0f, 1.0f);
    Focus(2);
    // The wanted offset is the item's index times the spacing, two spacings for index 2. It is
    // checked instead of the shown offset, which has had only one frame to follow.
    EXPECT_FLOAT_EQ(row.wantedOffset.x, 2.0f * LootMenu::kItemSpacing);
    EXPECT_FLOAT_EQ(row.wantedOffset.y, 0.0f);
}

} // namespace
} // namespace qrn::test
