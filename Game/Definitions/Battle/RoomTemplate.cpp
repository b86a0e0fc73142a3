/*
 * Turns a room drawn as text rows into a cell grid and a sorted list of portals. Read splits the
 * rows into cells and edge characters, sizes the grid from the cells, joins equal neighbouring ids
 * into slots, gives the slots normals and then builds each portal from the slots its mask names.
 * The steps depend on this order: normals need the finished grid, and portals need the normals.
 * Ids travel as single bits of a PortalMask, and FormatPortalMask turns them back into text for
 * error messages.
 */
#include "Game/Definitions/Battle/RoomTemplate.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Hash.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(RoomTemplate)

namespace {

// The inverse of ParsePortalId for one bit: 0 gives '1', 9 gives 'a', 35 gives 'A' and 60 gives
// 'Z'.
char PortalCharacter(unsigned bit)
{
    if (bit < 9)
        return char('1' + bit);
    if (bit < 35)
        return char('a' + (bit - 9));
    if (bit < 61)
        return char('A' + (bit - 35));
    return '?';
}

// A straight run of edge units sharing one id, in grid corner coordinates. Start has the smaller
// coordinate, and Normal stays zero until all slots are known.
struct Slot
{
    iVector2 Start;
    iVector2 End;
    iVector2 Normal;
    bool Vertical;
};

struct Cell
{
    int32_t X;
    int32_t Y;
};

// Working lists kept across reads so that loading many templates does not allocate them again.
struct FormBuffers
{
    std::vector<std::string> Rows;
    std::vector<std::string> VerticalEdges;   // per cell line
    std::vector<std::string> HorizontalEdges; // per edge line
    std::vector<Cell> Cells;
};

// One set per thread, so reads on different threads do not disturb each other. A Read started
// inside another on the same thread would clear the lists in use.
FormBuffers& Buffers()
{
    thread_local FormBuffers buffers;
    return buffers;
}

// Must not return: ParsePortalId ends in this call without a return value.
[[noreturn]] void Fail(const std::string& text)
{
    ThrowAssertReleaseError(text);
}

const FieldRow<RoomTemplatePortal> kPortalFields[] = {
    Field<&RoomTemplatePortal::Name>(nullptr, "Name"),
    Field<&RoomTemplatePortal::Connect>(nullptr, "Connect").Otherwise(PortalConnect::Any),
};

} // namespace

// Gives exactly one bit, or 0 for the two "no portal" characters, space and '0'. For example '3'
// gives bit 2, value 4, and 'a' gives bit 9, value 512.
PortalMask ParsePortalId(char id)
{
    if (id >= '1' && id <= '9')
        return PortalMask(1) << (id - '1');
    if (id >= 'a' && id <= 'z')
        return PortalMask(1) << (id - 'a' + 9);
    if (id >= 'A' && id <= 'Z')
        return PortalMask(1) << (id - 'A' + 35);
    if (id == ' ' || id == '0')
        return 0;
    Fail(std::string("Invalid portal id: ") + id + ". Must be a sequence of character 1-9, a-z, A-Z.");
}

// Combines ids joined by '+': "1+a" gives 1 | 512 = 513. A repeated id changes nothing.
PortalMask ParsePortalString(const std::string& text)
{
    if (text.empty())
        return 0;
    if (text.size() == 1)
        return ParsePortalId(text[0]);
    PortalMask mask = 0;
    size_t begin = 0;
    for (;;) {
        size_t end = text.find('+', begin);
        size_t length = (end == std::string::npos ? text.size() : end) - begin;
        // Also catches empty pieces, as in "1++2" or a trailing '+', where the length is 0.
        if (length != 1)
            Fail("Invalid portal string: " + text +
                 ". Must be a sequence of character 1-9, a-z, A-Z, separated by a '+'.");
        mask |= ParsePortalId(text[begin]);
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return mask;
}

// Lists the ids from the lowest bit up, so the text order may differ from the input: "a+1" comes
// back as "1+a".
std::string FormatPortalMask(PortalMask mask)
{
    if (mask == 0)
        return "0";
    std::string text;
    for (unsigned bit = 0; bit < 64; ++bit) {
        if (!(mask & (PortalMask(1) << bit)))
            continue;
        if (!text.empty())
            text += '+';
        text += PortalCharacter(bit);
    }
    return text;
}

void RoomTemplate::Read(pugi::xml_node element)
{
    ReadField(element, "Priority", nullptr, Priority);

    FormBuffers& work = Buffers();
    // The lists still hold the last template read on this thread; its rows would otherwise be
    // parsed again with the new ones.
    work.Rows.clear();
    work.VerticalEdges.clear();
    work.HorizontalEdges.clear();
    work.Cells.clear();

    for (pugi::xml_node row : element.child("Form").children("Row"))
        work.Rows.emplace_back(FindFieldText(row, nullptr, nullptr));
    if (work.Rows.empty())
        Fail("No form specified for template.");

    // Even lines hold horizontal edges, odd lines a cell row with its vertical edges.
    for (size_t line = 0; line < work.Rows.size(); ++line) {
        const std::string& text = work.Rows[line];
        const bool cellLine = (line % 2) == 1;
        // The reference points into the vector and holds only until the next line of that kind is
        // appended, which is in a later pass of the loop.
        std::string& edges = cellLine ? work.VerticalEdges.emplace_back() : work.HorizontalEdges.emplace_back();
        for (size_t column = 0; column < text.size(); ++column) {
            const char c = text[column];
            // Each cell takes four columns. In the cell line " 1 x a", columns 1 and 5 are the
            // vertical edges "1a" and column 3 is cell 0. On an edge line only column 3 of each
            // four may hold an id; the rest must be spaces.
            if (column % 4 == 3) {
                if (cellLine) {
                    // Another character here just means no cell and raises no error.
                    if (c == 'x')
                        work.Cells.push_back({int32_t(column / 4), int32_t(line / 2)});
                } else {
                    edges += c;
                }
            } else if (cellLine && column % 4 == 1) {
                edges += c;
            } else if (c != ' ') {
                Fail("Unexpected character at row " + std::to_string(line) + ": " + c);
            }
        }
    }
    if (work.Cells.empty())
        Fail("No compartments found! (Use the 'x' character)");

    Width = 0;
    Height = 0;
    // The grid reaches only to the last 'x' in each direction, so empty columns or rows after it
    // do not count.
    for (const Cell& cell : work.Cells) {
        Width = std::max(Width, cell.X + 1);
        Height = std::max(Height, cell.Y + 1);
    }
    Cells.assign(size_t(Width) * size_t(Height), false);
    for (const Cell& cell : work.Cells)
        Cells[size_t(cell.Y) * size_t(Width) + size_t(cell.X)] = true;
    CellCount = int32_t(std::count(Cells.begin(), Cells.end(), true));

    std::unordered_map<PortalMask, Slot> slots(kInitialHashBuckets);
    auto addSlot = [&](PortalMask bit, iVector2 start, iVector2 end, bool vertical) {
        // An id may form just one run in the whole drawing: edges "1a1" fail at the second '1', as
        // does an id on both a horizontal and a vertical edge.
        if (!slots.emplace(bit, Slot{start, end, {0, 0}, vertical}).second)
            Fail("Slot already registered: " + FormatPortalMask(bit));
    };

    for (size_t y = 0; y < work.HorizontalEdges.size(); ++y) {
        const std::string& edges = work.HorizontalEdges[y];
        // A horizontal edge line too short to reach column 3 means no portals there. Cell lines
        // get no such exception below.
        if (edges.empty())
            continue;
        if (int32_t(edges.size()) != Width)
            Fail("Uneven row: " + std::to_string(y));
        for (int32_t x = 0; x < Width;) {
            const PortalMask bit = ParsePortalId(edges[size_t(x)]);
            int32_t run = 1;
            if (bit) {
                while (x + run < Width && ParsePortalId(edges[size_t(x + run)]) == bit)
                    ++run;
                addSlot(bit, {x, int32_t(y)}, {x + run, int32_t(y)}, false);
            }
            x += run;
        }
    }

    const int32_t cellLines = int32_t(work.VerticalEdges.size());
    // All lines are checked before the scan, because a run reads the same column in the lines
    // below it. A row of Width cells has Width + 1 vertical edges.
    for (int32_t y = 0; y < cellLines; ++y)
        if (int32_t(work.VerticalEdges[size_t(y)].size()) != Width + 1)
            Fail("Uneven row: " + std::to_string(y));
    for (int32_t x = 0; x <= Width; ++x) {
        for (int32_t y = 0; y < cellLines;) {
            const PortalMask bit = ParsePortalId(work.VerticalEdges[size_t(y)][size_t(x)]);
            int32_t run = 1;
            if (bit) {
                while (y + run < cellLines && ParsePortalId(work.VerticalEdges[size_t(y + run)][size_t(x)]) == bit)
                    ++run;
                addSlot(bit, {x, y}, {x, y + run}, true);
            }
            y += run;
        }
    }

    // Normals point out of the room: towards the side of the edge that holds no cell of the form.
    for (auto& [bit, slot] : slots) {
        // Tests only the cell below or to the right of the run's first unit. In a 1x1 room the
        // left edge at x = 0 finds cell (0,0) and gets normal (-1,0); the right edge at x = 1
        // finds none and gets (1,0).
        const bool inside = IsCell(slot.Start.x, slot.Start.y);
        slot.Normal = slot.Vertical ? iVector2{inside ? -1 : 1, 0} : iVector2{0, inside ? -1 : 1};
    }

    for (pugi::xml_node portalElement : element.child("Portals").children("Portal")) {
        std::string id;
        ReadField(portalElement, nullptr, "Id", id);
        RoomTemplatePortal portal;
        portal.Mask = ParsePortalString(id);
        if (portal.Mask == 0)
            Fail("Zero portal id: " + id);
        ReadFields(portalElement, portal, kPortalFields);
        bool first = true;
        // Slots are joined in ascending bit order, so each later slot must touch the span gathered
        // so far.
        for (unsigned bitIndex = 0; bitIndex < 64; ++bitIndex) {
            const PortalMask bit = PortalMask(1) << bitIndex;
            if (!(portal.Mask & bit))
                continue;
            auto found = slots.find(bit);
            if (found == slots.end())
                Fail("Slot " + FormatPortalMask(bit) + " defined in portal " + FormatPortalMask(portal.Mask) +
                     " not found.");
            const Slot& slot = found->second;
            if (first) {
                portal.Start = slot.Start;
                portal.End = slot.End;
                portal.Normal = slot.Normal;
                first = false;
                continue;
            }
            // Equal normals and a shared end point together ensure that the joined slots lie on
            // one straight line.
            if (slot.Normal != portal.Normal)
                Fail("Portal " + FormatPortalMask(portal.Mask) + " has slots with mismatching normals.");
            // Slots (0,0)-(1,0) and (1,0)-(3,0) become one portal (0,0)-(3,0).
            if (slot.Start == portal.End)
                portal.End = slot.End;
            else if (slot.End == portal.Start)
                portal.Start = slot.Start;
            else
                Fail("Portal " + FormatPortalMask(portal.Mask) + " has separated slots.");
        }
        Portals.push_back(portal);
    }

    // Sorts by byte order of the name; being stable, it keeps portals of equal name in file order.
    std::stable_sort(Portals.begin(), Portals.end(), [](const RoomTemplatePortal& a, const RoomTemplatePortal& b) {
        return std::strcmp(a.Name.c_str(), b.Name.c_str()) < 0;
    });
}

} // namespace qrn
