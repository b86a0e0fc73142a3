// The bundle's ranking: its layout holds every part the menu looks up, the three medals are
// sprites of its set, and the sample campaign's graphs offer the reputation its missions add up to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Hud/Menus/RankingMenu.h"
#include "Game/Persistence/SaveSummary.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Space/SpaceMapAsset.h"
#include "Game/Space/SpaceMapGraph.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace ranking_content_test {

class RankingContent : public test::HudContentFixture
{
protected:
    RankingContent() { AssetHandler::RegisterAssetType<SpaceMapAsset>("SpaceMap"); }

    RankingMenu::TerritoryGraphLoader Loader()
    {
        return [this](const TerritoryDefinition& territory, SpaceMapState& map) {
            SpaceMapGraph::LoadTerritory(map, territory.Map.str(), assets_);
        };
    }
};

TEST_F(RankingContent, TheLayoutHoldsTheValuesThePanelsAndThePromptBar)
{
    SaveSummary summary;
    summary.DifficultyIndex = 1;
    const auto menu = std::make_shared<RankingMenu>(&components_, nullptr, summary, Loader());
    for (const char* label : {"label_rounds_value", "label_reputation_value", "label_fails_value", "label_time_value",
                              "label_difficulty_value"})
        EXPECT_NE(menu->FindChild(label), nullptr) << label;
    EXPECT_NE(menu->bar, nullptr);
    for (const char* segment : {"intro", "outro"})
        EXPECT_TRUE(menu->HasAnimation(segment)) << segment;
    for (const RankingMenu::MedalSlot& slot : menu->medals) {
        EXPECT_NE(slot.panel, nullptr);
        EXPECT_TRUE(slot.icon) << RankingMenu::MedalSprite(slot.medal);
    }
    menu->Update(FrameParams{1.0f / 60.0f, 0.0, false});
}

TEST_F(RankingContent, EveryMedalIsASpriteOfTheMenusSet)
{
    const auto set = assets_.Get<SpriteManager>(mapped_const_string_ref::InternString(RankingMenu::kLayoutSet));
    ASSERT_TRUE(set);
    for (const RankingMedal medal : {RankingMedal::Gold, RankingMedal::Silver, RankingMedal::Bronze})
        EXPECT_TRUE(set->CreateSprite(RankingMenu::MedalSprite(medal))) << RankingMenu::MedalSprite(medal);
}

// The main missions' nodes of the sectors: the outpost (1 from its objectives, 3 chests) and the
// derelict (1) twice each, the market's 5 chests twice, the first mission (2 from its objectives,
// 1 chest) and the raid (1 from its objectives, 1 crate): 8 + 2 + 10 + 3 + 2. The drills and the
// bar offer nothing.
TEST_F(RankingContent, TheSampleCampaignOffersTwentyFiveReputation)
{
    EXPECT_EQ(RankingMenu::ObtainableReputation(Loader()), 25);
}

} // namespace ranking_content_test
} // namespace qrn
