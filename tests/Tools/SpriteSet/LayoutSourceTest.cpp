// What a layout description adds to the plain sprite set: frames by label, state labels,
// colour tracks, shape colours and item names, each checked after a trip through the
// written file.
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Tools/SpriteSet/Lib/SpriteSetSource.h"
#include "tests/Support/SpriteSetRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace qrn::SpriteTool {
namespace LayoutSourceTest {

// Reads the description, writes it and reads the file back: what the game would load.
SpriteSet ThroughTheFile(const std::string& xml)
{
    const SpriteSetSource source = ReadSpriteSetSource(xml, "layout.xml", std::filesystem::temp_directory_path());
    const std::vector<uint8_t> bytes = WriteSpriteSetData(source.set, "Menus/layout");
    SpriteSet read;
    ReadSpriteSetData(bytes.data(), bytes.size(), read);
    // A file that ends too early would set this flag, and the comparison below would then run on
    // incomplete records.
    EXPECT_FALSE(read.cut);
    // Compared before linking, so the check sees the records just as the reader left them.
    test::ExpectSameSpriteRecords(source.set, read);
    LinkSpriteSet(read, "Menus/layout");
    return read;
}

std::vector<SpriteKeyframe> KeyframesOf(const SpriteSet& set, const SpriteElement& element)
{
    // Keyframes of all elements lie in one list of the set, and an element holds only the start
    // and length of its run. The copy lets a test compare the whole run at once.
    return std::vector<SpriteKeyframe>(set.keyframes.begin() + element.keyframes.first,
                                       set.keyframes.begin() + element.keyframes.first + element.keyframes.count);
}

// Builds an expected keyframe; c is in the order red, green, blue, alpha. Fields other than the
// colour keep what MakeSpriteKeyframe sets, so a test that expects a position has to add it.
SpriteKeyframe Colored(uint16_t first, uint16_t last, std::array<uint16_t, 4> c)
{
    SpriteKeyframe keyframe = test::MakeSpriteKeyframe(first, last);
    keyframe.red = c[0];
    keyframe.green = c[1];
    keyframe.blue = c[2];
    keyframe.alpha = c[3];
    return keyframe;
}

// Gives the message the reader throws for a faulty description. When nothing is thrown it returns
// a text that equals no expected message, so the caller's comparison fails and shows the reason.
// An exception that is no std::runtime_error passes through and fails the test.
std::string Refusal(const std::string& xml)
{
    try {
        ReadSpriteSetSource(xml, "bad.xml", std::filesystem::temp_directory_path());
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(read without complaint)";
}

TEST(LayoutSourceTest, FramesNameLabelsAndChildrenDefaultToTheWholeTimeline)
{
    // A label runs up to the frame before the next label, the last one to the end of the timeline:
    // intro is 0 to 6, idle 7 to 26, outro 27 to 33. One label in Frames stands for its whole
    // range. With two entries the range goes from the start of the first to the end of the second,
    // so "intro idle" is 0 to 26 and "3 outro" mixes a frame number with a label to give 3 to 33.
    const SpriteSet set = ThroughTheFile(R"(<SpriteSet FramesPerSecond="20">
        <Definition Name="menu" FrameCount="34">
            <Label Frame="0" Name="intro"/><Label Frame="7" Name="idle"/><Label Frame="27" Name="outro"/>
            <Element Instance="whole" Symbol="leaf"/>
            <Element Instance="closing" Symbol="leaf" Frames="outro"/>
            <Element Instance="opening" Symbol="leaf" Frames="intro idle"><Keyframe Frames="idle"/></Element>
            <Element Instance="mixed" Symbol="leaf" Frames="3 outro"/>
        </Definition>
        <Definition Name="leaf"/></SpriteSet>)");
    const SpriteDefinition& menu = set.definitions[0];
    ASSERT_EQ(menu.elements.count, 4u);
    const struct
    {
        const char* instance;
        uint32_t first;
        uint32_t last;
    } cases[] = {{"whole", 0, 33}, {"closing", 27, 33}, {"opening", 0, 26}, {"mixed", 3, 33}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A definition's children are a run in the set's shared element list, so the index counts
        // from elements.first.
        const SpriteElement& element = set.elements[menu.elements.first + i];
        EXPECT_EQ(element.instanceName, cases[i].instance);
        EXPECT_EQ(element.firstFrame, cases[i].first) << cases[i].instance;
        EXPECT_EQ(element.lastFrame, cases[i].last) << cases[i].instance;
    }
    // The third child is visible over intro and idle, but its keyframe names idle alone and must
    // keep that smaller range.
    const std::vector<SpriteKeyframe> opening = KeyframesOf(set, set.elements[menu.elements.first + 2]);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0].firstFrame, 7);
    EXPECT_EQ(opening[0].lastFrame, 26);
}

TEST(LayoutSourceTest, StateLabelsGiveTheThirteenButtonStatesInOrder)
{
    // No FrameCount is given, so the length has to come from the state labels. State n, counted
    // from 0, starts at frame 2 + 2 * n.
    const SpriteSet set = ThroughTheFile(R"(<SpriteSet><Definition Name="button">
        <StateLabels First="2" Length="2"/><Label Frame="0" Name="flash"/>
        <Element Instance="face" Symbol="leaf"/></Definition><Definition Name="leaf"/></SpriteSet>)");
    const SpriteDefinition& button = set.definitions[0];
    // Two frames before the states, then 13 states of two frames.
    EXPECT_EQ(button.frameCount, 28u);
    // "flash" has no length of its own: it ends at frame 1 because "idle" begins at 2.
    EXPECT_EQ(button.labelRanges.at("flash"), (SpriteLabelRange{0, 1}));
    EXPECT_EQ(button.labelRanges.at("idle"), (SpriteLabelRange{2, 3}));
    EXPECT_EQ(button.labelRanges.at("idle_hover"), (SpriteLabelRange{4, 5}));
    EXPECT_EQ(button.labelRanges.at("selected"), (SpriteLabelRange{6, 7}));
    // "active" is state 8, so it starts at 2 + 2 * 8 = 18. The last state, number 12, starts at 26
    // and ends with the timeline at 27.
    EXPECT_EQ(button.labelRanges.at("active"), (SpriteLabelRange{18, 19}));
    EXPECT_EQ(button.labelRanges.at("frozen_selected_hover"), (SpriteLabelRange{26, 27}));
    // The thirteen states and the hand-written "flash".
    EXPECT_EQ(button.labelRanges.size(), 14u);
    // The face child spans every state.
    EXPECT_EQ(set.elements[button.elements.first].lastFrame, 27u);
}

TEST(LayoutSourceTest, TracksGiveOneColourPerFrameAndJoinEqualNeighbours)
{
    // Three kinds of track meet here. "steps" lists one colour for each of its frames 0 to 2,
    // "tinted" blends between two colours on frames 0 and 1 on top of an authored keyframe, and
    // the alpha track belongs to the menu itself, so it reaches any child that is visible during
    // frames 4 to 7.
    const SpriteSet set = ThroughTheFile(R"(<SpriteSet><Definition Name="menu" FrameCount="8">
        <Label Frame="0" Name="idle"/><Label Frame="4" Name="outro"/>
        <Element Instance="steps" Symbol="leaf" Frames="0 2">
            <ColorTrack Colors="255 0 0 255; 255 0 0 255; 0 0 255 128"/>
        </Element>
        <Element Instance="tinted" Symbol="leaf">
            <Keyframe Frames="0 7" Position="5 6" Color="255 255 255 128"/>
            <ColorTrack Frames="0 1" From="0 0 0 255" To="255 255 255 255"/>
        </Element>
        <AlphaTrack Frames="outro" From="255" To="0"/>
        </Definition><Definition Name="leaf"/></SpriteSet>)");
    const SpriteDefinition& menu = set.definitions[0];
    const std::vector<SpriteKeyframe> steps = KeyframesOf(set, set.elements[menu.elements.first]);
    // The fade lies past this element's frames; the two equal reds join.
    EXPECT_EQ(steps, (std::vector<SpriteKeyframe>{Colored(0, 1, {255, 0, 0, 255}), Colored(2, 2, {0, 0, 255, 128})}));

    // Alpha is multiplied and rounded to the nearest value: frame 5 gives 128 * 170 / 255 = 85.3,
    // stored as 85, and frame 6 gives 128 * 85 / 255 = 42.7, stored as 43. Frames 2 and 3 lie
    // outside both tracks and keep the authored colour, which equals that of frames 1 and 4, so
    // the four become one keyframe.
    const std::vector<SpriteKeyframe> tinted = KeyframesOf(set, set.elements[menu.elements.first + 1]);
    // Authored keyframe (alpha 128, position 5 6) times the black-to-white blend, then
    // times the fade 255, 170, 85, 0 over the outro.
    // The fade's first frame keeps the full alpha, so frame 4 joins frames 1 to 3.
    std::vector<SpriteKeyframe> expected = {Colored(0, 0, {0, 0, 0, 128}), Colored(1, 4, {255, 255, 255, 128}),
                                            Colored(5, 5, {255, 255, 255, 85}), Colored(6, 6, {255, 255, 255, 43}),
                                            Colored(7, 7, {255, 255, 255, 0})};
    // The authored position must survive the split into five keyframes; Colored sets colours only.
    for (SpriteKeyframe& keyframe : expected) {
        keyframe.x = 5.0f;
        keyframe.y = 6.0f;
    }
    EXPECT_EQ(tinted, expected);
}

TEST(LayoutSourceTest, ShapeColoursReachEveryKeyframeUnlessOneHasItsOwn)
{
    // Layout turns into a shape named "bounds", placed before the written shapes. It has no
    // keyframes of its own here, so its colour gets one that spans the timeline, frames 0 to 3.
    const SpriteSet set = ThroughTheFile(R"(<SpriteSet><Definition Name="label" FrameCount="4">
        <Layout Bounds="0 0 100 20" Color="10 20 30 40"/>
        <Shape Name="hit" Kind="1" Points="0 0 4 0 4 4" Color="1 2 3 4">
            <Keyframe Frames="0 1"/><Keyframe Frames="2 3" Color="5 6 7 8"/></Shape>
        </Definition></SpriteSet>)");
    const std::vector<SpriteShape>& shapes = set.definitions[0].shapes;
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].name, "bounds");
    EXPECT_EQ(shapes[0].keyframes, (std::vector<SpriteKeyframe>{Colored(0, 3, {10, 20, 30, 40})}));
    // A keyframe's own colour replaces the shape's and is not multiplied with it: 5 6 7 8 arrives
    // unchanged, where a product with 1 2 3 4 would be close to zero.
    EXPECT_EQ(shapes[1].keyframes,
              (std::vector<SpriteKeyframe>{Colored(0, 1, {1, 2, 3, 4}), Colored(2, 3, {5, 6, 7, 8})}));
}

TEST(LayoutSourceTest, ItemNamesKeepTheirPartsAndBadOnesAreRefused)
{
    // An item name is split at "__" into the name and its parts, and a part at "$" into a key and
    // one or more values. The second child has an empty instance name, which is accepted, and
    // carries such a name in its symbol instead.
    const SpriteSet set = ThroughTheFile(R"(<SpriteSet><Definition Name="menu">
        <Element Instance="button_ok__action$menu_ok__extra" Symbol="leaf"/>
        <Element Instance="" Symbol="label_x__text$a$b"/>
        </Definition><Definition Name="leaf"/><Definition Name="label_x__text$a$b"/></SpriteSet>)");
    // The name is stored whole; its parts are checked but not taken out of it.
    EXPECT_EQ(set.elements[0].instanceName, "button_ok__action$menu_ok__extra");
    EXPECT_EQ(set.elements[1].symbolName, "label_x__text$a$b");

    // Four underscores are two separators with nothing between them, so "label_a____font$x" has an
    // empty part, just as a trailing "__" does.
    const struct
    {
        const char* name;
        const char* error;
    } refused[] = {
        {"__text$a", "the item name before \"__\" is empty"},
        {"label_a____font$x", "a \"__\" part is empty"},
        {"label_a__", "a \"__\" part is empty"},
        {"label_a__$value", "the part \"$value\" has no key before \"$\""},
    };
    for (const auto& c : refused) {
        // Apart from the name under test the description is valid, so the message can only be
        // about that name.
        const std::string xml = std::string(R"(<SpriteSet><Definition Name="menu"><Element Instance=")") + c.name +
                                R"(" Symbol="leaf"/></Definition><Definition Name="leaf"/></SpriteSet>)";
        EXPECT_EQ(Refusal(xml), std::string("bad.xml: <Element Instance=\"") + c.name + "\">: " + c.error);
    }
}

TEST(LayoutSourceTest, FrameAndTrackMistakesNameTheFileAndTheFault)
{
    // Frame ranges include both ends, so "0 2" is three frames and two colours are one short. The
    // message names the tag that holds the fault: a bad track inside an element is reported as the
    // ColorTrack, without the element's instance name.
    const struct
    {
        const char* body;
        const char* error;
    } cases[] = {
        {R"(<Element Instance="a" Symbol="leaf" Frames="outro"/>)",
         "bad.xml: <Element Instance=\"a\">: Frames names \"outro\", which is no label of 'menu'"},
        {R"(<Element Instance="a" Symbol="leaf" Frames="3 1"/>)",
         "bad.xml: <Element Instance=\"a\">: Frames \"3 1\" runs backwards"},
        {R"(<Element Instance="a" Symbol="leaf" Frames="1 2 3"/>)",
         "bad.xml: <Element Instance=\"a\">: Frames needs one or two frames or labels"},
        {R"(<Element Instance="a" Symbol="leaf"><ColorTrack Frames="0 2" Colors="1 2 3 4; 5 6 7 8"/></Element>)",
         "bad.xml: <ColorTrack>: Colors lists 2 colours for 3 frames"},
        {R"(<AlphaTrack Frames="0 1" From="255"/>)", "bad.xml: <AlphaTrack>: an alpha track needs From and To"},
        {R"(<AlphaTrack Frames="0 1" From="255" To="300"/>)",
         "bad.xml: <AlphaTrack>: alpha \"300\" needs a value from 0 to 255"},
        {R"(<Layout Bounds="0 0 1 1" Color="0 0 -1 0"/>)",
         "bad.xml: <Layout>: colour \"0 0 -1 0\" needs four values from 0 to 255"},
        {R"(<StateLabels Length="0"/>)", "bad.xml: <StateLabels>: Length must be 1 or more"},
    };
    for (const auto& c : cases) {
        // Each body is put into a definition of four frames, 0 to 3, beside an existing "leaf". In
        // "3 1" both frames therefore exist and only their order is wrong.
        const std::string xml = std::string(R"(<SpriteSet><Definition Name="menu" FrameCount="4">)") + c.body +
                                R"(</Definition><Definition Name="leaf"/></SpriteSet>)";
        EXPECT_EQ(Refusal(xml), c.error) << c.body;
    }
}

} // namespace LayoutSourceTest
} // namespace qrn::SpriteTool
