#include "Framework/Code/Common/UI/Indicator.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/Frame.h"

#include "tests/Support/PromptContent.h"
#include "tests/Support/QueuedQuads.h"

namespace qrn {
namespace indicator_test {

// "S:<sprite>" for a picture of the glyph set, "K:<text>" for a key frame with that name.
std::vector<std::string> Describe(const Indicator& indicator)
{
    std::vector<std::string> out;
    for (const Indicator::Glyph& glyph : indicator.glyphs) {
        if (glyph.sprite)
            out.push_back("S:" + std::string(glyph.sprite->GetName()));
        else if (glyph.keyText)
            out.push_back("K:" + glyph.keyText->text);
        else
            out.push_back("empty");
    }
    return out;
}

class IndicatorTest : public ::testing::Test
{
protected:
    std::unique_ptr<Indicator> Make(DeviceKind device, const std::string& action, int32_t alignment = 0,
                                    int32_t bindingIndex = 0)
    {
        content_.SetDevice(device);
        auto indicator = std::make_unique<Indicator>(&content_.components, action, "", alignment, bindingIndex);
        indicator->RefreshIfNeeded(content_.input.GetUserInput());
        return indicator;
    }
    test::PromptContent content_;
};

TEST_F(IndicatorTest, GlyphsFollowTheDeviceFamilyAndTheGlyphSet)
{
    const struct
    {
        const char* name;
        DeviceKind device;
        const char* action;
        int32_t bindingIndex;
        std::vector<std::string> glyphs;
        const char* bindingName;
    } cases[] = {
        // The mouse set has no "Key.Return": a key frame with the key's name.
        {"keyboard", DeviceKind::MouseAndKeyboard, "menu_accept", 0, {"K:Return"}, "Key.Return"},
        {"xbox pad", DeviceKind::GamepadXbox, "menu_accept", 0, {"S:Gamepad.A"}, "Gamepad.A"},
        // The pad binding does not count for the keyboard's second binding.
        {"second keyboard binding", DeviceKind::MouseAndKeyboard, "menu_accept", 1, {"K:None"}, ""},
        {"joined alternatives",
         DeviceKind::MouseAndKeyboard,
         "menu_accept / menu_alt",
         0,
         {"S:Key.Return / Key.Space"},
         ""},
        {"alternatives side by side", DeviceKind::GamepadXbox, "menu_accept/menu_back", 0, {"S:Gamepad.A", "K:B"}, ""},
        {"combination",
         DeviceKind::GamepadXbox,
         "menu_accept + menu_back",
         0,
         {"S:Gamepad.A", "S:plus", "K:B"},
         "Gamepad.B"},
        {"combination of unbound actions", DeviceKind::GamepadXbox, "nothing + nowhere", 0, {"S:plus"}, ""},
        {"unbound action", DeviceKind::GamepadXbox, "nothing", 0, {"K:None"}, ""},
        {"empty action", DeviceKind::GamepadXbox, "", 0, {}, ""},
        // No PlayStation set: key frames, and no plus between them.
        {"pad without a glyph set",
         DeviceKind::GamepadPlaystation,
         "menu_accept + menu_back",
         0,
         {"K:A", "K:B"},
         "Gamepad.B"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Indicator> indicator = Make(c.device, c.action, 0, c.bindingIndex);
        EXPECT_EQ(Describe(*indicator), c.glyphs) << c.name;
        EXPECT_EQ(indicator->bindingName, c.bindingName) << c.name;
        EXPECT_FALSE(indicator->dirty) << c.name;
    }
}

TEST_F(IndicatorTest, GlyphSizesComeFromTheBoundsOutlineAndTheKeyFrame)
{
    const std::unique_ptr<Indicator> indicator = Make(DeviceKind::GamepadXbox, "menu_accept + menu_back");
    ASSERT_EQ(indicator->glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(indicator->glyphs[0].size.x, 40.0f);
    EXPECT_FLOAT_EQ(indicator->glyphs[0].size.y, 30.0f);
    // The plus at 1.5 times its 20 x 20.
    EXPECT_FLOAT_EQ(indicator->glyphs[1].size.x, 30.0f);
    EXPECT_FLOAT_EQ(indicator->glyphs[1].size.y, 30.0f);
    // No font here: the key is its frame's first and ninth pieces.
    EXPECT_FLOAT_EQ(indicator->glyphs[2].framePadding.x, 2 * test::kKeyPieceSide);
    EXPECT_FLOAT_EQ(indicator->glyphs[2].size.x, 2 * test::kKeyPieceSide);
}

TEST_F(IndicatorTest, AlignmentArrangesTheRowAroundThePosition)
{
    // Glyph A is 40 wide, the key B 8: 48 in all.
    const struct
    {
        int32_t alignment;
        float a;
        float b;
    } cases[] = {
        {1, -4.0f, 20.0f},  // n: centred
        {3, -28.0f, -4.0f}, // e: ends at the position
        {7, 28.0f, 4.0f},   // w: B left of A, both right of the position
        {0, 0.0f, 0.0f},    // stacked on the position
        {5, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<Indicator> indicator =
            Make(DeviceKind::GamepadXbox, "menu_accept / menu_back", c.alignment);
        ASSERT_EQ(indicator->glyphs.size(), 2u);
        EXPECT_FLOAT_EQ(indicator->glyphs[0].offset.x, c.a) << c.alignment;
        EXPECT_FLOAT_EQ(indicator->glyphs[1].offset.x, c.b) << c.alignment;
    }
    // Scaled by a half, w: the row occupies position .. position + 24.
    const std::unique_ptr<Indicator> half = Make(DeviceKind::GamepadXbox, "menu_accept / menu_back", 7);
    half->Layout(0.5f);
    half->SetPosition(fpVector2(100.0f, 50.0f));
    const fpRect bounds = half->GetBounds();
    EXPECT_FLOAT_EQ(bounds.x, 100.0f);
    EXPECT_FLOAT_EQ(bounds.width, 24.0f);
    EXPECT_FLOAT_EQ(bounds.y, 50.0f - 7.5f);
    EXPECT_FLOAT_EQ(bounds.height, 15.0f);
    // The sprite follows the glyph's centre and scale.
    EXPECT_FLOAT_EQ(half->glyphs[0].sprite->position.x, 114.0f);
    EXPECT_FLOAT_EQ(half->glyphs[0].sprite->scale.x, 0.5f);
}

TEST_F(IndicatorTest, NothingIsRenderedWhileDirtyOrAtTheOrigin)
{
    QuadBatch batch(256);
    RenderContext context;
    context.quadBatch = &batch;
    content_.SetDevice(DeviceKind::MouseAndKeyboard);
    Indicator indicator(&content_.components, "menu_accept", "", 0, 0);
    indicator.SetPosition(fpVector2(100.0f, 100.0f));
    // Built by the constructor, yet dirty until the owner's first refresh.
    indicator.Render(context);
    EXPECT_EQ(batch.count, 0u);
    indicator.RefreshIfNeeded(content_.input.GetUserInput());
    indicator.SetPosition(fpVector2(0.0f, 0.0f));
    indicator.Render(context);
    EXPECT_EQ(batch.count, 0u);
    indicator.SetPosition(fpVector2(100.0f, 100.0f));
    indicator.Render(context);
    EXPECT_GT(batch.count, 0u);
    // The key frame is centred on the glyph.
    ASSERT_EQ(indicator.glyphs.size(), 1u);
    const fpRect& frame = indicator.glyphs[0].keyFrame->rect;
    EXPECT_FLOAT_EQ(frame.x + frame.width / 2, 100.0f);
    EXPECT_FLOAT_EQ(frame.y + frame.height / 2, 100.0f);
}

// A key frame copied from its last draw must land where a fresh draw puts it after every move
// or change of the prompt; the capacity leaves a few slots, so the later draws overflow as a
// fresh one does.
TEST_F(IndicatorTest, CachedKeyFrameIsDrawnAgainWhenThePromptMovesOrChanges)
{
    QuadBatch cached(64);
    QuadBatch fresh(64);
    RenderContext context;
    context.quadBatch = &cached;
    const std::unique_ptr<Indicator> indicator = Make(DeviceKind::MouseAndKeyboard, "menu_accept");
    ASSERT_EQ(indicator->glyphs.size(), 1u);
    Indicator::Glyph& glyph = indicator->glyphs[0];
    ASSERT_NE(glyph.keyFrame, nullptr);
    // Both batches hold the same quad first, so the runs are compared from the same start.
    const Texture other = glyph.keyFrame->pieces[0];
    auto drawBoth = [&](uint32_t filled) {
        for (QuadBatch* batch : {&cached, &fresh}) {
            batch->Flush();
            batch->Begin(batch == &cached ? cached.transform : fresh.transform, 1);
            while (batch->count < filled)
                batch->AddWhite(other, fpVector2(1.0f, 2.0f));
        }
        indicator->Render(context);
        glyph.Draw(fresh);
        return std::make_pair(test::QueuedQuads(cached), test::QueuedQuads(fresh));
    };
    indicator->SetPosition(fpVector2(100.0f, 100.0f));
    auto [first, expected] = drawBoth(1);
    // Without a font the name is empty: the corners and side edges of the frame.
    ASSERT_GT(first.quads.size(), 1u + 4u);
    EXPECT_EQ(first, expected);
    EXPECT_TRUE(glyph.keyFrameQuads.IsRecorded());
    const struct
    {
        const char* name;
        std::function<void()> change;
        uint32_t filled;
    } cases[] = {
        {"nothing", [] {}, 1},
        {"moved", [&] { indicator->SetPosition(fpVector2(140.0f, 60.5f)); }, 1},
        {"faded", [&] { indicator->SetColor(255, 255, 255, 128); }, 1},
        {"scaled", [&] { indicator->Layout(1.5f); }, 1},
        {"piece texture swapped", [&] { glyph.keyFrame->pieces[6] = glyph.keyFrame->pieces[8]; }, 1},
        {"piece rescaled", [&] { glyph.keyFrame->pieces[2].physical->uScale *= 2.0f; }, 1},
        {"batch transform",
         [&] {
             cached.transform = fresh.transform = Matrix4::Translation(3.0f, 4.0f, 0.0f);
             cached.transformIsIdentity = fresh.transformIsIdentity = false;
         },
         1},
        {"batch almost full", [] {}, 60},
        {"batch full", [] {}, 64},
        {"room again", [] {}, 1},
    };
    test::QueuedQuads before = first;
    for (const auto& c : cases) {
        c.change();
        const auto [drawn, placed] = drawBoth(c.filled);
        EXPECT_EQ(drawn, placed) << c.name;
        if (c.filled == 1 && std::string(c.name) != "nothing" && std::string(c.name) != "room again")
            EXPECT_FALSE(drawn == before) << c.name << ": the change shows";
        // Drawn once more unchanged: the copy matches too.
        const auto [again, placedAgain] = drawBoth(c.filled);
        EXPECT_EQ(again, placedAgain) << c.name << " again";
        before = drawn;
    }
}

// Placing a prompt again after its update follows every move, fade and rescale since then.
TEST_F(IndicatorTest, UpdateIfChangedFollowsWhatChangedSinceTheUpdate)
{
    const std::unique_ptr<Indicator> indicator = Make(DeviceKind::GamepadXbox, "menu_accept", 1);
    ASSERT_EQ(indicator->glyphs.size(), 1u);
    const SpritePtr& sprite = indicator->glyphs[0].sprite;
    ASSERT_NE(sprite, nullptr);
    indicator->position = fpVector2(100.0f, 50.0f);
    indicator->Update(0.25f);
    EXPECT_FLOAT_EQ(sprite->position.x, 100.0f);
    const struct
    {
        const char* name;
        std::function<void()> change;
        float x;
        float scale;
        float alpha;
    } cases[] = {
        {"moved", [&] { indicator->position = fpVector2(130.0f, 50.0f); }, 130.0f, 1.0f, 1.0f},
        {"faded", [&] { indicator->color.a = 0.5f; }, 130.0f, 1.0f, 0.5f},
        {"rescaled", [&] { indicator->Layout(0.5f); }, 130.0f, 0.5f, 0.5f},
        {"colour set", [&] { indicator->SetColor(255, 255, 255, 255); }, 130.0f, 0.5f, 1.0f},
        {"moved by hand", [&] { indicator->SetPosition(fpVector2(90.0f, 50.0f)); }, 90.0f, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        c.change();
        indicator->UpdateIfChanged();
        const Indicator::Glyph& glyph = indicator->glyphs[0];
        EXPECT_FLOAT_EQ(glyph.position.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(sprite->position.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(sprite->scale.x, c.scale) << c.name;
        EXPECT_FLOAT_EQ(glyph.alpha, c.alpha) << c.name;
    }
}

TEST_F(IndicatorTest, DeviceSwitchBindingChangesAndFontReloadsRebuild)
{
    const std::unique_ptr<Indicator> indicator = Make(DeviceKind::MouseAndKeyboard, "menu_accept");
    indicator->SetText("Accept");
    ASSERT_NE(indicator->textLayout, nullptr);
    EXPECT_EQ(Describe(*indicator), std::vector<std::string>{"K:Return"});
    EXPECT_FALSE(indicator->NeedsRefresh(content_.input.GetUserInput())) << "built for this device";

    content_.SetDevice(DeviceKind::GamepadXbox);
    EXPECT_TRUE(indicator->NeedsRefresh(content_.input.GetUserInput())) << "another device";
    indicator->RefreshIfNeeded(content_.input.GetUserInput());
    EXPECT_EQ(Describe(*indicator), std::vector<std::string>{"S:Gamepad.A"});
    EXPECT_EQ(indicator->deviceKind, DeviceKind::GamepadXbox);
    EXPECT_FALSE(indicator->NeedsRefresh(content_.input.GetUserInput()));

    // A rebinding marks it; the next refresh reads the new bindings.
    content_.input.GetContext("controls")->RemoveBinding("menu_accept", "Gamepad.A");
    RaiseSystemEvent(&SystemEvents::ControlsChanged);
    EXPECT_TRUE(indicator->dirty);
    EXPECT_TRUE(indicator->NeedsRefresh(content_.input.GetUserInput())) << "rebound";
    indicator->RefreshIfNeeded(content_.input.GetUserInput());
    EXPECT_EQ(Describe(*indicator), std::vector<std::string>{"K:None"});

    content_.localization->FontsChanged.Raise();
    EXPECT_TRUE(indicator->dirty);
    EXPECT_TRUE(indicator->NeedsRefresh(content_.input.GetUserInput())) << "fonts reloaded";
    EXPECT_TRUE(indicator->text.empty());
    EXPECT_EQ(indicator->textLayout, nullptr);
}

TEST_F(IndicatorTest, TextSitsBesideTheGlyphsByTheAlignment)
{
    const std::unique_ptr<Indicator> indicator = Make(DeviceKind::GamepadXbox, "menu_accept", 3);
    indicator->SetText("Accept");
    indicator->SetPosition(fpVector2(200.0f, 100.0f));
    ASSERT_NE(indicator->textLayout, nullptr);
    // Without a font the text has no size; it sits a twentieth of the glyph height to the right
    // of the row, vertically centred.
    const fpVector2 at = indicator->GetTextPosition();
    EXPECT_FLOAT_EQ(at.x, 200.0f + 30.0f / 20.0f);
    EXPECT_FLOAT_EQ(at.y, 100.0f);
    const fpRect withText = indicator->GetBoundsWithText();
    EXPECT_FLOAT_EQ(withText.x, 160.0f);
    EXPECT_FLOAT_EQ(withText.width, 40.0f + 1.5f);
}

TEST(GlyphSetTest, NamesByDeviceKindAndTheCacheKeepsItsFirstAnswer)
{
    EXPECT_STREQ(GetGlyphSetName(DeviceKind::MouseAndKeyboard), "UI/Buttons/buttons_mouse");
    EXPECT_STREQ(GetGlyphSetName(DeviceKind::GamepadPlaystation), "UI/Buttons/buttons_ps4");
    EXPECT_STREQ(GetGlyphSetName(DeviceKind::Touchscreen), "UI/Buttons/buttons_ios");
    for (const DeviceKind kind :
         {DeviceKind::None, DeviceKind::GamepadGeneric, DeviceKind::GamepadSnes, DeviceKind::GamepadXbox})
        EXPECT_STREQ(GetGlyphSetName(kind), "UI/Buttons/buttons_xbox");

    test::PromptContent content;
    EXPECT_TRUE(glyphSetExists("UI/Buttons/buttons_xbox"));
    EXPECT_FALSE(glyphSetExists("UI/Buttons/buttons_ps4"));
    // Another content folder: the cache keeps its answers until it is cleared.
    FileHandler::Shutdown();
    FileHandler::Initialize(content.env_.RuntimeDir());
    EXPECT_TRUE(glyphSetExists("UI/Buttons/buttons_xbox"));
    content.glyphSets.Clear();
    EXPECT_FALSE(glyphSetExists("UI/Buttons/buttons_xbox"));
}

} // namespace indicator_test
} // namespace qrn
