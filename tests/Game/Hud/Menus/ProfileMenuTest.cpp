/*
 * Runs the profile menu over three save slots and checks what it shows and what it changes. A test
 * fills the slots in memory, or writes real save files and scans them, and only then opens the
 * menu; after that it presses actions and runs frames, as focus, prompts and a confirmed erase
 * follow in an update. Choosing and going back arrive as counted callbacks, while the picked slot
 * and whether to load it are read from the profiles and settings. The last test covers where the
 * list and its slots stand.
 */
#include "Game/Hud/Menus/ProfileMenu.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/Menus/ProfileScrollArea.h"
#include "Game/Hud/Menus/ProfileSlot.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SaveGame.h"

#include "tests/Game/Hud/Menus/FrontMenusFixture.h"

namespace qrn {
namespace profile_menu_test {

// What a slot shows: header, play time, difficulty.
struct SlotTexts
{
    std::string header, time, difficulty;
    bool operator==(const SlotTexts&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of SlotTexts; a
// failed comparison then prints the three texts.
void PrintTo(const SlotTexts& t, std::ostream* os)
{
    *os << "{" << t.header << " | " << t.time << " | " << t.difficulty << "}";
}

class ProfileMenuTest : public test::FrontMenusFixture
{
protected:
    ProfileMenuTest()
    {
        test::DefineDifficulty("Regular", "regular");
        // A campaign keeps a log of every quest.
        TableOf<QuestDefinition>().Clear();
        // The definition table is global, so it is cleared before this quest is added and again in
        // the destructor, to keep quests from leaking between tests.
        test::Define<QuestDefinition>("main_quest");
    }
    ~ProfileMenuTest() override { TableOf<QuestDefinition>().Clear(); }

    std::shared_ptr<ProfileMenu> Open()
    {
        auto menu = std::make_shared<ProfileMenu>(&content_.components, nullptr, &system_);
        // The callbacks capture the fixture, so the menu must not outlive the test.
        menu->chosen = [this] { ++chosen_; };
        menu->back = [this] { ++backs_; };
        return menu;
    }
    // The save of that slot through the game's own writer.
    void WriteSave(int slot, double playTime)
    {
        // The save goes to the current slot, so this also leaves the given slot selected; tests
        // rely on that for the starting focus.
        SelectProfile(profiles_, slot);
        // Rebuilt from empty, so a second call in the same test does not add the names twice.
        profiles_.FileNames.clear();
        for (int i = 0; i < ProfileSaves::kSlotCount; ++i)
            profiles_.FileNames.push_back(ProfileSaveFileName(i));
        Persistent campaign;
        campaign.Summary.DifficultyName = "Regular";
        campaign.Summary.PlayTime = playTime;
        // Marks the slot as used; a new campaign would show as an empty slot.
        campaign.Summary.NewCampaign = false;
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(WriteSaveGame(profiles_, campaign, GameSessionState{}, nullptr, false));
    }
    static std::filesystem::path SavePath(const std::string& name)
    {
        return FileHandler::GetPath(name, FileHandler::SaveRoot);
    }
    static void FlipLastByte(const std::string& name)
    {
        // The inner scope closes the input before the same file is opened again and truncated.
        std::vector<char> bytes;
        {
            std::ifstream in(SavePath(name), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_FALSE(bytes.empty());
        // Changes a single bit and keeps the length, so only a check of the content can notice the
        // damage.
        bytes.back() ^= 0x01;
        std::ofstream out(SavePath(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    SlotTexts Texts(const ProfileMenu& menu, int slot) const
    {
        const ProfileSlot& button = *menu.GetSlots().at(static_cast<size_t>(slot));
        return {TextOf(button.FindChild("label_header")), TextOf(button.FindChild("label_time")),
                TextOf(button.FindChild("label_difficulty"))};
    }
    static int32_t Focused(const ProfileMenu& menu) { return menu.list->GetNavigator().GetFocusedIndex(); }

    int chosen_ = 0;
    int backs_ = 0;
};

TEST_F(ProfileMenuTest, SlotsShowTheirCampaignsEmptySlotsAndBrokenSaves)
{
    struct Case
    {
        const char* what;
        bool newCampaign;
        bool readable;
        // In seconds: 3725 is 1 h, 2 min and 5 s, and 360059 is 100 h and 59 s, which shows that
        // the hours may grow past two digits.
        double playTime;
        SlotTexts expected;
    } cases[] = {
        {"empty", true, true, 0.0, {"Empty slot", "No save", ""}},
        {"used", false, true, 3725.0, {"Profile 2", "01:02:05", "Regular"}},
        {"a hundred hours", false, true, 360000.0 + 59.0, {"Profile 2", "100:00:59", "Regular"}},
        {"corrupt", false, false, 0.0, {"Profile 2 - Corrupt", "This profile could not be read", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left in the slot. The menu is opened afresh for each case,
        // after the slot is filled.
        profiles_.Slots[1].Reset();
        profiles_.Slots[1].Summary.NewCampaign = c.newCampaign;
        profiles_.Slots[1].Summary.DifficultyName = "Regular";
        profiles_.Slots[1].Summary.PlayTime = c.playTime;
        profiles_.Slots[1].Readable = c.readable;
        const std::shared_ptr<ProfileMenu> menu = Open();
        ASSERT_EQ(menu->GetSlots().size(), 3u);
        EXPECT_EQ(Texts(*menu, 1), c.expected);
        // The others are empty, numbered or not.
        EXPECT_EQ(Texts(*menu, 0), (SlotTexts{"Empty slot", "No save", ""}));
    }
}

TEST_F(ProfileMenuTest, SavesFromTheRealWriterShowAsCampaignsAndAFlippedByteAsCorrupt)
{
    WriteSave(0, 42.0);
    SelectProfile(profiles_, 0);
    // Brings what is on disk into the slots; the menu itself shows only what the slots hold.
    ScanProfileSaves(profiles_);
    EXPECT_EQ(Texts(*Open(), 0), (SlotTexts{"Profile 1", "00:00:42", "Regular"}));

    FlipLastByte(ProfileSaveFileName(0));
    ScanProfileSaves(profiles_);
    const std::shared_ptr<ProfileMenu> menu = Open();
    EXPECT_EQ(Texts(*menu, 0), (SlotTexts{"Profile 1 - Corrupt", "This profile could not be read", ""}));
    // A broken slot can still be picked; the front end then reports it.
    Frames(*menu, 1);
    EXPECT_TRUE(Press(*menu, "menu_accept"));
    Frames(*menu);
    EXPECT_EQ(chosen_, 1);
    // A broken slot still counts as one to load, unlike an empty one, which would start a new
    // game.
    EXPECT_TRUE(settings_.GetBool("Game.LoadSaveGame"));
}

TEST_F(ProfileMenuTest, FocusStartsOnTheCurrentSlotAndOnlyTheFocusedSlotIsSelected)
{
    profiles_.Slots[2].Summary.NewCampaign = false;
    profiles_.Slots[2].Summary.DifficultyName = "Regular";
    SelectProfile(profiles_, 2);
    // Set to another slot beforehand, so the 2 read further down can only come from the choice,
    // and the focus on 2 only from the selected profile.
    settings_.SetValue("Session.CurrentProfile", Variant(0));
    const std::shared_ptr<ProfileMenu> menu = Open();
    EXPECT_EQ(Focused(*menu), 2);
    // The list opens already scrolled to the focused slot and does not glide there.
    EXPECT_EQ(menu->list->shownOffset.y, menu->list->wantedOffset.y);

    // A press on another slot's button does nothing.
    menu->GetSlots()[0]->Activate();
    Frames(*menu);
    // Only the focused slot answers to its button; otherwise a press on slot 0 would both choose
    // and select it.
    EXPECT_EQ(chosen_, 0);
    EXPECT_EQ(profiles_.CurrentSlot, 2);

    menu->GetSlots()[2]->Activate();
    EXPECT_EQ(chosen_, 1);
    EXPECT_EQ(settings_.GetInt("Session.CurrentProfile"), 2);
    EXPECT_TRUE(settings_.GetBool("Game.LoadSaveGame"));

    // Moving up to an empty slot and accepting starts a new game there.
    EXPECT_TRUE(Press(*menu, "menu_up"));
    Frames(*menu, 1);
    ASSERT_EQ(Focused(*menu), 1);
    menu->OnAcceptPrompt();
    EXPECT_EQ(chosen_, 2);
    EXPECT_EQ(profiles_.CurrentSlot, 1);
    // Slot 1 holds no campaign, so the flag set by the choice before is taken back.
    EXPECT_FALSE(settings_.GetBool("Game.LoadSaveGame"));
}

TEST_F(ProfileMenuTest, ThePromptsOfferEraseOnlyOnACampaignAndHideBackWhileAQuestionIsOpen)
{
    profiles_.Slots[1].Summary.NewCampaign = false;
    profiles_.Slots[1].Summary.DifficultyName = "Regular";
    const std::shared_ptr<ProfileMenu> menu = Open();
    ASSERT_NE(menu->bar, nullptr);
    ASSERT_EQ(menu->bar->entries.size(), 3u);
    EXPECT_EQ(menu->bar->entries[ProfileMenu::kBackEntry].actionName, "menu_cancel");
    EXPECT_EQ(menu->bar->entries[ProfileMenu::kEraseEntry].actionName, "menu_sell");
    EXPECT_EQ(menu->bar->entries[ProfileMenu::kSelectEntry].actionName, "menu_accept");

    Frames(*menu, 1);
    // The focus is on an empty slot, so there is nothing to erase. The entry is marked omitted but
    // stays in the vector, which keeps the entry constants valid as indices.
    EXPECT_TRUE(menu->bar->entries[ProfileMenu::kEraseEntry].omitted);
    menu->list->FocusIndex(1);
    Frames(*menu, 1);
    EXPECT_FALSE(menu->bar->entries[ProfileMenu::kEraseEntry].omitted);
    EXPECT_FALSE(menu->bar->entries[ProfileMenu::kBackEntry].hidden);

    menu->ConfirmErase();
    ASSERT_EQ(popups_.GetPopups().size(), 1u);
    Frames(*menu, 1);
    // The prompt follows the popup queue on each update: hidden while the question is open, back
    // one frame after it is gone.
    EXPECT_TRUE(menu->bar->entries[ProfileMenu::kBackEntry].hidden);
    popups_.RemovePopup(popups_.GetOldest());
    Frames(*menu, 1);
    EXPECT_FALSE(menu->bar->entries[ProfileMenu::kBackEntry].hidden);
}

TEST_F(ProfileMenuTest, ErasingWaitsForYesAndTheNextUpdateThenEmptiesTheSlotAndItsFiles)
{
    WriteSave(1, 30.0);
    // A second write keeps the first as the backup.
    WriteSave(1, 60.0);
    ASSERT_TRUE(std::filesystem::exists(SavePath("savegame_001.dat.backup")));
    ScanProfileSaves(profiles_);
    const std::shared_ptr<ProfileMenu> menu = Open();
    // WriteSave() left slot 1 selected, so the focus starts there.
    ASSERT_EQ(Focused(*menu), 1);

    // 0 is the answer no, and -1 stands here for closing the question without an answer; neither
    // may erase anything.
    for (const int answer : {0, -1}) {
        SCOPED_TRACE(answer);
        menu->ConfirmErase();
        const auto question = std::dynamic_pointer_cast<BasicPopup>(popups_.GetOldest());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->title, "Erase profile");
        EXPECT_EQ(question->value, ProfileMenu::kEraseLockSeconds);
        if (answer >= 0)
            question->Choose(answer);
        else
            question->Close();
        popups_.RemovePopup(question);
        // Two updates would be enough for a wrongly pending erase to run.
        Frames(*menu, 2);
        // The 60 s of the second write; the first, with 30 s, is the backup.
        EXPECT_EQ(Texts(*menu, 1).time, "00:01:00");
        EXPECT_TRUE(std::filesystem::exists(SavePath("savegame_001.dat")));
    }

    menu->ConfirmErase();
    const auto question = std::dynamic_pointer_cast<BasicPopup>(popups_.GetOldest());
    ASSERT_NE(question, nullptr);
    // The yes only marks the slot for erasing. The files are still there until the next update.
    ASSERT_TRUE(question->Choose(1));
    // Nothing goes inside the popup's answer.
    EXPECT_TRUE(std::filesystem::exists(SavePath("savegame_001.dat")));
    popups_.RemovePopup(question);
    Frames(*menu, 1);
    EXPECT_FALSE(std::filesystem::exists(SavePath("savegame_001.dat")));
    EXPECT_FALSE(std::filesystem::exists(SavePath("savegame_001.dat.backup")));
    EXPECT_EQ(Texts(*menu, 1), (SlotTexts{"Empty slot", "No save", ""}));
    EXPECT_FALSE(menu->hasCampaign[1]);
    // The prompts follow from the next frame.
    Frames(*menu, 1);
    EXPECT_TRUE(menu->bar->entries[ProfileMenu::kEraseEntry].omitted);
    // -1 means that no slot is waiting to be erased, so later updates leave the files alone.
    EXPECT_EQ(menu->pendingErase, -1);
    // The focus is back on the list.
    EXPECT_EQ(menu->GetNavigator().GetFocused().get(), menu->list);
}

TEST_F(ProfileMenuTest, CancelPlaysTheCancelCueAndGoesBack)
{
    const std::shared_ptr<ProfileMenu> menu = Open();
    EXPECT_TRUE(Press(*menu, "menu_cancel"));
    EXPECT_EQ(backs_, 1);
    // Exactly one cue: going back must not play the accept sound or the same cue twice.
    EXPECT_EQ(CuesPlayed(), std::vector<std::string>{"menu_cancel"});
}

TEST_F(ProfileMenuTest, TheListStandsOnTheMainMenusColumn)
{
    struct Case
    {
        float width;
        bool dynamic;
        // Without the dynamic width the centre is half the width. With it, the centre moves right
        // of the middle by 100, 480, 0 and 500 for the widths 800, 1920, 500 and 4000. At 800 a
        // list of 600 then just touches the right edge, 500 + 300.
        float centre;
    } cases[] = {
        {800.0f, true, 500.0f},   {1920.0f, true, 1440.0f}, {800.0f, false, 400.0f},
        {1920.0f, false, 960.0f}, {500.0f, true, 250.0f},   {4000.0f, true, 2500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_FLOAT_EQ(MenuColumnCentre(0.0f, c.width, c.dynamic), c.centre);
        // The left edge is simply added, so a shifted area shifts the centre by the same amount.
        EXPECT_FLOAT_EQ(MenuColumnCentre(100.0f, c.width, c.dynamic), c.centre + 100.0f);
    }

    // Set before the menu is opened. The expected 1440 below is the table's value for a width of
    // 1920.
    test::Define<MenuDefinition>("default").MenuDynamicWidth = true;
    const std::shared_ptr<ProfileMenu> menu = Open();
    Frames(*menu, 1);
    const fpRect& list = menu->list->screenRect;
    EXPECT_FLOAT_EQ(list.x + list.width * 0.5f, 1440.0f);
    EXPECT_FLOAT_EQ(list.y, 100.0f);
    EXPECT_FLOAT_EQ(list.width, 600.0f);
    // The three slots stand as a block centred in the list above the prompt bar's height.
    for (int i = 0; i < 3; ++i) {
        const fpRect& slot = menu->GetSlots()[static_cast<size_t>(i)]->screenRect;
        EXPECT_FLOAT_EQ(slot.x, list.x);
        // The free height is 800 - 80 - 300 = 420, half of it above the block, so with the list at
        // 100 the slots stand at 310, 410 and 510.
        EXPECT_FLOAT_EQ(slot.y, list.y + (800.0f - 80.0f - 300.0f) * 0.5f + 100.0f * static_cast<float>(i));
    }
}

} // namespace profile_menu_test
} // namespace qrn
