// A steady battle HUD frame over the bundle's layouts lays out no text and rebuilds no prompt;
// forcing every text and prompt dirty does both, so the counts see the work.
#include "tests/Content/HudFrame.h"

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/TextLayoutStats.h"
#include "Framework/Code/Common/UI/IndicatorStats.h"
#include "tests/Content/BundleContent.h"

namespace qrn {
namespace {

class HudFrameContent : public test::BundleContent
{
protected:
    ~HudFrameContent() override { AssetHandler::ClearAssetTypes(); }
};

TEST_F(HudFrameContent, AfterWarmUpASteadyFrameRebuildsNoTextOrPrompt)
{
    test::HudFrame frame({"attack", "guard", "grenade", "heal", "taunt", "stimulant", "drop_crate", "field_surgery"});
    ASSERT_TRUE(frame.Ready());
    for (int i = 0; i < 5; ++i)
        frame.Run();
    ASSERT_EQ(frame.bar->entries.size(), 8u);
    ASSERT_EQ(frame.prompts->indicators.size(), frame.hints.size());

    const uint64_t layouts = GetTextLayoutsCreated();
    const uint64_t rebuilds = GetIndicatorRebuilds();
    for (int i = 0; i < 30; ++i)
        frame.Run();
    EXPECT_EQ(GetTextLayoutsCreated(), layouts);
    EXPECT_EQ(GetIndicatorRebuilds(), rebuilds);

    // Every text and prompt marked dirty: each is made again in the next frame, once.
    frame.ForceDirty();
    frame.Run();
    EXPECT_GT(GetTextLayoutsCreated(), layouts);
    EXPECT_GE(GetIndicatorRebuilds(), rebuilds + frame.hints.size());
    const uint64_t afterDirty = GetTextLayoutsCreated();
    const uint64_t rebuildsAfterDirty = GetIndicatorRebuilds();
    frame.Run();
    EXPECT_EQ(GetTextLayoutsCreated(), afterDirty);
    EXPECT_EQ(GetIndicatorRebuilds(), rebuildsAfterDirty);
}

} // namespace
} // namespace qrn
