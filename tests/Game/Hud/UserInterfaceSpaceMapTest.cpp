// The HUD's map menu: the Game's space map gets the frame's input, update and drawing only while the
// session's map is open, the open map swallows every input that reaches the menu, and the dump
// carries the map's line only then.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Hud/Menus/SpaceMenu.h"
#include "tests/Game/Hud/UserInterfaceFixture.h"

namespace qrn {
namespace user_interface_space_map_test {

class UserInterfaceSpaceMapTest : public ::testing::Test, public test::UserInterfaceHarness
{
protected:
    bool DumpHasMapLine() const
    {
        const std::vector<std::string> lines = ui_->Dump();
        return std::find(lines.begin(), lines.end(), spaceGame_.dumpLine) != lines.end();
    }
    void DrawFrame()
    {
        RenderContext view0;
        Ui().Draw(view0);
    }
};

TEST_F(UserInterfaceSpaceMapTest, TheClosedMapGetsNothingAndItsTimeStandsStill)
{
    ASSERT_NE(Ui().spaceMenu->panel, nullptr) << "the layout's panel is looked up";
    EXPECT_FALSE(Ui().spaceMenu->HandleInput(*std::make_unique<UserInput>()));
    Frames(3);
    DrawFrame();
    UserInput input;
    Press(input, "menu_accept");
    EXPECT_EQ(spaceGame_.inputs, 0);
    EXPECT_EQ(spaceGame_.updates, 0);
    EXPECT_EQ(spaceGame_.draws, 0);
    EXPECT_FALSE(DumpHasMapLine());
}

TEST_F(UserInterfaceSpaceMapTest, TheOpenMapGetsEveryFrameAndSwallowsInputItDidNotUse)
{
    session_.OpenMap();
    Frame();
    EXPECT_EQ(spaceGame_.updates, 1);
    EXPECT_FLOAT_EQ(spaceGame_.elapsed, kStep);
    EXPECT_TRUE(Press("menu_accept")) << "the map ignored it, yet nothing below sees it";
    EXPECT_EQ(spaceGame_.inputs, 1);
    DrawFrame();
    EXPECT_EQ(spaceGame_.draws, 1);
    EXPECT_TRUE(DumpHasMapLine());

    // Closed again, as the map's own close does it: the menu lets go at once.
    session_.mapOpen = false;
    session_.mapClosed.Raise();
    Frame();
    EXPECT_FALSE(Press("menu_accept"));
    DrawFrame();
    EXPECT_EQ(spaceGame_.updates, 1);
    EXPECT_EQ(spaceGame_.inputs, 1);
    EXPECT_EQ(spaceGame_.draws, 1);
    EXPECT_FALSE(DumpHasMapLine());
}

} // namespace user_interface_space_map_test
} // namespace qrn
