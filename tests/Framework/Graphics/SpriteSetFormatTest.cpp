/*
 * Checks that sprite set data survives being written and read back, and that linking accepts or
 * refuses what it should. Small sets are built in memory, turned into bytes by WriteSpriteSetData,
 * cut or altered where a test needs it, and handed to ReadSpriteSetData. LinkSpriteSet runs
 * afterwards as a separate step that resolves symbol names to definitions and counts the nodes
 * below them. A short file is no error: the set is marked as cut and keeps what could be read. A
 * set that cannot be linked yields an error text, and the writer must give the same one.
 */
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"

#include "tests/Support/ContentWarnings.h"
#include "tests/Support/SpriteSetRecords.h"
#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qrn {
namespace {

using test::ErrorOf;

using test::AddSpriteDefinition;
using test::SpriteChild;

SpriteKeyframe Keyframe(uint16_t first, uint16_t last, float x)
{
    return test::MakeSpriteKeyframe(first, last, x);
}

// A root whose symbol shows a red square in frames 0-4 and a blue one in 5-9.
SpriteSet SampleSet()
{
    // The tests below rely on the order _root, card, red_square, blue_square and on the counts:
    // three elements, two element keyframes and one shape keyframe.
    SpriteSet set;
    set.framesPerSecond = 10;
    set.headerValue1 = 7;
    set.headerValue2 = 9;
    set.head[0] = 'S';
    AddSpriteDefinition(set, "_root", {{"card", "card", 0, 39, {Keyframe(0, 39, 5.0f)}}}, 40);
    // card is filled in completely before the next definition is added, so the reference is not
    // used once the set has grown again.
    SpriteDefinition& card = AddSpriteDefinition(
        set, "card", {{"red", "red_square", 0, 4, {Keyframe(0, 4, 0.0f)}}, {"blue", "blue_square", 5, 9, {}}}, 40);
    card.imageOffset[0] = -2.5f;
    // The third record lies at frame 12, out of order after 20. It gets no range of its own and
    // must not shorten "intro", which still runs to 19 and not to 11.
    card.labelRecords = {{0, "intro"}, {20, "idle"}, {12, "bottom_screen"}};
    BuildSpriteLabelRanges(card);
    SpriteShape& bounds = card.shapes.emplace_back();
    bounds.name = "bounds";
    bounds.kind = kSpriteBoundsShapeKind;
    bounds.keyframes.push_back(Keyframe(0, 9, 1.0f));
    // Pairs of x and y: the four corners of a 32 by 32 square.
    bounds.points = {0, 0, 32, 0, 32, 32, 0, 32};
    AddSpriteDefinition(set, "red_square").textureName = "red";
    AddSpriteDefinition(set, "blue_square").textureName = "blue";
    return set;
}

SpriteSet Read(const std::vector<uint8_t>& bytes)
{
    SpriteSet set;
    // Reading alone does not link, so a test that needs definition pointers or subtree sizes calls
    // LinkSpriteSet itself.
    ReadSpriteSetData(bytes.data(), bytes.size(), set);
    return set;
}

TEST(SpriteSetFormatTest, WrittenSetReadsBackAndWritesIdentically)
{
    const SpriteSet original = SampleSet();
    const std::vector<uint8_t> bytes = WriteSpriteSetData(original, "UI/testcard");
    SpriteSet read = Read(bytes);
    EXPECT_FALSE(read.cut);
    test::ExpectSameSpriteRecords(original, read);
    EXPECT_EQ(WriteSpriteSetData(read, "UI/testcard"), bytes);
    // The header totals count every element and every element keyframe.
    uint32_t elementTotal = 0;
    uint32_t keyframeTotal = 0;
    // Copied bytewise because offset 18 is not a multiple of 4, so the number may not be aligned
    // for a direct read.
    std::memcpy(&elementTotal, bytes.data() + 18, 4);
    std::memcpy(&keyframeTotal, bytes.data() + 22, 4);
    EXPECT_EQ(elementTotal, 3u);
    // One keyframe from "card" and one from "red"; the keyframe of the "bounds" shape is left out.
    EXPECT_EQ(keyframeTotal, 2u);

    LinkSpriteSet(read, "UI/testcard");
    ASSERT_NE(read.root.definition, nullptr);
    EXPECT_EQ(read.root.definition->name, "_root");
    // Elements lie in the order of their definitions: index 0 is the root's "card", then come the
    // card's "red" and "blue".
    EXPECT_EQ(read.elements[1].definition->name, "red_square");
    EXPECT_EQ(read.definitions[0].subtreeSize, 3);
    EXPECT_EQ(read.definitions[1].subtreeSize, 2);
}

TEST(SpriteSetFormatTest, LabelsRunToTheNextLabel)
{
    SpriteSet set = Read(WriteSpriteSetData(SampleSet(), "s"));
    const SpriteDefinition& card = set.definitions[1];
    // The reader delivers the ranges ready made. With 40 frames, "intro" ends at 20 - 1 = 19 and
    // "idle" at 40 - 1 = 39.
    ASSERT_EQ(card.labelRanges.size(), 3u);
    EXPECT_EQ(card.labelRanges.at("intro"), (SpriteLabelRange{0, 19}));
    EXPECT_EQ(card.labelRanges.at("idle"), (SpriteLabelRange{20, 39}));
    EXPECT_EQ(card.labelRanges.at("bottom_screen"), (SpriteLabelRange{-1, -1}));
    EXPECT_EQ(card.labelsByFrame.at(-1), "bottom_screen");

    SpriteDefinition twice;
    twice.frameCount = 10;
    // Two kinds of duplicate: frame 3 carries two labels, and "first" appears twice. The later
    // "first" replaces the earlier range, and frames 3, 6 and 8 leave three entries by frame.
    twice.labelRecords = {{3, "first"}, {3, "second"}, {6, "again"}, {8, "first"}};
    BuildSpriteLabelRanges(twice);
    EXPECT_EQ(twice.labelRanges.count("second"), 1u);
    EXPECT_EQ(twice.labelRanges.at("second"), (SpriteLabelRange{3, 5}));
    EXPECT_EQ(twice.labelRanges.at("first"), (SpriteLabelRange{8, 9}));
    EXPECT_EQ(twice.labelsByFrame.size(), 3u);

    // The last label ends at the frame count less one, wrapping as the file's unsigned
    // numbers do.
    const std::pair<uint32_t, int32_t> ends[] = {{0u, -1}, {0x80000000u, 0x7FFFFFFF}, {0xFFFFFFFFu, -2}};
    // 0 - 1 wraps to 0xFFFFFFFF, which is -1 as a signed number; 0xFFFFFFFF - 1 is 0xFFFFFFFE,
    // which is -2.
    for (const auto& [frames, end] : ends) {
        SpriteDefinition definition;
        definition.frameCount = frames;
        definition.labelRecords = {{0, "all"}};
        BuildSpriteLabelRanges(definition);
        EXPECT_EQ(definition.labelRanges.at("all").end, end) << frames;
    }
}

TEST(SpriteSetFormatTest, SubtreeSizeCountsEveryNodeBelow)
{
    SpriteSet set;
    // Linking refuses a frame rate of 0 once a set has a definition, so even this bare set needs
    // one.
    set.framesPerSecond = 30;
    AddSpriteDefinition(set, "top", {{"a", "A"}, {"b", "B"}});
    AddSpriteDefinition(set, "A", {{"x", "leaf"}, {"y", "leaf"}});
    AddSpriteDefinition(set, "B");
    AddSpriteDefinition(set, "leaf");
    LinkSpriteSet(set, "f");
    // "a", "b" and the two uses of "leaf" below "a": a symbol counts once for every place it is
    // shown.
    EXPECT_EQ(set.definitions[0].subtreeSize, 4);
    EXPECT_EQ(set.definitions[1].subtreeSize, 2);
    EXPECT_EQ(set.definitions[2].subtreeSize, 0);
    // A set without "_root" still links; only its root stays without a definition.
    EXPECT_EQ(set.root.definition, nullptr);
}

TEST(SpriteSetFormatTest, ShortFileHasNoDefinitions)
{
    for (size_t size : {0, 3}) {
        const uint8_t bytes[3] = {1, 2, 3};
        SpriteSet set;
        ReadSpriteSetData(bytes, size, set);
        EXPECT_TRUE(set.cut);
        EXPECT_TRUE(set.definitions.empty());
        // An empty set draws nothing: said once, naming its file.
        test::WarningCapture warnings;
        // Each size has its own set and its own capture, so the second link of the same set is
        // what must stay silent.
        LinkSpriteSet(set, "f");
        LinkSpriteSet(set, "f");
        EXPECT_EQ(warnings.Said(),
                  std::vector<std::string>{"f/spriteset.dat: sprite set: holds no sprite; nothing of it is drawn"});
        EXPECT_EQ(set.root.definition, nullptr);
        EXPECT_EQ(set.root.symbolName, "_root");
    }
}

TEST(SpriteSetFormatTest, CutFileLoadsWhatWasRead)
{
    const SpriteSet original = SampleSet();
    const std::vector<uint8_t> bytes = WriteSpriteSetData(original, "s");
    // Tries every proper prefix, so the cut falls once at each byte, inside numbers and texts as
    // well as between records.
    for (size_t size = 0; size < bytes.size(); ++size) {
        SpriteSet set;
        ReadSpriteSetData(bytes.data(), size, set);
        EXPECT_TRUE(set.cut) << size;
        EXPECT_LE(set.elements.size(), original.elements.size()) << size;
        EXPECT_LE(set.keyframes.size(), original.keyframes.size()) << size;
        // Everything read whole is what was written.
        for (size_t i = 0; i + 1 < set.definitions.size(); ++i)
            EXPECT_EQ(set.definitions[i].name, original.definitions[i].name) << size;
        // The definitions above leave out the last one, whose name may be incomplete. Elements are
        // compared to the end, so one may be listed only once its last frame has been read.
        for (size_t i = 0; i < set.elements.size(); ++i)
            EXPECT_EQ(set.elements[i].lastFrame, original.elements[i].lastFrame) << size;
        // The cut may come before a definition that an element places. The hostile sets below are
        // refused for an unknown symbol, but a cut file must still link.
        EXPECT_EQ(ErrorOf([&] { LinkSpriteSet(set, "s"); }), "(no error)") << size;
    }
}

TEST(SpriteSetFormatTest, HeaderTotalsReserveOnlyWhatTheBytesCanHold)
{
    std::vector<uint8_t> bytes = WriteSpriteSetData(SampleSet(), "s");
    // Sets both totals to 0xFFFFFFFF. The set still reads whole, so the totals do not decide how
    // many records are read.
    std::memset(bytes.data() + 18, 0xFF, 8);
    const SpriteSet set = Read(bytes);
    EXPECT_FALSE(set.cut);
    EXPECT_EQ(set.elements.size(), 3u);
    // A reserve that followed the header would ask for over four billion records; the length of
    // the file is the bound instead.
    EXPECT_LE(set.elements.capacity(), bytes.size());
    EXPECT_LE(set.keyframes.capacity(), bytes.size());
}

TEST(SpriteSetFormatTest, WriterRefusesTextsAndCountsTheFileCannotHold)
{
    SpriteSet longName;
    longName.framesPerSecond = 10;
    // One byte over the limit of 65535. The error quotes just the first 32 characters.
    AddSpriteDefinition(longName, std::string(65536, 'n'));
    EXPECT_EQ(ErrorOf([&] { WriteSpriteSetData(longName, "F"); }),
              "Invalid sprite set F: text '" + std::string(32, 'n') + "...' is longer than 65535 bytes");
    SpriteSet manyLabels;
    manyLabels.framesPerSecond = 10;
    // One label too many, with a short text, so that the count is refused and not the length.
    AddSpriteDefinition(manyLabels, "d").labelRecords.assign(65536, {0, "l"});
    EXPECT_EQ(ErrorOf([&] { WriteSpriteSetData(manyLabels, "F"); }),
              "Invalid sprite set F: definition 'd' labels has more than 65535 entries");
}

TEST(SpriteSetFormatTest, HostileSetsAreRefusedNamingTheDefinition)
{
    struct Case
    {
        const char* what;
        SpriteSet set;
        std::string error;
    };
    std::vector<Case> cases;
    {
        SpriteSet set;
        set.framesPerSecond = 10;
        AddSpriteDefinition(set, "_root", {{"me", "_root"}});
        cases.push_back({"self", std::move(set), "Invalid sprite set F: definition '_root' contains itself"});
    }
    {
        SpriteSet set;
        set.framesPerSecond = 10;
        AddSpriteDefinition(set, "a", {{"b", "b"}});
        AddSpriteDefinition(set, "b", {{"c", "c"}});
        AddSpriteDefinition(set, "c", {{"a", "a"}});
        // The ring can be entered at any of its three members; the error names "a", the first one
        // defined.
        cases.push_back({"ring", std::move(set), "Invalid sprite set F: definition 'a' contains itself"});
    }
    {
        SpriteSet set;
        set.framesPerSecond = 10;
        AddSpriteDefinition(set, "_root", {{"x", "nobody"}});
        cases.push_back({"unknown", std::move(set),
                         "Invalid sprite set F: definition '_root' places 'x' of unknown symbol 'nobody'"});
    }
    {
        // Each level shows the next twice: 2 + 4 + ... + 2^30 nodes from a few hundred bytes.
        SpriteSet set;
        set.framesPerSecond = 10;
        // Level n has 2^(31 - n) - 2 nodes below it. Level 15 has 65534 and still fits, level 14
        // has 131070 and does not. The error names level 14 and not level 0, so sizes are worked
        // out from the leaves upwards.
        for (int level = 0; level < 30; ++level) {
            const std::string next = "level" + std::to_string(level + 1);
            AddSpriteDefinition(set, "level" + std::to_string(level), {{"l", next}, {"r", next}});
        }
        AddSpriteDefinition(set, "level30");
        cases.push_back({"doubling", std::move(set),
                         "Invalid sprite set F: definition 'level14' makes trees of 131070 sprites (at most 65536)"});
    }
    {
        SpriteSet set;
        // The frame rate is left at its default of 0, while the other cases set 10 so that they
        // fail for their own reason.
        AddSpriteDefinition(set, "_root");
        cases.push_back({"fps 0", std::move(set), "Invalid sprite set F: frames per second is 0"});
    }
    for (Case& c : cases) {
        // The writer refuses what the reader refuses, so no such file is ever made.
        EXPECT_EQ(ErrorOf([&] { WriteSpriteSetData(c.set, "F"); }), c.error) << c.what;
        // Linking takes the set by a reference it may change, so it comes after the writer has
        // seen the set as it was built.
        SpriteSet& set = c.set;
        EXPECT_EQ(ErrorOf([&] { LinkSpriteSet(set, "F"); }), c.error) << c.what;
    }
}

} // namespace
} // namespace qrn
