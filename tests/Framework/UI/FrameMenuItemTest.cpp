/*
 * Builds menu items from layout strings, with small pictures in a temporary content folder, and
 * checks the frame each item owns: the pieces it loads, whether it has custom corners, and how its
 * rectangle and colour follow the item and its parent. A test usually calls Make, then Step for
 * one update, and then reads item->frame. Two tests also draw into a QuadBatch and count the
 * quads. The fixture writes the content files before it starts the handlers that read them.
 */
#include "Framework/Code/Common/UI/FrameMenuItem.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Frame.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"

#include <gtest/gtest.h>

namespace qrn {
namespace frame_menu_item_test {

// 8 x 8 pieces "Frames/Test/box1..9" and the custom corners "box1c", "3c", "7c", "9c".
class FrameMenuItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 8 * 8 pixels with 4 bytes each give 256 samples, all 255. The one encoded picture is
        // written under all thirteen piece names.
        const std::vector<uint8_t> samples(8 * 8 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(samples.data(), 8, 8, {});
        const std::string bytes(png.begin(), png.end());
        for (const char* piece : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "1c", "3c", "7c", "9c"})
            test::WriteContentFile(env_.ContentDir(), std::string("Frames/Test/box") + piece + ".png", bytes);
        test::WriteTextureContent(env_.ContentDir());
        FileHandler::Initialize(env_.ContentDir());
        // The components get a raw pointer to this handler, so it has to exist first and outlive
        // them.
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_ = std::make_unique<MenuComponents>(assets_.get(), nullptr, nullptr, nullptr, "", "");
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the components go before the asset handler they point at, and
        // the file handler shuts down last.
        components_.reset();
        assets_.reset();
        FileHandler::Shutdown();
    }

    // Double underscores separate the parts of the layout name and a dollar sign separates an
    // attribute from its value. The components may be null, which the last test relies on.
    std::shared_ptr<FrameMenuItem> Make(const std::string& layoutName, MenuComponents* components)
    {
        MenuItemDescription description;
        description.Parse(layoutName);
        return std::make_shared<FrameMenuItem>(components, nullptr, description, SpriteRef());
    }
    static void Step(MenuItem& item)
    {
        // The frame takes over rectangle and colour during Update, so tests step before they read
        // them. Stepping a parent also updates its children.
        FrameParams params;
        params.step = 0.1f;
        item.Update(params);
    }

    // Declared first and therefore destroyed last, after both handlers.
    TempEnvironment env_;
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<MenuComponents> components_;
};

TEST_F(FrameMenuItemTest, TheFrameAttributeNamesThePiecesWithSlashesForUnderscores)
{
    // The value Frames_Test_box becomes "Frames/Test/box", to which the piece number is added.
    const auto item = Make("frame_box__frame$Frames_Test_box", components_.get());
    ASSERT_NE(item->frame, nullptr);
    // Without the customcorners attribute the item gets a plain Frame, so the cast gives null.
    EXPECT_EQ(dynamic_cast<FrameCustomCorners*>(item->frame.get()), nullptr);
    for (int i = 0; i < Frame::kPieceCount; ++i)
        EXPECT_TRUE(IsDrawablePiece(item->frame->pieces[i])) << i;
    EXPECT_EQ(item->frame->color, PackedColor(255, 255, 255, 255));
    EXPECT_FALSE(item->CanFocus());
}

TEST_F(FrameMenuItemTest, OnlyTheExactWordTrueGivesCustomCorners)
{
    // The comparison is case-sensitive, and an attribute with nothing after its dollar sign counts
    // as false.
    const struct
    {
        const char* value;
        bool custom;
    } cases[] = {{"true", true}, {"True", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        const auto item =
            Make(std::string("frame_box__frame$Frames_Test_box__customcorners$") + c.value, components_.get());
        ASSERT_NE(item->frame, nullptr) << c.value;
        auto* custom = dynamic_cast<FrameCustomCorners*>(item->frame.get());
        EXPECT_EQ(custom != nullptr, c.custom) << c.value;
        // EXPECT_EQ does not end the test, so a missing frame type must not be dereferenced here.
        if (custom != nullptr) {
            EXPECT_TRUE(IsDrawablePiece(custom->customCorners[0]));
        }
    }
}

TEST_F(FrameMenuItemTest, TheFrameFollowsTheRectangleThroughResizes)
{
    auto parent = std::make_shared<MenuItem>(fpRect(0, 0, 400, 300));
    const auto item = Make("frame_box__frame$Frames_Test_box__resize$all", components_.get());
    item->SetRectUnanchored(fpRect(100, 50, 200, 100));
    parent->AddChild(item);
    Step(*parent);
    EXPECT_EQ(item->frame->rect, fpRect(100, 50, 200, 100));
    // Grown by (40, 20) with every edge following: (40, 20) more in size.
    parent->SetRect(fpRect(0, 0, 440, 320));
    Step(*parent);
    EXPECT_EQ(item->frame->rect, item->screenRect);
    // The gaps to the parent stay the same: on the right 400 - 300 = 100 and 440 - 340 = 100, at
    // the bottom 300 - 150 = 150 and 320 - 170 = 150.
    EXPECT_EQ(item->frame->rect, fpRect(100, 50, 240, 120));

    QuadBatch quads(64);
    RenderContext context;
    context.quadBatch = &quads;
    quads.Begin(Matrix4::Identity(), 1);
    parent->Draw(context);
    // One quad for each of the nine pieces; the plain parent adds none of its own.
    EXPECT_EQ(quads.count, 9u);
    quads.Flush();
    // A culled item takes its frame with it, although the parent is still drawn.
    item->culled = true;
    quads.Begin(Matrix4::Identity(), 1);
    parent->Draw(context);
    EXPECT_EQ(quads.count, 0u);
    quads.Flush();
}

// White with the alpha of the more transparent of sprite and parent, premultiplied; a frame that
// is opaque already keeps whatever opaque colour it has.
TEST_F(FrameMenuItemTest, AHalfTransparentParentMakesTheFrameHalfTransparent)
{
    auto parent = std::make_shared<MenuItem>(fpRect(0, 0, 400, 300));
    const auto item = Make("frame_box__frame$Frames_Test_box", components_.get());
    parent->AddChild(item);
    parent->colour.a = 0.5f;
    Step(*item);
    // 0.5 * 255 = 127.5 is cut to 127. Red, green and blue get the same value because white is
    // multiplied by the alpha.
    EXPECT_EQ(item->frame->color, PackedColor(127, 127, 127, 127));
    parent->colour.a = 1.0f;
    Step(*item);
    EXPECT_EQ(item->frame->color, PackedColor(255, 255, 255, 255));
    item->frame->color = PackedColor(10, 20, 30, 255);
    Step(*item);
    EXPECT_EQ(item->frame->color, PackedColor(10, 20, 30, 255));
    // Neither sprite nor parent: the colour is left alone, the rectangle still follows.
    parent->RemoveAllChildren();
    item->frame->color = PackedColor(10, 20, 30, 40);
    item->SetRectUnanchored(fpRect(1, 2, 3, 4));
    Step(*item);
    EXPECT_EQ(item->frame->color, PackedColor(10, 20, 30, 40));
    EXPECT_EQ(item->frame->rect, fpRect(1, 2, 3, 4));
}

TEST_F(FrameMenuItemTest, WithoutTexturesThereIsNoFrameAndNothingBreaks)
{
    MenuComponents noAssets(nullptr, nullptr, nullptr, nullptr, "", "");
    // The two ways to have no textures: no components at all, or components without an asset
    // handler. The cast gives both list elements the same type, which the loop needs to deduce
    // one.
    for (MenuComponents* components : {static_cast<MenuComponents*>(nullptr), &noAssets}) {
        const auto item = Make("frame_box__frame$Frames_Test_box", components);
        EXPECT_EQ(item->frame, nullptr);
        // Update and Draw both have to cope with the null frame.
        Step(*item);
        QuadBatch quads(4);
        RenderContext context;
        context.quadBatch = &quads;
        quads.Begin(Matrix4::Identity(), 1);
        item->Draw(context);
        EXPECT_EQ(quads.count, 0u);
        quads.Flush();
    }
}

} // namespace frame_menu_item_test
} // namespace qrn
