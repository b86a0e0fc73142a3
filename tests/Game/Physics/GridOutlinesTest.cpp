#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Physics/GridOutlines.h"

namespace qrn {
namespace grid_outlines_test {

using Points = std::vector<fpVector2>;

// '.' empty, '#' outlined solid, 'x' solid not outlined; cells are 120 by 60 units.
OutlineGrid MakeGrid(const std::vector<std::string>& rows, std::uint16_t outside)
{
    OutlineGrid grid;
    grid.height = static_cast<std::int32_t>(rows.size());
    grid.width = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().size());
    grid.cellWidth = 120.0f;
    grid.cellHeight = 60.0f;
    grid.outsideValue = outside;
    for (const std::string& row : rows)
        for (char c : row)
            grid.cells.push_back(c == '#' ? 1 : c == 'x' ? 2 : 0);
    return grid;
}

// Grid corners to world units.
Points Corners(const std::vector<iVector2>& corners)
{
    Points points;
    for (const iVector2& c : corners)
        points.emplace_back(static_cast<float>(c.x) * 120.0f, static_cast<float>(c.y) * 60.0f);
    return points;
}

// A closed ring repeats its start at its end and may start at any of its points.
bool SameRing(const Points& actual, const Points& ring)
{
    if (actual.size() != ring.size() + 1 || actual.front() != actual.back())
        return false;
    for (std::size_t shift = 0; shift < ring.size(); ++shift) {
        bool all = true;
        for (std::size_t i = 0; i < ring.size() && all; ++i)
            all = actual[i] == ring[(i + shift) % ring.size()];
        if (all)
            return true;
    }
    return false;
}

struct Outline
{
    bool closed;
    std::vector<iVector2> corners;
};

std::string Describe(const std::vector<Points>& outlines)
{
    std::string text;
    for (const Points& outline : outlines) {
        text += "[";
        for (const fpVector2& p : outline)
            text += " (" + std::to_string(p.x / 120.0f) + "," + std::to_string(p.y / 60.0f) + ")";
        text += " ]";
    }
    return text;
}

// Every expected outline matches exactly one traced outline, whatever their order.
void ExpectOutlines(const std::vector<Points>& actual, const std::vector<Outline>& expected, const std::string& name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name << ": " << Describe(actual);
    std::vector<bool> used(actual.size(), false);
    for (const Outline& e : expected) {
        const Points points = Corners(e.corners);
        bool matched = false;
        for (std::size_t i = 0; i < actual.size() && !matched; ++i) {
            if (!used[i] && (e.closed ? SameRing(actual[i], points) : actual[i] == points))
                used[i] = matched = true;
        }
        EXPECT_TRUE(matched) << name << ": " << Describe(actual);
    }
}

// Twice the signed area; positive when the ring turns clockwise on screen (y downwards).
float SignedArea(const Points& ring)
{
    float area = 0.0f;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        area += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return area;
}

TEST(GridOutlinesTest, TracesCellGrids)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> rows;
        std::uint16_t outside;
        std::vector<Outline> outlines;
    };
    const Case cases[] = {
        {"nothing outlined", {"x.x", "..x"}, 0, {}},
        {"empty grid", {}, 0, {}},
        {"one cell", {"....", "....", "....", "..#.", "...."}, 0, {{true, {{2, 4}, {2, 3}, {3, 3}, {3, 4}}}}},
        {"a row merges its sides", {"###"}, 0, {{true, {{0, 1}, {0, 0}, {3, 0}, {3, 1}}}}},
        {"corner contact is one ring",
         {"#.", ".#"},
         0,
         {{true, {{0, 1}, {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}}}},
        {"a hole",
         {"###", "#.#", "###"},
         0,
         {{true, {{0, 3}, {0, 0}, {3, 0}, {3, 3}}}, {true, {{2, 1}, {1, 1}, {1, 2}, {2, 2}}}}},
        {"a row ending at a hidden solid", {"##x"}, 0, {{false, {{2, 1}, {0, 1}, {0, 0}, {2, 0}}}}},
        {"a solid border hides the border sides", {"...", "...", "###"}, 2, {{false, {{0, 2}, {3, 2}}}}},
        {"the grid border as empty", {"##"}, 0, {{true, {{0, 1}, {0, 0}, {2, 0}, {2, 1}}}}},
        {"all border with a solid outside", {"##", "##"}, 2, {}},
        {"an L shape", {"#.", "##"}, 0, {{true, {{0, 2}, {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}}}},
    };
    for (const Case& c : cases) {
        std::vector<Points> outlines;
        TraceGridOutlines(outlines, MakeGrid(c.rows, c.outside));
        ExpectOutlines(outlines, c.outlines, c.name);
    }
}

TEST(GridOutlinesTest, TheRingAroundAHoleRunsTheOtherWay)
{
    std::vector<Points> outlines;
    TraceGridOutlines(outlines, MakeGrid({"#####", "#..##", "#####"}, 0));
    ASSERT_EQ(outlines.size(), 2u) << Describe(outlines);
    const float first = SignedArea(outlines[0]);
    const float second = SignedArea(outlines[1]);
    EXPECT_LT(first * second, 0.0f);
    // The outer ring has the larger area and turns with the solid on its right.
    const float outer = std::abs(first) > std::abs(second) ? first : second;
    EXPECT_GT(outer, 0.0f);
}

TEST(GridOutlinesTest, AppendsToTheList)
{
    std::vector<Points> outlines = {{fpVector2(7.0f, 7.0f)}};
    TraceGridOutlines(outlines, MakeGrid({"#"}, 0));
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(outlines.front(), Points{fpVector2(7.0f, 7.0f)});
    EXPECT_EQ(outlines.back().size(), 5u);
}

TEST(GridOutlinesTest, HalfCellTrianglesOutlineTheirThreeSides)
{
    struct Case
    {
        std::uint16_t kind;
        std::vector<iVector2> ring; // empty: no outline
    };
    // One outlined cell at (0, 0); the right angle of each triangle sits at a different corner.
    const Case cases[] = {
        {0, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
        {1, {{1, 0}, {1, 1}, {0, 1}}},
        {3, {{0, 0}, {1, 1}, {0, 1}}},
        {5, {{0, 0}, {1, 0}, {1, 1}}},
        {7, {{0, 1}, {0, 0}, {1, 0}}},
        {2, {}},
        {9, {}},
    };
    for (const Case& c : cases) {
        OutlineGrid grid = MakeGrid({"#"}, 0);
        grid.cells[0] = static_cast<std::uint16_t>(1 | (c.kind << 8) | 0xF000);
        std::vector<Points> outlines;
        TraceGridOutlines(outlines, grid);
        if (c.ring.empty()) {
            EXPECT_TRUE(outlines.empty()) << c.kind;
            continue;
        }
        ExpectOutlines(outlines, {{true, c.ring}}, "kind " + std::to_string(c.kind));
    }
}

TEST(GridOutlinesTest, ATriangleNeighbourHidesOnlyTheSideItsLongSideCovers)
{
    struct Case
    {
        std::uint16_t neighbour; // left of the outlined cell
        bool leftSide;
    };
    // A triangle covers the cell's left side when its solid sits on its own right side, whatever
    // its low byte; otherwise the side stays, even against a solid low byte.
    const Case cases[] = {
        {0x0502, false}, {0x0100, false}, {0x0302, true}, {0x0702, true},
        {0x0300, true},  {0x0002, false}, {0x0000, true},
    };
    for (const Case& c : cases) {
        OutlineGrid grid = MakeGrid({".#"}, 0);
        grid.cells[0] = c.neighbour;
        std::vector<Points> outlines;
        TraceGridOutlines(outlines, grid);
        // Only the outlined cell's own sides: the neighbour is never outlined (low byte not 1).
        const std::vector<iVector2> ring = {{1, 1}, {1, 0}, {2, 0}, {2, 1}};
        const std::vector<iVector2> chain = {{1, 0}, {2, 0}, {2, 1}, {1, 1}};
        ExpectOutlines(outlines, {{c.leftSide, c.leftSide ? ring : chain}}, "neighbour " + std::to_string(c.neighbour));
    }
}

TEST(GridOutlinesTest, SlopesJoinTheFloorIntoOneChain)
{
    // A floor row with a slope rising to a step, all inside a solid border.
    OutlineGrid grid = MakeGrid({"...", "..#", "###"}, 2);
    grid.cells[1 * 3 + 1] = 0x0101; // right angle at its bottom right, touching the step
    std::vector<Points> outlines;
    TraceGridOutlines(outlines, grid);
    ExpectOutlines(outlines, {{false, {{0, 2}, {1, 2}, {2, 1}, {3, 1}}}}, "slope");
}

TEST(GridOutlinesTest, ACellArrayOfTheWrongSizeIsRefused)
{
    OutlineGrid grid = MakeGrid({"##"}, 0);
    grid.cells.pop_back();
    std::vector<Points> outlines;
    EXPECT_THROW(TraceGridOutlines(outlines, grid), AssertReleaseError);
    EXPECT_TRUE(outlines.empty());
}

} // namespace grid_outlines_test
} // namespace qrn
