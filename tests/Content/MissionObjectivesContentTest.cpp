// The bundle's mission briefing: the objectives layout holds every child the screen looks up,
// with the bundle's fonts and strings; the sample encounter's objectives are listed, each line
// with its button and text; the prompt strip has its three prompts.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/MissionDescriptionScreen.h"
#include "Game/Hud/Menus/MissionObjectiveItem.h"
#include "Game/Hud/Menus/MissionObjectivesMenu.h"
#include "Game/Hud/Menus/MissionObjectivesScreen.h"
#include "Game/Persistence/Persistent.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

// Everything the menu reads is put into the session here, before any test body builds the menu.
// The difficulty name feeds the label that is expected to read "Difficulty: Regular".
class MissionObjectivesContentTest : public HudContentFixture
{
protected:
    MissionObjectivesContentTest()
    {
        session_.persistent = std::make_shared<Persistent>();
        session_.persistent->Summary.DifficultyName = "Regular";
        // The map holds a single node with id 3, and CurrentNode must name that same id. Through
        // it the menu finds the encounter "cowbot_outpost", which gives the header key
        // encounter_cowbot_outpost_name and the two objectives.
        session_.spaceMap.Assign("sector", {SpaceMapNode(3, "outpost", "cowbot_outpost", fpVector2(0.0f, 0.0f))}, {});
        session_.persistent->CurrentNode = 3;
    }

    // Gives null both for a missing child and for a child of another type, so one null check after
    // it covers both cases.
    static const Label* LabelOf(const MenuItem* item) { return dynamic_cast<const Label*>(item); }

    // Built from the inherited components and assets, before the constructor body runs, so the
    // strings and fonts are in place when a test creates its menu.
    BundleTexts texts_{components_, assets_};
};

TEST_F(MissionObjectivesContentTest, TheBriefingShowsTheSampleEncountersObjectivesWithTheBundlesLayouts)
{
    auto menu = std::make_shared<MissionObjectivesMenu>(&components_, &session_);
    const MissionObjectivesScreen& screen = *menu->objectives;
    EXPECT_TRUE(screen.HasAnimation("intro"));
    const Label* difficulty = LabelOf(screen.FindChild(MissionObjectivesScreen::kDifficultyLabel));
    ASSERT_NE(difficulty, nullptr);
    EXPECT_NE(difficulty->font, nullptr);
    EXPECT_EQ(difficulty->BuildText(), "Difficulty: Regular");
    const Label* header = LabelOf(screen.FindChild("label_header"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->textKey, "encounter_cowbot_outpost_name");
    ASSERT_NE(screen.listPanel, nullptr);
    // Stops the test on a wrong count, because the lines below index items 0 and 1 directly.
    ASSERT_EQ(screen.items.size(), 2u);
    EXPECT_EQ(LabelOf(screen.items[0]->FindChild("label_objective"))->BuildText(), "Defeat the cowbots");
    EXPECT_EQ(LabelOf(screen.items[1]->FindChild("label_objective"))->BuildText(), "Get the crew back to the ship");
    for (const auto& item : screen.items) {
        EXPECT_NE(dynamic_cast<const Button*>(item->button), nullptr);
        EXPECT_NE(LabelOf(item->FindChild("label_objective"))->font, nullptr);
        // Inside the list panel, one under the other.
        EXPECT_GE(item->screenRect.y, screen.listPanel->screenRect.y);
        // Together with the check of the top edge this keeps each row wholly within the panel's
        // height; a further objective or a taller row would have to fit as well.
        EXPECT_LE(item->screenRect.Bottom(), screen.listPanel->screenRect.Bottom());
    }
    // The second row starts exactly where the first one ends, so the rows neither overlap nor
    // leave a gap.
    EXPECT_FLOAT_EQ(screen.items[1]->screenRect.y, screen.items[0]->screenRect.Bottom());
    const IndicatorBar* bar = menu->description->bar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->entries.size(), 3u);
    for (const char* key : {"menu_mission_difficulty_set", "loadout_title"})
        EXPECT_TRUE(texts_.strings.HasString(key)) << key;
}

} // namespace
} // namespace qrn::test
