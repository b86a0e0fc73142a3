/*
 * Checks which cutscenes the menu offers and that its buttons report the right ones. The first
 * test calls LastUnlockedPosition directly with a played value, profile slots and a table size.
 * The second stores the same kind of data in the settings and profiles, builds a menu on them and
 * compares its names, label keys and callbacks.
 */
#include "Game/Hud/Menus/CutsceneMenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Persistence/ProfileSaves.h"

#include "tests/Game/Hud/Menus/FrontMenuContent.h"

namespace qrn {
namespace cutscene_menu_test {

// How a test describes a slot: empty, a campaign in progress in a territory, or a finished one.
struct CutsceneMenuSlot
{
    bool inProgress = false;
    int32_t territory = 0;
    bool finished = false;
};

// Slots past the end of the list keep their defaults, and the list must not be longer than the
// profile's slots. NewCampaign is the inverse of inProgress, so a default CutsceneMenuSlot leaves
// the slot without a campaign in progress.
void CutsceneMenuFill(ProfileSaves& profiles, const std::vector<CutsceneMenuSlot>& slots)
{
    for (size_t i = 0; i < slots.size(); ++i) {
        SaveSummary& summary = profiles.Slots[i].Summary;
        summary.NewCampaign = !slots[i].inProgress;
        summary.HighestTerritoryIndex = slots[i].territory;
        summary.NewGamePlus = slots[i].finished;
    }
}

TEST(CutsceneMenuTest, UnlockedPositionsComeFromPlayedCutscenesAndProfiles)
{
    struct Case
    {
        const char* name;
        int64_t played;
        std::vector<CutsceneMenuSlot> slots;
        size_t tableSize;
        int64_t last;
    };
    // The result is a zero-based position. A campaign in progress gives its territory plus one, a
    // finished one gives 4, and the highest slot wins: finished and territory 5 make 6 in either
    // order. A played value of 3 stands without the slots, while 2 is raised by them. The table's
    // last position caps it all, so the largest territory must not overflow when one is added, and
    // an empty table gives -1.
    const Case cases[] = {
        {"fresh", 0, {}, 8, 0},
        {"territory 2 in progress", 0, {{true, 2, false}}, 8, 3},
        {"an empty slot's territory counts for nothing", 0, {{false, 5, false}}, 8, 0},
        {"played 3", 3, {}, 8, 3},
        {"played 3 ignores the slots", 3, {{true, 5, false}}, 8, 3},
        {"played 2 is raised by a slot", 2, {{true, 4, false}}, 8, 5},
        {"completed", 0, {{false, 0, true}}, 8, 4},
        {"completed, then territory 5", 0, {{false, 0, true}, {true, 5, false}}, 8, 6},
        // A finished campaign in a later slot must not take back what an earlier one unlocked.
        {"territory 5, then completed", 0, {{true, 5, false}, {false, 0, true}}, 8, 6},
        {"the largest int shows the table", 2147483647, {}, 8, 7},
        {"past the table", 0, {{true, 20, false}}, 8, 7},
        {"the largest territory", 0, {{true, 2147483647, false}}, 8, 7},
        {"a short table", 0, {{false, 0, true}}, 3, 2},
        {"no table", 0, {}, 0, -1},
    };
    for (const Case& c : cases) {
        ProfileSaves profiles;
        CutsceneMenuFill(profiles, c.slots);
        EXPECT_EQ(CutsceneMenu::LastUnlockedPosition(c.played, &profiles, c.tableSize), c.last) << c.name;
    }
    // Without profiles the played value alone decides.
    EXPECT_EQ(CutsceneMenu::LastUnlockedPosition(1, nullptr, 8), 1);
}

// The menu lists the unlocked cutscenes with their names' keys; a button plays its own cutscene.
TEST(CutsceneMenuTest, ButtonsListTheUnlockedCutscenesAndChooseTheirOwn)
{
    struct Case
    {
        int32_t played;
        std::vector<CutsceneMenuSlot> slots;
        std::vector<std::string> names;
    };
    // The last position is included: territory 2 gives position 3 and so four names, and the
    // largest int is cut to the six defined cutscenes.
    const Case cases[] = {
        {0, {}, {"c0"}},
        {0, {{}, {true, 2, false}}, {"c0", "c1", "c2", "c3"}},
        {2147483647, {}, {"c0", "c1", "c2", "c3", "c4", "c5"}},
    };
    for (const Case& c : cases) {
        test::FrontMenuContent content;
        content.DefineCutscenes(6);
        content.settings.SetValue(CutsceneMenu::kPlayedSetting, Variant(c.played));
        ProfileSaves profiles;
        CutsceneMenuFill(profiles, c.slots);
        SystemComponents system;
        // The system keeps a plain pointer, so the profiles are declared before it and before the
        // menu and outlive both.
        system.profileSaves = &profiles;
        auto menu = std::make_shared<CutsceneMenu>(&system, &content.Components());
        std::vector<std::string> chosen;
        menu->onCutsceneChosen = [&chosen](const std::string& name) { chosen.push_back(name); };
        menu->Update(FrameParams{});
        EXPECT_EQ(menu->cutsceneNames, c.names);
        ASSERT_EQ(menu->buttons.size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(menu->buttons[i]->innerLabel.lock()->textKey, "name_" + c.names[i]);
        // Pressing the buttons in order must give the names in order; a callback bound to a shared
        // or last name would repeat one of them.
        for (const std::shared_ptr<CompoundButton>& button : menu->buttons)
            button->Activate();
        EXPECT_EQ(chosen, c.names);
    }
}

} // namespace cutscene_menu_test
} // namespace qrn
