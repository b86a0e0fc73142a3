// The action bar's lines for the program's state dump: one per icon in display order, with the
// selection and the icons that cannot be used marked.
#include "Game/Hud/ActionsUI.h"

#include <gtest/gtest.h>

#include "tests/Game/Hud/ActionBarFixture.h"

namespace qrn::test {
namespace {

using Lines = std::vector<std::string>;

class ActionsUIDumpTest : public ActionBarTest
{};

TEST_F(ActionsUIDumpTest, LinesFollowTheDisplayOrderAndMarkSelectionAndDisabled)
{
    struct Case
    {
        const char* name;
        const char* unusable; // an action made unusable before the keys, or null
        std::vector<const char*> keys;
        Lines expected;
    };
    const Case cases[] = {
        {"nothing picked", nullptr, {}, {"action 0 attack", "action 1 guard", "action 2 grenade"}},
        {"second picked by its key",
         nullptr,
         {"select_action_2"},
         {"action 0 attack", "action 1 guard selected", "action 2 grenade"}},
        {"back from nothing wraps to the last",
         nullptr,
         {"prev_action"},
         {"action 0 attack", "action 1 guard", "action 2 grenade selected"}},
        {"an unusable action", "guard", {}, {"action 0 attack", "action 1 guard disabled", "action 2 grenade"}},
        // A disabled icon can still be clicked, which selects it.
        {"an unusable action picked",
         "grenade",
         {"select_action_3"},
         {"action 0 attack", "action 1 guard", "action 2 grenade selected disabled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bar over the unit, its actions and choice forgotten.
        root_.reset();
        unit_->actions.clear();
        unit_->currentAction = nullptr;
        unit_->actionPhase = 0;
        unit_->showCancel = false;
        // The unit's own order differs from the definitions'; the lines follow the bar.
        Give("grenade", 2);
        Give("attack", 0);
        Give("guard", 1);
        if (c.unusable != nullptr) {
            for (const ActionPtr& action : unit_->actions) {
                if (action->GetName().str() == c.unusable)
                    action->available = false;
            }
        }
        Build();
        for (const char* key : c.keys) {
            EXPECT_TRUE(Press(key)) << key;
            Step();
        }
        EXPECT_EQ(bar_->Dump(), c.expected);
    }
}

TEST_F(ActionsUIDumpTest, MeleeTakesTheAttacksPlaceAndAnEmptyBarHasNoLines)
{
    EXPECT_TRUE(Build().Dump().empty());

    Give("attack", 0);
    Give("guard", 1);
    Give("melee", 3);
    unit_->meleeTargets = {7};
    Step();
    EXPECT_EQ(bar_->Dump(), (Lines{"action 0 guard", "action 1 melee"}));
    unit_->meleeTargets.clear();
    Step();
    EXPECT_EQ(bar_->Dump(), (Lines{"action 0 attack", "action 1 guard"}));
}

} // namespace
} // namespace qrn::test
