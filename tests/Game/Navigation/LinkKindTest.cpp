/*
 * Checks how single keywords and delimited lists turn into link kind bits, and how a link is
 * turned into a handle and back. The parsing tests compare with plain numbers, so they pin the bit
 * values as well as the words. The handle test depends on the order in which links are connected,
 * because a handle is a source node plus an index into its links.
 */
#include <gtest/gtest.h>

#include "Game/Navigation/LinkKind.h"
#include "Game/World/Graph.h"
#include "NavigationTestSupport.h"

namespace qrn {
namespace {

TEST(LinkKindTest, EachKeywordGivesItsBitAndAnythingElseNothing)
{
    // Matching is exact: a capital, a leading space or an extra letter gives 0, the same value as
    // "none".
    const struct
    {
        const char* word;
        std::uint32_t bits;
    } cases[] = {
        {"none", 0},  {"door_closed", 1}, {"door_locked", 2}, {"fow", 8}, {"enemy", 16}, {"ladder", 32},
        {"ladder_step", 32}, {"fall", 64}, {"air", 128},  {"Air", 0},  {"", 0},     {" air", 0},
        {"airs", 0},  {"map_change", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Link::ParseKind(c.word), c.bits) << '"' << c.word << '"';
}

TEST(LinkKindTest, ListsOrTheirKeywordsWhateverTheDelimitersAndSpacing)
{
    const struct
    {
        const char* delimiters;
        const char* trims;
        const char* text;
        // 194 is 128 for air, 64 for fall and 2 for door_locked; order, empty pieces and blanks
        // around a word must not change it.
        std::uint32_t bits;
    } cases[] = {
        {";|", " \t", "air; fall|door_locked", 194},
        {";|", " \t", "door_locked|air;fall", 194},
        {";|", " \t", "\tfall ;;| air\t|door_locked ", 194},
        {";|", " \t", "air", 128},
        {";|", " \t", "", 0},
        {";|", " \t", ";|;", 0},
        {";|", " \t", "Air;fall;bogus", 64},
        {";|", " \t", "air fall", 0}, // a space does not cut
        {";|", "", "air; fall", 128},  // nothing trimmed: " fall" is no keyword
        {",", "_", "__enemy_,fow", 24},
        {",", "_", "enemy;fow", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Link::ParseKindList(c.delimiters, c.trims, c.text), c.bits) << '"' << c.text << '"';
}

TEST(LinkKindTest, UnitPathBlockListsParseToTheSameBits)
{
    // The actor definition reads "PathBlock" through the same keywords.
    EXPECT_EQ(ToNumber(ParseFlagWords<PathBlock>("air; fall|door_locked")), 194);
    EXPECT_EQ(KindBits(LinkKind::Air | LinkKind::Fall | LinkKind::DoorLocked), 194u);
    EXPECT_EQ(KindBits(LinkKind::MapChange), 4u);
    EXPECT_EQ(KindBits(LinkKind::RungWithoutExit), 0x100u);
}

TEST(LinkKindTest, HandlesFindTheFirstEqualLinkOfTheSource)
{
    test::NodeGrid grid(3, 1);
    grid.Connect({0, 0}, {1, 0});
    grid.Connect({0, 0}, {2, 0}, LinkType::Air, 128);
    grid.Connect({0, 0}, {2, 0}, LinkType::Air, 128);
    GraphNode& source = grid.At(0, 0);

    const LinkHandle second = Graph::GetLinkHandle(source.links[2]);
    EXPECT_EQ(second.node, &source);
    EXPECT_EQ(second.index, 1); // equal links share the first one's handle
    // The copy lives outside the node, so the lookup has to compare contents, not addresses.
    const Link copy = source.links[0];
    EXPECT_EQ(Graph::GetLinkHandle(copy), (LinkHandle{&source, 0}));
    EXPECT_EQ(second.Get(), &source.links[1]);

    const Link foreign{&source, &grid.At(1, 0), TypeNumber(LinkType::Ladder), 32};
    EXPECT_EQ(Graph::GetLinkHandle(foreign).node, nullptr);
    // The source holds three links, so index 3 is just past the end.
    EXPECT_EQ((LinkHandle{&source, 3}).Get(), nullptr);
    EXPECT_EQ((LinkHandle{&source, -1}).Get(), nullptr);
    EXPECT_EQ(LinkHandle{}.Get(), nullptr);
}

} // namespace
} // namespace qrn
