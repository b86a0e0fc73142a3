// The bundle's status panel: every item the panel drives is in its layout, the guard timer's bar has
// its fill and its cap, and the effect the mission plays on a cleared objective exists.
#include <gtest/gtest.h>

#include <memory>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/ObjectiveEntryItem.h"
#include "Game/Hud/ObjectivesList.h"
#include "Game/Hud/StatusUI.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace status_content_test {

class StatusContent : public test::HudContentFixture
{};

TEST_F(StatusContent, TheStatusLayoutHoldsEveryItemAndTheClearedObjectiveEffectPlaysOnItsLine)
{
    auto status = std::make_shared<StatusUI>(&components_);
    ASSERT_NE(status->objectivesList, nullptr);
    EXPECT_NE(status->reputationPanel, nullptr);
    ASSERT_NE(status->reputationLabel, nullptr);
    EXPECT_NE(status->territoryLabel, nullptr);
    ASSERT_NE(status->guardLabel, nullptr);
    ASSERT_NE(status->guardBar, nullptr);
    EXPECT_NE(status->guardBar->endcap, nullptr);
    EXPECT_NE(status->guardBar->sprite.sprite->FindChild("bar"), nullptr);
    EXPECT_EQ(dynamic_cast<Label*>(status->guardLabel)->textKey, "status_guard_timer");

    session_.territoryReputation = 12;
    session_.territoryReputationMax = 40;
    status->Update(FrameParams{1.0f / 60.0f, 1.0, false});
    EXPECT_EQ(status->reputationLabel->literalText, std::optional<std::string>("12 / 40"));

    // An objective's line is made from the bundle's "objective_entry" with its text and icon box.
    status->objectivesList->AddOrUpdate(1, "reach_bridge", "objective_text", "", 0, 1);
    ASSERT_EQ(status->objectivesList->entries.size(), 1u);
    const ObjectiveEntryItem& entry = *status->objectivesList->entries[0].item;
    ASSERT_NE(entry.description, nullptr);
    EXPECT_NE(entry.iconPanel, nullptr);
    status->SpawnObjectiveEffect("objective_cleared", "reach_bridge");
    ASSERT_EQ(status->effects.effects.size(), 1u);
    const fpRect& line = entry.description->screenRect;
    EXPECT_EQ(status->effects.effects[0]->GetPosition(),
              fpVector2(line.x + line.width * 0.5f, line.y + line.height * 0.5f));
}

} // namespace status_content_test
} // namespace qrn
