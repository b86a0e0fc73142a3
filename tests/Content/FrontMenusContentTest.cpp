// The bundle's profile and difficulty menus: their layouts build, the lists hold their slots and
// the difficulty list is the shipped visible difficulties.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Game/Hud/Menus/DifficultyBar.h"
#include "Game/Hud/Menus/DifficultyMenu.h"
#include "Game/Hud/Menus/DifficultyMenuSub.h"
#include "Game/Hud/Menus/ProfileMenu.h"
#include "Game/Hud/Menus/ProfileScrollArea.h"
#include "Game/Hud/Menus/ProfileSlot.h"
#include "Game/Persistence/ProfileSaves.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace {

// Opens the difficulty and profile menus over the bundle, runs a single update of a sixtieth of a
// second on each, and then compares their lists, labels and screen rectangles with fixed
// expectations. Both tests share one containment helper to show that the slots fit inside their
// list.
class FrontMenusContent : public test::HudContentFixture
{
protected:
    // Touching edges count as inside and there is no tolerance: a 1920 wide rectangle at x 0 fits
    // a 1920 wide outer one, but at x 0.5 it would not.
    static bool Inside(const fpRect& inner, const fpRect& outer)
    {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    }
};

TEST_F(FrontMenusContent, TheDifficultyMenuListsTheVisibleDifficultiesWithTheirBars)
{
    const auto menu = std::make_shared<DifficultyMenu>(&components_, true, 0, "Regular");
    menu->Update(FrameParams{1.0f / 60.0f, 0.0, false});
    // Compares the whole list, so an added, missing or reordered difficulty fails as well as a
    // renamed one.
    EXPECT_EQ(menu->names, (std::vector<std::string>{"Easy", "Regular", "Hard"}));
    EXPECT_EQ(menu->FocusedName(), "Regular");
    for (const std::shared_ptr<MenuItem>& slot : menu->list->children) {
        EXPECT_NE(slot->FindChild("label_header"), nullptr);
        EXPECT_TRUE(Inside(slot->screenRect, menu->list->screenRect));
    }
    const DifficultyMenuSub& details = *menu->details;
    for (const char* label : {"label_header", "label_description_header", "label_description", "label_bonus"})
        EXPECT_NE(details.FindChild(label), nullptr) << label;
    // Regular is the second difficulty: its bars show 1, 2, 2 and 2 pips.
    const std::array<uint32_t, 4> expected{1, 2, 2, 2};
    // The index runs over the menu's bars but also reads the four expected values, so a fifth bar
    // would need a fifth number there.
    for (size_t i = 0; i < details.bars.size(); ++i) {
        // Stops the test on a missing bar, because the next checks dereference it.
        ASSERT_NE(details.bars[i], nullptr) << DifficultyMenuSub::kBarNames[i];
        EXPECT_NE(details.bars[i]->description, nullptr);
        EXPECT_EQ(details.bars[i]->sprite.sprite->frame, expected[i]) << DifficultyMenuSub::kBarNames[i];
    }
}

TEST_F(FrontMenusContent, TheProfileMenuShowsThreeSlotsInsideItsList)
{
    ProfileSaves profiles;
    SystemComponents system;
    // The profiles are declared before the components and the menu that reach them by pointer, so
    // they are destroyed last.
    system.profileSaves = &profiles;
    const auto menu = std::make_shared<ProfileMenu>(&components_, nullptr, &system);
    menu->Update(FrameParams{1.0f / 60.0f, 0.0, false});
    ASSERT_NE(menu->bar, nullptr);
    ASSERT_EQ(menu->GetSlots().size(), 3u);
    for (const std::shared_ptr<ProfileSlot>& slot : menu->GetSlots()) {
        for (const char* label : {"label_header", "label_time", "label_difficulty"})
            EXPECT_NE(slot->FindChild(label), nullptr) << label;
        EXPECT_TRUE(Inside(slot->screenRect, menu->list->screenRect));
    }
    // With each slot already inside the list, this also keeps the slots on the 1920 x 1080 view.
    EXPECT_TRUE(Inside(menu->list->screenRect, fpRect(0.0f, 0.0f, 1920.0f, 1080.0f)));
}

} // namespace
} // namespace qrn
