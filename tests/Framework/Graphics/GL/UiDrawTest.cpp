// The first screen's layout as spritec built it for the bundle, drawn item by item: each
// button state in its colour from the layout's table, the frame's nine pieces around its box and
// the bar's fill cut at its value.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace ui_draw_test {

namespace fs = std::filesystem;

// Copies the files of a folder the build produced into the test's content under the same relative
// name. Subfolders are not descended into.
void CopyBuiltFolder(const std::string& folder)
{
    const fs::path built = fs::path(QRN_BINARY_DIR) / "Bundle" / folder;
    ASSERT_TRUE(fs::is_directory(built)) << built;
    for (const fs::directory_entry& file : fs::directory_iterator(built)) {
        // Binary mode, so that no byte is changed on platforms that translate line ends.
        std::ifstream in(file.path(), std::ios::binary);
        WriteContent(folder + "/" + file.path().filename().string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
}

// Builds the placeholder menu as a tree of items under root_ and offers helpers that draw it and
// compare pixels on both sides of an edge. Tests change an item found by Child, call Update if an
// animation state has changed, then Draw, and after that read pixels.
class UiDrawTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        // All content is in place before the handlers and the sprite manager that read it are
        // made.
        CopyBuiltFolder("Menus/placeholder");
        CopyBuiltFolder("Frames/Test");
        const std::string rules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";
        WriteContent("Definitions/textures.xml", std::vector<uint8_t>(rules.begin(), rules.end()));
        WriteContent("Atlases/atlases.map", {});
        // The item types have to be registered before the root builds its children, or named items
        // could not come out as their own classes, such as the Bar that a test casts to.
        MenuItem::RegisterBuiltinTypes();
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        components_ = std::make_unique<MenuComponents>(assets_.get(), nullptr, nullptr, nullptr, "", "");
        manager_ = std::make_shared<SpriteManager>();
        manager_->Load("Menus/placeholder", *assets_);
        SpritePtr sprite = manager_->CreateSprite("menu_placeholder");
        // The sprite is moved into the root below, so a missing one has to stop the setup here.
        ASSERT_NE(sprite, nullptr);
        // The root covers the whole design area, so its children's screenRect values are plain
        // design coordinates.
        root_ = std::make_shared<MenuItem>(fpRect(0.0f, 0.0f, 1920.0f, 1080.0f), components_.get(), nullptr,
                                           MenuItemDescription(), SpriteRef(std::move(sprite)));
        // Past the fade-in.
        root_->GotoAnimation("idle");
        // A step of zero applies the new state without letting time pass.
        Update();
    }
    // Users go before what they use: the root holds a raw pointer to the components, and those
    // hold one to the assets.
    void TearDown() override
    {
        root_.reset();
        manager_.reset();
        components_.reset();
        assets_.reset();
        GLTest::TearDown();
    }

    void Update()
    {
        FrameParams params;
        params.step = 0.0f;
        root_->Update(params);
    }
    // Draws the current state on black. The flush at the end sends the batched quads to GL,
    // without which the pixels read afterwards would lack them.
    void Draw()
    {
        BeginFrame(0, 0, 0);
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        root_->Draw(context);
        quads->Flush();
    }
    // The window pixels one pixel inside and one outside an edge at a design coordinate; for a
    // leading edge (left, top) the inside is past it.
    static std::pair<int, int> AcrossEdge(float design, bool leading, float scale, float offset)
    {
        // Design units become window pixels through the view's scale and offset. With a scale of
        // 2/3 and no offset, a leading edge at 292 falls at 194.67: inside is 195 and outside 193,
        // skipping the partly covered 194.
        const float edge = design * scale + offset;
        if (leading)
            return {static_cast<int>(std::ceil(edge)), static_cast<int>(std::floor(edge)) - 1};
        // The mirror case: a trailing edge at 508 falls at 338.67, so inside is 337 and outside
        // 339.
        return {static_cast<int>(std::floor(edge)) - 1, static_cast<int>(std::ceil(edge))};
    }
    // Across the horizontal edge at design y, in the column of design x.
    void ExpectAcrossRow(float x, float y, bool leading, const Rgb& inside, const Rgb& outside, const std::string& what)
    {
        const ScreenView& view = GetScreenViews()[0];
        // The edge is horizontal, so its position uses the vertical offset, while the column uses
        // the horizontal one.
        const auto [in, out] = AcrossEdge(y, leading, view.scale, view.offsetY);
        const int column = static_cast<int>(x * view.scale + view.offsetX);
        ExpectNear(Pixel(column, in), inside, 3, what + " inside");
        ExpectNear(Pixel(column, out), outside, 3, what + " outside");
    }
    // Across the vertical edge at design x, in the row of design y.
    void ExpectAcrossColumn(float x, float y, bool leading, const Rgb& inside, const Rgb& outside,
                            const std::string& what)
    {
        const ScreenView& view = GetScreenViews()[0];
        // The same with the axes exchanged: two columns on one row.
        const auto [in, out] = AcrossEdge(x, leading, view.scale, view.offsetX);
        const int row = static_cast<int>(y * view.scale + view.offsetY);
        ExpectNear(Pixel(in, row), inside, 3, what + " inside");
        ExpectNear(Pixel(out, row), outside, 3, what + " outside");
    }
    // Reports a missing item with EXPECT, because ASSERT cannot be used in a function that returns
    // a value. Callers must name an item the layout has.
    MenuItem& Child(const char* name)
    {
        MenuItem* item = root_->FindChild(name);
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    // Declared in order of dependency; members are destroyed in reverse, which agrees with
    // TearDown.
    std::unique_ptr<AssetHandler> assets_;
    std::unique_ptr<MenuComponents> components_;
    std::shared_ptr<SpriteManager> manager_;
    std::shared_ptr<MenuItem> root_;
};

TEST_F(UiDrawTest, EachButtonStateShowsItsColourFromTheLayoutsTable)
{
    // No two states share a colour, so a state that fails to take effect shows the wrong one.
    const struct
    {
        const char* state;
        Rgb colour;
    } states[] = {
        {"idle", {70, 70, 70}},
        {"idle_hover", {110, 110, 110}},
        {"selected", {40, 160, 60}},
        {"selected_hover", {60, 200, 90}},
        {"toggled", {40, 80, 200}},
        {"toggled_hover", {70, 110, 230}},
        {"toggled_selected", {120, 60, 200}},
        {"toggled_selected_hover", {160, 90, 230}},
        {"active", {240, 220, 40}},
        {"frozen", {150, 40, 40}},
        {"frozen_hover", {180, 70, 70}},
        {"frozen_selected", {200, 100, 30}},
        {"frozen_selected_hover", {230, 140, 60}},
    };
    MenuItem& button = Child("button_b");
    // The face fills the button's rectangle (480, 300, 240, 100) and nothing beside it.
    EXPECT_EQ(button.screenRect, fpRect(480.0f, 300.0f, 240.0f, 100.0f));
    for (const auto& s : states) {
        // The state is chosen first, then applied by Update, and only then drawn; skipping the
        // update could leave the previous colour on screen.
        button.GotoAnimation(s.state);
        Update();
        Draw();
        ExpectNear(PixelAt(600.0f, 350.0f), s.colour, 3, s.state);
        // Two units in from the top left corner; the next point is as far in from the bottom right
        // one, 480 + 240 - 2 and 300 + 100 - 2.
        ExpectNear(PixelAt(482.0f, 302.0f), s.colour, 3, std::string(s.state) + " top left");
        ExpectNear(PixelAt(718.0f, 398.0f), s.colour, 3, std::string(s.state) + " bottom right");
        // Six units below the bottom edge at 400. The tolerance is 0, as nothing but the clear
        // colour may be there.
        ExpectNear(PixelAt(600.0f, 406.0f), Rgb{0, 0, 0}, 0, std::string(s.state) + " below");
    }
}

// The box (1200, 300, 400, 200) in 8 x 8 pieces of flat colours: corners outside it, edges along
// its sides, the centre over it.
TEST_F(UiDrawTest, TheFramesPiecesSurroundItsBox)
{
    EXPECT_EQ(Child("frame_box").screenRect, fpRect(1200.0f, 300.0f, 400.0f, 200.0f));
    Draw();
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, grey{32, 32, 32},
        cyan{0, 255, 255}, magenta{255, 0, 255}, orange{255, 128, 0}, purple{128, 0, 255}, black{0, 0, 0};
    // Each outer point lies 4 units from the box, the middle of an 8 unit piece: 1200 - 4 and 1600
    // + 4 across, 300 - 4 and 500 + 4 down.
    const struct
    {
        float x, y;
        Rgb colour;
        const char* piece;
    } pieces[] = {
        {1196, 296, red, "top left"},        {1400, 296, green, "top"},     {1604, 296, blue, "top right"},
        {1196, 400, yellow, "left"},         {1400, 400, grey, "centre"},   {1604, 400, cyan, "right"},
        {1196, 504, magenta, "bottom left"}, {1400, 504, orange, "bottom"}, {1604, 504, purple, "bottom right"},
    };
    for (const auto& p : pieces)
        ExpectNear(PixelAt(p.x, p.y), p.colour, 3, p.piece);
    // The outer edges 8 units out from the box, the inner ones on it.
    ExpectAcrossRow(1400, 292, true, green, black, "top edge's outer side");
    // The box ends at 500, so the bottom pieces end at 508; this is a trailing edge, with the
    // inside above it.
    ExpectAcrossRow(1400, 508, false, orange, black, "bottom edge's outer side");
    ExpectAcrossColumn(1192, 400, true, yellow, black, "left edge's outer side");
    ExpectAcrossColumn(1608, 400, false, cyan, black, "right edge's outer side");
    // Seen from the centre: its grey begins at 300, right where the green top edge ends.
    ExpectAcrossRow(1400, 300, true, grey, green, "top edge's inner side");
    ExpectAcrossColumn(1200, 400, true, grey, yellow, "left edge's inner side");
    // The seam between two outer pieces, on a row above the box: red up to 1200, green from there
    // on.
    ExpectAcrossColumn(1200, 296, true, green, red, "top left corner's right side");
    // The seam at the box's bottom, in the right-hand column: cyan above 500, purple below.
    ExpectAcrossRow(1604, 500, false, cyan, purple, "bottom right corner's top side");
}

// The bar (160, 480, 880, 40): the fill over the track, cut at its value.
TEST_F(UiDrawTest, TheBarsFillIsCutWhereItsValueSays)
{
    // The cast proves that the layout's item was built as a Bar; the value and mode set below
    // belong to that class.
    Bar* bar = dynamic_cast<Bar*>(&Child("bar_progress"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->screenRect, fpRect(160.0f, 480.0f, 880.0f, 40.0f));
    const Rgb fill{255, 150, 20}, track{40, 40, 48}, black{0, 0, 0};

    // Upwards from the bottom: a quarter of 40 reaches up to 510.
    bar->SetValue(0.25f);
    Draw();
    // Row 510 is 520 - 40 / 4. The fill lies below this edge, which makes it a leading one.
    ExpectAcrossRow(600, 510, true, fill, track, "quarter's top");
    ExpectAcrossRow(600, 520, false, fill, black, "quarter's bottom");
    ExpectNear(PixelAt(600, 490), track, 3, "quarter's empty part");
    // Row 515 lies within the filled strip from 510 to 520, so both ends show the fill; the right
    // end is 160 + 880 = 1040.
    ExpectAcrossColumn(160, 515, true, fill, black, "quarter's left end");
    ExpectAcrossColumn(1040, 515, false, fill, black, "quarter's right end");

    bar->SetValue(1.0f);
    Draw();
    ExpectAcrossRow(600, 480, true, fill, black, "full bar's top");
    // The same point showed the track at a quarter.
    ExpectNear(PixelAt(600, 490), fill, 3, "full bar's upper part");

    // From the left: a quarter of 880 reaches 380.
    bar->endcapMode = true;
    // With endcapMode set, the same value is measured along the width instead of the height.
    bar->SetValue(0.25f);
    Draw();
    // The fill ends at 160 + 880 / 4 = 380, a trailing edge with the track beyond it.
    ExpectAcrossColumn(380, 500, false, fill, track, "left fill's end");
    ExpectAcrossColumn(160, 500, true, fill, black, "left fill's start");
    // Column 300 lies inside the fill, which now has the bar's full height and so starts at 480.
    ExpectAcrossRow(300, 480, true, fill, black, "left fill's top");
    ExpectNear(PixelAt(600, 500), track, 3, "left fill's empty part");
}

} // namespace ui_draw_test
} // namespace qrn::gltest
