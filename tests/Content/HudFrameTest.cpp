// A steady battle HUD frame over the bundle's layouts lays out no text and rebuilds no prompt;
// forcing every text and prompt dirty does both, so the counts see the work.
#include "tests/Content/HudFrame.h"

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/TextLayoutStats.h"
#include "Framework/Code/Common/UI/IndicatorStats.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/ActionIcon.h"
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

// The codes of the glyphs a layout holds, in order; pictures and prompts show as 0.
std::string GlyphCodes(const TextLayout* layout)
{
    std::string codes;
    if (layout == nullptr)
        return codes;
    for (const TextElement& element : layout->elements)
        codes.push_back(element.glyph != nullptr ? static_cast<char>(element.glyph->code) : '\0');
    return codes;
}

// The frame draws with the bundle's fonts: the counters and the prompts' texts hold the glyphs
// of what they show, and laying them out again gives the same glyphs.
TEST_F(HudFrameContent, TheCountersAndPromptTextsLayOutTheirGlyphsInTheBundleFonts)
{
    test::HudFrame frame({"attack", "guard", "grenade", "heal", "taunt", "stimulant", "drop_crate", "field_surgery"});
    ASSERT_TRUE(frame.Ready());
    frame.Run();
    frame.Run();

    std::vector<std::string> counters;
    for (const ActionsUI::ActionEntry& entry : frame.bar->entries) {
        const ActionIcon& icon = *entry.icon;
        if (icon.cooldownLabel == nullptr || icon.shownCooldown <= 0)
            continue;
        const std::string shown = std::to_string(icon.shownCooldown);
        EXPECT_EQ(GlyphCodes(icon.cooldownLabel->layout.get()), shown) << entry.action->GetName().c_str();
        counters.push_back(shown);
    }
    EXPECT_FALSE(counters.empty());

    ASSERT_EQ(frame.prompts->indicators.size(), frame.hints.size());
    std::vector<std::string> texts;
    for (size_t i = 0; i < frame.hints.size(); ++i) {
        const Indicator& prompt = *frame.prompts->indicators[i];
        EXPECT_EQ(GlyphCodes(prompt.textLayout.get()), frame.hints[i].text);
        EXPECT_GT(prompt.GetBoundsWithText().width, prompt.GetBounds().width) << frame.hints[i].text;
        texts.push_back(GlyphCodes(prompt.textLayout.get()));
    }

    frame.ForceDirty();
    frame.Run();
    std::vector<std::string> countersAgain;
    for (const ActionsUI::ActionEntry& entry : frame.bar->entries) {
        if (entry.icon->cooldownLabel != nullptr && entry.icon->shownCooldown > 0)
            countersAgain.push_back(GlyphCodes(entry.icon->cooldownLabel->layout.get()));
    }
    EXPECT_EQ(countersAgain, counters);
    std::vector<std::string> textsAgain;
    for (const std::shared_ptr<Indicator>& prompt : frame.prompts->indicators)
        textsAgain.push_back(GlyphCodes(prompt->textLayout.get()));
    EXPECT_EQ(textsAgain, texts);
}

} // namespace
} // namespace qrn
