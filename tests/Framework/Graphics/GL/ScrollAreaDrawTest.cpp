// Scroll areas drawn through a real context: rows outside the area are cut at its edge, the
// focus and the wheel scroll the rows, and an area inside another stays inside the outer clip.
#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/Primitive.h"
#include "Framework/Code/Common/UI/ScrollArea.h"
#include "tests/Framework/Graphics/GL/GLFixture.h"

namespace qrn::gltest {
namespace scroll_area_draw_test {

// A filled rectangle that can take the focus, like a button of a list.
class Swatch : public Primitive
{
public:
    explicit Swatch(const Rgb& rgb) : Primitive(nullptr, nullptr, MenuItemDescription(), SpriteRef())
    {
        colour = Color4(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
    }
    bool CanFocus() const override { return !hidden; }
};

// Counts the times the area asks it to draw.
class CountingSwatch : public Swatch
{
public:
    using Swatch::Swatch;
    void Draw(RenderContext& context) override
    {
        ++visits;
        Swatch::Draw(context);
    }
    int visits = 0;
};

constexpr float kRowHeight = 40.0f;
constexpr float kRowPitch = 45.0f;
const Rgb kBackground{0, 0, 0};

Rgb RowColour(int index)
{
    return {40 + 10 * index, 250 - 10 * index, 60};
}

// A 400 x 300 area at (600, 300) of the design screen with 20 rows 360 wide, 45 apart.
class ScrollAreaDrawTest : public GLTest
{
protected:
    std::shared_ptr<Swatch> AddSwatch(MenuItem& parent, const fpRect& rect, const Rgb& rgb)
    {
        auto swatch = std::make_shared<Swatch>(rgb);
        parent.AddChild(swatch);
        swatch->SetRectUnanchored(rect);
        return swatch;
    }
    std::shared_ptr<ScrollArea> MakeList()
    {
        auto area = ScrollArea::ScrollArea_Rect(fpRect(600.0f, 300.0f, 400.0f, 300.0f), nullptr, nullptr);
        for (int i = 0; i < 20; ++i)
            AddSwatch(*area, fpRect(20.0f, kRowPitch * static_cast<float>(i), 360.0f, kRowHeight), RowColour(i));
        return area;
    }
    static void Step(ScrollArea& area)
    {
        FrameParams params;
        params.step = 1.0f / 60.0f;
        area.Update(params);
    }
    static bool Settle(ScrollArea& area)
    {
        for (int i = 0; i < 600; ++i) {
            Step(area);
            if (area.shownOffset.y == area.wantedOffset.y && area.scrollVelocity.y == 0.0f)
                return true;
        }
        return false;
    }
    void Draw(MenuItem& item)
    {
        BeginFrame(kBackground[0], kBackground[1], kBackground[2]);
        RenderContext context;
        context.quadBatch = quads.get();
        context.primitiveBatch = primitives.get();
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        item.Draw(context);
        quads->Flush();
    }
};

TEST_F(ScrollAreaDrawTest, FocusScrollsTheListAndARowAboveTheAreaIsCutAtItsEdge)
{
    if (IsSkipped())
        return;
    const std::shared_ptr<ScrollArea> area = MakeList();
    Step(*area);
    for (int i = 0; i < 10; ++i) {
        UserInput down;
        down.GetAction("menu_down").Press();
        ASSERT_TRUE(area->HandleInput(down));
        Step(*area);
    }
    ASSERT_TRUE(Settle(*area));
    Draw(*area);
    // Row 10 (450..490 in the list) ends on the area's bottom edge at 600.
    ExpectNear(PixelAt(800.0f, 580.0f), RowColour(10), 3, "focused row inside the area");
    // Row 4 spans 290..330 on screen: only its part below the top edge shows.
    ExpectNear(PixelAt(800.0f, 305.0f), RowColour(4), 3, "row 4 inside");
    ExpectNear(PixelAt(800.0f, 293.0f), kBackground, 3, "row 4 above the area");
    // Row 11 would start at 605, below the area.
    ExpectNear(PixelAt(800.0f, 610.0f), kBackground, 3, "row 11 below the area");
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE) << "the clip ends with the area";
}

TEST_F(ScrollAreaDrawTest, AWheelNotchScrollsTheRows)
{
    if (IsSkipped())
        return;
    const std::shared_ptr<ScrollArea> area = MakeList();
    Step(*area);
    Draw(*area);
    ExpectNear(PixelAt(800.0f, 320.0f), RowColour(0), 3, "before the wheel");
    UserInput wheel;
    wheel.pointerX = 800.0f;
    wheel.pointerY = 400.0f;
    wheel.wheel = -1.0f;
    area->HandleInput(wheel);
    ASSERT_TRUE(Settle(*area));
    Draw(*area);
    // 100 further down the list: 420 is in row 2 (390..430).
    ExpectNear(PixelAt(800.0f, 320.0f), RowColour(2), 3, "after the wheel");
}

// The draw visits only the rows the area shows; a row added after the last update has not been
// culled yet and draws, one removed since then does not.
TEST_F(ScrollAreaDrawTest, CulledRowsAreNotVisitedAndRowsAddedSinceTheUpdateDraw)
{
    if (IsSkipped())
        return;
    auto area = ScrollArea::ScrollArea_Rect(fpRect(600.0f, 300.0f, 400.0f, 300.0f), nullptr, nullptr);
    std::vector<std::shared_ptr<CountingSwatch>> rows;
    for (int i = 0; i < 20; ++i) {
        auto row = std::make_shared<CountingSwatch>(RowColour(i));
        area->AddChild(row);
        row->SetRectUnanchored(fpRect(20.0f, kRowPitch * static_cast<float>(i), 360.0f, kRowHeight));
        rows.push_back(row);
    }
    Step(*area);
    Draw(*area);
    // Rows 0 to 6 start above 300, the area's height.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(rows[static_cast<size_t>(i)]->visits, i <= 6 ? 1 : 0) << "row " << i;
    ExpectNear(PixelAt(800.0f, 590.0f), RowColour(6), 3, "last row inside");

    const Rgb white{250, 250, 250};
    auto added = std::make_shared<CountingSwatch>(white);
    area->AddChild(added);
    added->SetRectUnanchored(fpRect(20.0f, 10.0f, 50.0f, 20.0f));
    rows[0]->RemoveFromParent();
    Draw(*area);
    EXPECT_EQ(added->visits, 1);
    ExpectNear(PixelAt(640.0f, 320.0f), white, 3, "row added after the update");
    ExpectNear(PixelAt(800.0f, 320.0f), kBackground, 3, "row removed after the update");
    ExpectNear(PixelAt(800.0f, 360.0f), RowColour(1), 3, "row 1 still drawn");
}

TEST_F(ScrollAreaDrawTest, AnAreaInsideAnotherStaysInsideTheOuterClip)
{
    if (IsSkipped())
        return;
    auto outer = ScrollArea::ScrollArea_Rect(fpRect(600.0f, 300.0f, 400.0f, 300.0f), nullptr, nullptr);
    // The inner area reaches 200 below the outer one.
    auto inner = ScrollArea::ScrollArea_Rect(fpRect(0.0f, 0.0f, 300.0f, 300.0f), nullptr, nullptr);
    outer->AddChild(inner);
    inner->SetRectUnanchored(fpRect(50.0f, 200.0f, 300.0f, 300.0f));
    const Rgb blue{30, 60, 220};
    const Rgb yellow{230, 210, 40};
    AddSwatch(*inner, fpRect(0.0f, 0.0f, 300.0f, 300.0f), blue);
    // Drawn after the inner area, also reaching below the outer one.
    AddSwatch(*outer, fpRect(0.0f, 250.0f, 40.0f, 200.0f), yellow);

    Draw(*outer);
    ExpectNear(PixelAt(800.0f, 550.0f), blue, 3, "inner content inside both");
    ExpectNear(PixelAt(800.0f, 650.0f), kBackground, 3, "inner content below the outer area");
    ExpectNear(PixelAt(620.0f, 570.0f), yellow, 3, "later sibling inside the outer area");
    ExpectNear(PixelAt(620.0f, 650.0f), kBackground, 3, "later sibling below the outer area");
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE) << "the outer clip ends too";
}

} // namespace scroll_area_draw_test
} // namespace qrn::gltest
