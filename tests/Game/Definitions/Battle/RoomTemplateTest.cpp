/*
 * Checks how a room drawn in text rows becomes a grid of cells with portals along its edges. Rows
 * alternate between edge lines and cell lines, starting with an edge line, and the ids drawn on
 * the edges become slots that the Portal elements pick up by id. The portal string functions are
 * tested first, since slots and portals are matched through their masks. The room tests then load
 * whole definitions through the global table, covering geometry, connection keywords, merging with
 * templates and the errors of bad drawings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Battle/RoomTemplate.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace room_template_test {

using test::Element;
using test::LoadError;
using test::LoadTarget;

// Rows go in untouched, because a character's column decides its meaning: vertical edges sit at
// columns 1, 5, 9 and cell centres at 3, 7, 11. An empty string still makes a row, which keeps
// cell lines on the odd rows.
std::string Form(const std::vector<std::string>& rows)
{
    std::string form = "<Form>";
    for (const std::string& row : rows)
        form += "<Row>" + row + "</Row>";
    return form + "</Form>";
}

std::string Portal(const std::string& attributes)
{
    return "<Portal " + attributes + "/>";
}

// Without portals the whole Portals element is left out, so a drawing can be tested by itself.
std::string Room(const std::vector<std::string>& rows, const std::string& portals = "")
{
    return Element<RoomTemplate>("T", Form(rows) + (portals.empty() ? "" : "<Portals>" + portals + "</Portals>"));
}

// One cell with portal 1 above, 2 left, 3 right and 4 below.
const std::vector<std::string> kOneCell = {"   1", " 2 x 3", "   4"};

TEST(PortalString, ConvertsToMaskAndBack)
{
    // Each id is one bit: 1-9 take bits 0 to 8, a-z bits 9 to 34 and A-Z bits 35 to 60. The mask
    // needs 64 bits, hence the ull constants.
    EXPECT_EQ(ParsePortalString("1+a+A"), (1ull << 0) | (1ull << 9) | (1ull << 35));
    EXPECT_EQ(FormatPortalMask(ParsePortalString("1+a+A")), "1+a+A");
    EXPECT_EQ(ParsePortalString("9+z+Z"), (1ull << 8) | (1ull << 34) | (1ull << 60));
    // "0", a blank and an empty text all mean no portal, and formatting a zero mask gives "0", not
    // an empty string.
    EXPECT_EQ(ParsePortalString("0"), 0u);
    EXPECT_EQ(ParsePortalString(" "), 0u);
    EXPECT_EQ(ParsePortalString(""), 0u);
    EXPECT_EQ(FormatPortalMask(0), "0");
    EXPECT_EQ(FormatPortalMask(1ull << 60), "Z");
}

TEST(PortalString, RejectsMalformedTexts)
{
    // Two messages exist: one for a character that can't be an id, one for ids not properly joined
    // by '+'. A lone "+" is judged as an id, while "1+" and "1++2" break the sequence.
    const std::string idRule = ". Must be a sequence of character 1-9, a-z, A-Z.";
    const std::string stringRule = ". Must be a sequence of character 1-9, a-z, A-Z, separated by a '+'.";
    const struct
    {
        const char* Text;
        std::string Message;
    } cases[] = {
        {"12", "Invalid portal string: 12" + stringRule}, {"1++2", "Invalid portal string: 1++2" + stringRule},
        {"1+", "Invalid portal string: 1+" + stringRule}, {"+", "Invalid portal id: +" + idRule},
        {"-", "Invalid portal id: -" + idRule},           {"1+#", "Invalid portal id: #" + idRule},
    };
    for (const auto& c : cases) {
        try {
            ParsePortalString(c.Text);
            // Reached only when the parser didn't throw; without it, an accepted bad text would
            // pass unnoticed.
            ADD_FAILURE() << c.Text << " was accepted";
        } catch (const AssertReleaseError& error) {
            EXPECT_EQ(error.what(), c.Message);
        }
    }
}

TEST(RoomTemplate, OneCellFormGivesFourSlotsWithOutwardNormals)
{
    const RoomTemplate& room = LoadTarget<RoomTemplate>(
        Room(kOneCell, Portal("Id=\"1\" Name=\"top\"") + Portal("Id=\"4\" Name=\"bottom\"") +
                           Portal("Id=\"2\" Name=\"left\"") + Portal("Id=\"3\" Name=\"right\"")));
    EXPECT_EQ(room.Width, 1);
    EXPECT_EQ(room.Height, 1);
    EXPECT_EQ(room.CellCount, 1);
    EXPECT_TRUE(room.IsCell(0, 0));

    // Start and End are corner points of the grid and y grows downwards, so the top side has
    // normal (0, -1) and the bottom side runs from (0, 1) to (1, 1). Masks follow the drawn ids:
    // "bottom" has id 4, which is bit 3.
    const struct
    {
        const char* Name;
        iVector2 Start, End, Normal;
        PortalMask Mask;
    } expected[] = {
        {"bottom", {0, 1}, {1, 1}, {0, 1}, 1ull << 3},
        {"left", {0, 0}, {0, 1}, {-1, 0}, 1ull << 1},
        {"right", {1, 0}, {1, 1}, {1, 0}, 1ull << 2},
        {"top", {0, 0}, {1, 0}, {0, -1}, 1ull << 0},
    };
    // The loop below indexes Portals by the expected rows, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(room.Portals.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].Name);
        const RoomTemplatePortal& portal = room.Portals[i]; // sorted by name
        EXPECT_STREQ(portal.Name.c_str(), expected[i].Name);
        EXPECT_EQ(portal.Start, expected[i].Start);
        EXPECT_EQ(portal.End, expected[i].End);
        EXPECT_EQ(portal.Normal, expected[i].Normal);
        EXPECT_EQ(portal.Mask, expected[i].Mask);
    }
}

TEST(RoomTemplate, ShapeWithAHoleKeepsCellsInDrawingCoordinates)
{
    // An L of three cells: (0,0), (1,0) and (0,1).
    const RoomTemplate& room = LoadTarget<RoomTemplate>(Room({"", " 0 x   x 0", "", " 0 x 0   0"}));
    // The grid covers the bounding box of the drawing. The missing cell (1, 1) keeps its place in
    // Cells as false, giving 2 x 2 = 4 entries while CellCount is 3.
    EXPECT_EQ(room.Width, 2);
    EXPECT_EQ(room.Height, 2);
    EXPECT_EQ(room.CellCount, 3);
    EXPECT_EQ(room.Cells, (std::vector<bool>{true, true, true, false}));
}

TEST(RoomTemplate, PortalSlotsJoinIntoOneSegmentAtEitherEnd)
{
    // Two cells side by side; portal ids across the top in both orders.
    const RoomTemplate& forward = LoadTarget<RoomTemplate>(Room({"   1   2", " 0 x   x 0"}, Portal("Id=\"1+2\"")));
    ASSERT_EQ(forward.Portals.size(), 1u);
    EXPECT_EQ(forward.Portals[0].Start, (iVector2{0, 0}));
    EXPECT_EQ(forward.Portals[0].End, (iVector2{2, 0}));
    EXPECT_EQ(forward.Portals[0].Normal, (iVector2{0, -1}));

    // Here id 1 lies on (1, 0)-(2, 0) and id 2 to its left, so the id order runs against the
    // drawing. The joined segment must still go from left to right. This load clears the table, so
    // forward must not be read after it.
    const RoomTemplate& backward = LoadTarget<RoomTemplate>(Room({"   2   1", " 0 x   x 0"}, Portal("Id=\"1+2\"")));
    ASSERT_EQ(backward.Portals.size(), 1u);
    EXPECT_EQ(backward.Portals[0].Start, (iVector2{0, 0}));
    EXPECT_EQ(backward.Portals[0].End, (iVector2{2, 0}));

    // A run of one character over two cells is one slot.
    const RoomTemplate& run = LoadTarget<RoomTemplate>(Room({"   a   a", " 0 x   x 0"}, Portal("Id=\"a\"")));
    // Repeating an id is fine along one straight run. The same id on two separate sides is
    // refused, as the "same id twice" case below shows.
    EXPECT_EQ(run.Portals[0].End, (iVector2{2, 0}));

    // Down a vertical edge over two rows.
    const RoomTemplate& vertical = LoadTarget<RoomTemplate>(Room({"", " 5 x 0", "", " 5 x 0"}, Portal("Id=\"5\"")));
    // The two 5s are on cell lines with a blank edge line between them, yet they form one slot two
    // cells long.
    EXPECT_EQ(vertical.Portals[0].Start, (iVector2{0, 0}));
    EXPECT_EQ(vertical.Portals[0].End, (iVector2{0, 2}));
    EXPECT_EQ(vertical.Portals[0].Normal, (iVector2{-1, 0}));
}

TEST(RoomTemplate, ConnectKeywords)
{
    // Keywords are case-sensitive, and an unknown one isn't an error: "In" gives 3, just like an
    // empty or absent attribute.
    const struct
    {
        const char* Attribute;
        int32_t Connect;
    } cases[] = {{" Connect=\"none\"", 0}, {" Connect=\"in\"", 1}, {" Connect=\"out\"", 2},
                 {" Connect=\"In\"", 3},   {" Connect=\"\"", 3},   {"", 3}};
    for (const auto& c : cases) {
        const RoomTemplate& room =
            LoadTarget<RoomTemplate>(Room(kOneCell, Portal(std::string("Id=\"1\"") + c.Attribute)));
        // at() throws if the portal is missing, where plain indexing would read past the end.
        EXPECT_EQ(ToNumber(room.Portals.at(0).Connect), c.Connect) << c.Attribute;
    }
}

TEST(RoomTemplate, TemplatePortalsStayAndEverythingIsSortedByName)
{
    const std::string base =
        "<Priority>5</Priority>" + Form(kOneCell) + "<Portals>" + Portal("Id=\"1\" Name=\"m\"") + "</Portals>";
    const std::string own =
        Form(kOneCell) + "<Portals>" + Portal("Id=\"2\" Name=\"z\"") + Portal("Id=\"3\" Name=\"a\"") + "</Portals>";
    const RoomTemplate& room = LoadTarget<RoomTemplate>(test::FromTemplate<RoomTemplate>(base, own));
    EXPECT_EQ(room.Priority, 5);
    ASSERT_EQ(room.Portals.size(), 3u);
    // Sorting covers the merged list: the template's "m" lands between the child's "a" and "z",
    // though the child declares "z" first.
    EXPECT_STREQ(room.Portals[0].Name.c_str(), "a");
    EXPECT_STREQ(room.Portals[1].Name.c_str(), "m");
    EXPECT_STREQ(room.Portals[2].Name.c_str(), "z");

    // The override draws the form again but lists no portals. The one portal from the first
    // element must survive, neither lost nor doubled.
    const RoomTemplate& overridden =
        LoadTarget<RoomTemplate>(test::WithOverride<RoomTemplate>(base, "<Priority>7</Priority>" + Form(kOneCell)));
    EXPECT_EQ(overridden.Priority, 7);
    EXPECT_EQ(overridden.Portals.size(), 1u);
}

// Every error of the reader, each from a small bad drawing.
TEST(RoomTemplate, BadFormsFailWithTheirMessages)
{
    const std::string idRule = ". Must be a sequence of character 1-9, a-z, A-Z.";
    // Rows in the messages count from 0. In "gap between slots" the ids stand at columns 3 and 11,
    // over the first and third cells, so the middle cell's top separates them. In "two sides", ids
    // 1 and 4 are the top and bottom of one cell, with opposite normals.
    const struct
    {
        const char* Case;
        std::string Elements;
        std::string Message;
    } cases[] = {
        {"no form", Element<RoomTemplate>("T", "<Priority>1</Priority>"), "No form specified for template."},
        {"form without rows", Element<RoomTemplate>("T", "<Form/>"), "No form specified for template."},
        {"character between columns", Room({"  a"}), "Unexpected character at row 0: a"},
        {"character in a cell line gap", Room({"", " 0 x0"}), "Unexpected character at row 1: 0"},
        {"no cell", Room({"   1", " 2 o 3"}), "No compartments found! (Use the 'x' character)"},
        {"short edge line", Room({"   1", " 0 x   x 0"}), "Uneven row: 0"},
        {"short cell line", Room({"", " 0 x   x 0", "", " 0 x"}), "Uneven row: 1"},
        {"same id twice", Room({"   1", " 0 x 0", "   1"}), "Slot already registered: 1"},
        {"dash on an edge", Room({"   -", " 0 x 0"}), "Invalid portal id: -" + idRule},
        {"dot on a vertical edge", Room({"", " . x 0"}), "Invalid portal id: ." + idRule},
        {"zero portal id", Room(kOneCell, Portal("Id=\"0\"")), "Zero portal id: 0"},
        {"portal without id", Room(kOneCell, Portal("Name=\"n\"")), "Zero portal id: "},
        {"unknown slot", Room(kOneCell, Portal("Id=\"1+5\"")), "Slot 5 defined in portal 1+5 not found."},
        {"two sides", Room(kOneCell, Portal("Id=\"1+4\"")), "Portal 1+4 has slots with mismatching normals."},
        {"gap between slots", Room({"   1       2", " 0 x   x   x 0"}, Portal("Id=\"1+2\"")),
         "Portal 1+2 has separated slots."},
        {"two characters without plus", Room(kOneCell, Portal("Id=\"12\"")),
         "Invalid portal string: 12. Must be a sequence of character 1-9, a-z, A-Z, separated by a '+'."},
    };
    for (const auto& c : cases) {
        const std::string error = LoadError<RoomTemplate>(c.Elements);
        // Matching from ", reason: " onwards pins the whole reason, so extra text before or after
        // it would fail. The definition's name is checked separately in the context in front.
        EXPECT_THAT(error, ::testing::EndsWith(", reason: " + c.Message)) << c.Case;
        EXPECT_THAT(error, ::testing::HasSubstr("RoomTemplate definition 'T'")) << c.Case;
    }
}

} // namespace room_template_test
} // namespace qrn
