// The battle's turn changes reach the HUD's turn banner: the faction whose turn begins, and an
// empty name before the next faction and at a new round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/TurnSimulator.h"
#include "tests/Game/Battle/QuietUserInterface.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace turn_banner_route_test {

constexpr float kTurnBannerFrame = 1.0f / 60.0f;

class TurnBannerUi : public QuietUserInterface
{
public:
    void ShowTurn(const std::string& faction) override { shown.push_back(faction); }

    std::vector<std::string> shown;
};

// Owned ahead of the battle members, which keep a pointer to it.
struct TurnBannerUiHolder
{
    TurnBannerUi ui;
};

class TurnBannerRouteTest : private TurnBannerUiHolder, public TacticsBattle
{
protected:
    TurnBannerRouteTest() : TacticsBattle(&ui) {}

    TurnBannerUi& Ui() { return ui; }
    TurnSimulator& Turn() { return StandIns().turn; }
};

TEST_F(TurnBannerRouteTest, TheNextFactionsTurnReachesTheBanner)
{
    Actor& raider = Spawn("raider", {4, 0});
    raider.alerted = true;
    world.turnOrder.clear();
    world.factionOrder = {kPlayerFaction, kEnemyFaction};
    world.factionIndex = 0;

    Turn().PostNextFaction(true);
    EXPECT_EQ(Ui().shown, (std::vector<std::string>{""}));
    for (int frame = 0; frame < 600 && Ui().shown.size() < 2; ++frame)
        simulator->Update({kTurnBannerFrame, 0.0, false});
    ASSERT_GE(Ui().shown.size(), 2u);
    EXPECT_EQ(Ui().shown[1], kEnemyFaction);

    const size_t before = Ui().shown.size();
    Turn().PostNextRound();
    ASSERT_EQ(Ui().shown.size(), before + 1);
    EXPECT_EQ(Ui().shown.back(), "");
}

} // namespace turn_banner_route_test
} // namespace qrn::test
