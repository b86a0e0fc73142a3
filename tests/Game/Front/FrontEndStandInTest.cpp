// The front end's stand-in: accept starts a game, cancel quits, anything else is left alone.
#include "Game/Front/FrontEndStandIn.h"

#include <gtest/gtest.h>

#include <vector>

#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {
namespace front_end_stand_in_test {

TEST(FrontEndStandInTest, AcceptPlaysCancelQuitsAndOtherActionsPassThrough)
{
    struct Row
    {
        const char* action;
        bool taken;
        int32_t mode;
        int32_t stateId;
    };
    const Row rows[] = {
        {FrontEndStandIn::kAcceptAction, true, StateRequestSwitch, 5},
        {FrontEndStandIn::kCancelAction, true, StateRequestQuit, 0},
        {"confirm", false, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        std::vector<StateRequest> requests;
        const std::unique_ptr<StateSurface> state = FrontEndStandIn::Create(
            [&requests](const StateRequest& request) {
                requests.push_back(request);
                return 0;
            },
            nullptr);
        UserInput input;
        input.GetAction(row.action).Press();
        EXPECT_EQ(state->HandleInput(input), row.taken);
        // Taken actions are used up; others stay for whoever comes next.
        EXPECT_EQ(input.IsPressed(row.action), !row.taken);
        if (!row.taken) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].mode, row.mode);
        EXPECT_EQ(requests[0].stateId, row.stateId);
    }
}

} // namespace front_end_stand_in_test
} // namespace qrn
