// Tutorials with their hint sets, tutorial popups, modal dialogues and pointers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Mission/ModalDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/TutorialDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace guidance_definitions_test {

using test::Element;
using test::FromTemplate;

// These constants are set while the program starts, before any test runs, so ParseDeviceKind has
// to work without any set-up by a test.
const DeviceKind kMouse = ParseDeviceKind("mouse_and_keyboard");
const DeviceKind kXbox = ParseDeviceKind("gamepad_xbox");

// Reduces hints to their Action texts in order, so that the tests can state which hints were
// picked, and in what sequence, with one vector.
std::vector<std::string> Actions(const std::vector<TutorialIndicatorInfo>& hints)
{
    std::vector<std::string> actions;
    for (const TutorialIndicatorInfo& hint : hints)
        actions.push_back(hint.Action);
    return actions;
}

// Pins the number behind each word as well as the word itself, so reordering or inserting device
// kinds shows up here. Words match whole and with case: Touchscreen and keyboard both give 0, as
// does the empty text.
TEST(TutorialDefinition, DeviceKindWords)
{
    const std::vector<std::pair<const char*, int32_t>> cases = {{"mouse_and_keyboard", 1},
                                                                {"gamepad_generic", 2},
                                                                {"gamepad_nds", 3},
                                                                {"gamepad_wii", 4},
                                                                {"gamepad_nx_joycon", 5},
                                                                {"gamepad_snes", 6},
                                                                {"gamepad_xbox", 7},
                                                                {"gamepad_playstation", 8},
                                                                {"gamepad_playstation_vita", 9},
                                                                {"touchscreen", 10},
                                                                {"Touchscreen", 0},
                                                                {"", 0},
                                                                {"keyboard", 0}};
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ToNumber(ParseDeviceKind(text)), value);
    }
}

// Hints are grouped into sets, one for each Indicators element, and a set may name the device it
// is meant for. The rows check the fields and the merging with a template, and the two error
// checks after them cover the required attributes.
TEST(TutorialDefinition, HintsLoadPerSet)
{
    using T = TutorialDefinition;
    test::RunFieldCases<T>({
        {"hint attributes and defaults",
         Element<T>("T", "<Indicators InputFlavor=\"gamepad_xbox\">"
                         "<Indicator Action=\"move\" Text=\"tut_move\" Filter=\"at_target\" HighlightAbility=\"dash\" "
                         "Life=\"2.5\" Offset=\"10 -20\" TextOnTarget=\"1\"/>"
                         "<Indicator Action=\"aim\" Text=\"tut_aim\"/></Indicators><Indicators/>"),
         [](const T& d) {
             // The second Indicators element is empty, yet it counts as a set, so there are two.
             ASSERT_EQ(d.Indicators.size(), 2u);
             EXPECT_EQ(d.Indicators[0].InputFlavor, kXbox);
             // A set without InputFlavor belongs to no particular device and holds
             // DeviceKind::None.
             EXPECT_EQ(d.Indicators[1].InputFlavor, DeviceKind::None);
             const TutorialIndicatorInfo& move = d.Indicators[0].Indicators[0];
             EXPECT_EQ(move.Text, "tut_move");
             EXPECT_EQ(move.Filter, "at_target");
             EXPECT_EQ(move.HighlightAbility, "dash");
             EXPECT_FLOAT_EQ(move.Life, 2.5f);
             // Offset is written as two numbers in one text, 10 and -20; the second one becomes y,
             // with its sign kept.
             EXPECT_FLOAT_EQ(move.Offset.y, -20.0f);
             EXPECT_TRUE(move.TextOnTarget);
             // The hint itself has no InputFlavor attribute in the XML. It takes the device from
             // the set around it.
             EXPECT_EQ(move.InputFlavor, kXbox);
             const TutorialIndicatorInfo& aim = d.Indicators[0].Indicators[1];
             // The second hint writes only Action and Text, so the checks from here on pin the
             // defaults of the optional attributes.
             EXPECT_EQ(aim.Filter, "");
             EXPECT_FLOAT_EQ(aim.Life, 0.0f);
             EXPECT_FLOAT_EQ(aim.Offset.x, 0.0f);
             EXPECT_FALSE(aim.TextOnTarget);
         }},
        {"sets add to the template's",
         FromTemplate<T>("<Indicators><Indicator Action=\"a\" Text=\"t\"/></Indicators>",
                         "<Indicators InputFlavor=\"\"><Indicator Action=\"b\" Text=\"t\"/></Indicators>"),
         [](const T& d) {
             // Sets are added behind the template's, even though neither names a device: the two
             // are not merged into one, and the template's set stays at index 0. An empty
             // InputFlavor does not stop the load.
             ASSERT_EQ(d.Indicators.size(), 2u);
             EXPECT_EQ(d.Indicators[1].Indicators[0].Action, "b");
         }},
    });
    // Each of these two loads omits one required attribute and writes the other, so the path in
    // the error must end in the one that is absent.
    EXPECT_THAT(test::LoadError<T>(Element<T>("T", "<Indicators><Indicator Text=\"t\"/></Indicators>")),
                ::testing::EndsWith("Missing attribute: /Tutorials/Tutorial/Indicators/Indicator/@Action"));
    EXPECT_THAT(test::LoadError<T>(Element<T>("T", "<Indicators><Indicator Action=\"a\"/></Indicators>")),
                ::testing::EndsWith("Missing attribute: /Tutorials/Tutorial/Indicators/Indicator/@Text"));
}

// The choice has two stages: first a set is picked for the device, then the hints in it are kept
// whose Filter equals the situation asked for.
TEST(TutorialDefinition, HintsForASituationComeFromTheDevicesSet)
{
    // The middle hint's filter begins with at_target but goes on, so it would slip in if filters
    // were compared by prefix. The outer two share one filter and must both come back, in document
    // order.
    const std::string hints = "<Indicator Action=\"move\" Text=\"t\" Filter=\"at_target\"/>"
                              "<Indicator Action=\"other\" Text=\"t\" Filter=\"at_target_2\"/>"
                              "<Indicator Action=\"move_again\" Text=\"t\" Filter=\"at_target\"/>";
    const TutorialDefinition& single = test::LoadTarget<TutorialDefinition>(
        Element<TutorialDefinition>("T", "<Indicators InputFlavor=\"gamepad_xbox\">" + hints + "</Indicators>"));
    // One set serves every device.
    EXPECT_EQ(Actions(single.GetIndicatorsForAction("at_target", kMouse)),
              (std::vector<std::string>{"move", "move_again"}));
    // The reverse check: at is only the beginning of the stored filters and must match none of
    // them.
    EXPECT_TRUE(single.GetIndicatorsForAction("at", kMouse).empty());

    const TutorialDefinition& two = test::LoadTarget<TutorialDefinition>(
        Element<TutorialDefinition>("T", "<Indicators InputFlavor=\"mouse_and_keyboard\"><Indicator Action=\"click\" "
                                         "Text=\"t\" Filter=\"f\"/></Indicators>"
                                         "<Indicators InputFlavor=\"gamepad_xbox\"><Indicator Action=\"press_a\" "
                                         "Text=\"t\" Filter=\"f\"/></Indicators>"));
    // Both sets use the same filter f, so only the device can decide between press_a and click.
    EXPECT_EQ(Actions(two.GetIndicatorsForAction("f", kXbox)), (std::vector<std::string>{"press_a"}));
    EXPECT_EQ(Actions(two.GetIndicatorsForAction("f", kMouse)), (std::vector<std::string>{"click"}));
    // No set is written for a touchscreen. The answer is still a hint, click from the set that is
    // written first, and not an empty list.
    EXPECT_EQ(Actions(two.GetIndicatorsForAction("f", ParseDeviceKind("touchscreen"))),
              (std::vector<std::string>{"click"}));

    // Without any set there is nothing to fall back on, and the result must be an empty list, not
    // an error.
    const TutorialDefinition& none = test::LoadTarget<TutorialDefinition>(Element<TutorialDefinition>("T", ""));
    EXPECT_TRUE(none.GetIndicatorsForAction("", kMouse).empty());
}

TEST(TutorialPopupDefinition, TextsAndLookups)
{
    using P = TutorialPopupDefinition;
    // The template gives both texts and the element only the description, so the header must be
    // inherited while d takes the place of d0.
    const P& popup = test::LoadTarget<P>(
        FromTemplate<P>("<HeaderId>h</HeaderId><DescriptionId>d0</DescriptionId>", "<DescriptionId>d</DescriptionId>"));
    EXPECT_STREQ(popup.HeaderId.c_str(), "h");
    EXPECT_STREQ(popup.DescriptionId.c_str(), "d");
    // Get must return the stored popup itself, as the comparison of addresses shows.
    EXPECT_EQ(&TutorialPopupDefinition::Get("T"), &popup);
    // Find reports a name without a popup by a null pointer, so its callers have to check the
    // result before using it.
    EXPECT_EQ(TutorialPopupDefinition::Find("Base"), nullptr);
}

TEST(ModalDefinition, FieldsLoadFromTheirElements)
{
    using M = ModalDefinition;
    // Template shared by the last two rows. It has two replies and one effect for response 1, so
    // both adding to it and replacing it can be seen in the sizes and the order.
    const std::string base =
        "<Title>title</Title><Type>question</Type><Replies><Reply>yes</Reply><Reply>no</Reply></Replies>"
        "<ResponseEffects><Effects OnResponse=\"1\"><Give Item=\"coin\" Count=\"2\"/></Effects></ResponseEffects>";
    test::RunFieldCases<M>({
        {"every field",
         Element<M>("T",
                    "<Title>t</Title><Text>x</Text><Type>question</Type><Replies><Reply>a</Reply><Reply/></Replies>"
                    "<Arguments><Argument>5</Argument></Arguments>"
                    "<ResponseEffects><Ignored/><Effects OnResponse=\"1\"><Money Value=\"10\" Value2=\"a\"/>"
                    "<Close/></Effects><Other><Sound Name=\"ok\"/></Other>"
                    "<Effects OnResponse=\"1\"><Late/></Effects></ResponseEffects>"
                    "<ResponseRequirements><Requirements OnResponse=\"2\"><Money Value=\"30\"/></Requirements>"
                    "</ResponseRequirements>"),
         [](const M& d) {
             EXPECT_EQ(d.Title, "t");
             EXPECT_EQ(d.Text, "x");
             EXPECT_EQ(d.Type, "question");
             // An empty Reply keeps its place as an empty text. Dropping it would move the replies
             // behind it to other positions.
             EXPECT_EQ(d.Replies, (std::vector<std::string>{"a", ""}));
             EXPECT_EQ(d.Arguments, (std::vector<std::string>{"5"}));
             // Effects are kept in lists under the number in OnResponse. Using at makes an absent
             // key throw, so the test fails and no empty list is made up.
             const auto& first = d.ResponseEffects.at(1);
             // Two separate groups carry OnResponse 1, and their effects are joined in document
             // order: Money and Close from the first, then Late from the second.
             ASSERT_EQ(first.size(), 3u);
             EXPECT_EQ(first[0].Name, "Money");
             // Attributes are stored as text under their own names, so the value is the string 10
             // and whoever applies the effect has to convert it.
             EXPECT_EQ(first[0].Properties.at("Value"), "10");
             EXPECT_EQ(first[0].Properties.at("Value2"), "a");
             EXPECT_EQ(first[1].Name, "Close");
             EXPECT_EQ(first[2].Name, "Late");
             // A group of another name still counts, keyed 0 without OnResponse.
             ASSERT_EQ(d.ResponseEffects.at(0).size(), 1u);
             EXPECT_EQ(d.ResponseEffects.at(0)[0].Properties.at("Name"), "ok");
             // Requirements use the same shape as effects but have a map of their own, here with
             // the key 2.
             EXPECT_EQ(d.ResponseRequirements.at(2)[0].Properties.at("Value"), "30");
         }},
        {"replies append to the template's",
         FromTemplate<M>(base, "<Replies><Reply>maybe</Reply><Reply>later</Reply></Replies>"
                               "<ResponseEffects><Effects OnResponse=\"1\"><Take/></Effects></ResponseEffects>"),
         [](const M& d) {
             EXPECT_EQ(d.Replies, (std::vector<std::string>{"yes", "no", "maybe", "later"}));
             EXPECT_EQ(d.Title, "title");
             // Effects for the same response are added to the template's as well: Give comes from
             // the template at index 0 and Take follows at index 1.
             ASSERT_EQ(d.ResponseEffects.at(1).size(), 2u);
             EXPECT_EQ(d.ResponseEffects.at(1)[1].Name, "Take");
         }},
        {"Inherit false replaces the replies",
         FromTemplate<M>(base, "<Replies Inherit=\"false\"><Reply>maybe</Reply><Reply>later</Reply></Replies><Title/>"),
         [](const M& d) {
             // Inherit false drops yes and no before the new replies are read. It is written on
             // Replies, so it concerns that list.
             EXPECT_EQ(d.Replies, (std::vector<std::string>{"maybe", "later"}));
             // An empty Title element clears the template's title, whereas the row above has no
             // Title element and keeps it.
             EXPECT_EQ(d.Title, "");
         }},
    });
}

// The first row pins the defaults, several of which are not zero; the second writes another value
// for each of those, so an attribute that is not read shows up as its default.
TEST(PointerDefinition, FieldsLoadFromTheirElements)
{
    using P = PointerDefinition;
    test::RunFieldCases<P>({
        {"only a name", Element<P>("T", ""),
         [](const P& d) {
             // BounceAmount has a default even though no Arrow element is written, so it applies
             // to a pointer that gives only a name.
             EXPECT_FLOAT_EQ(d.BounceAmount, 25.0f);
             EXPECT_FLOAT_EQ(d.ScaleStart, 10.0f);
             EXPECT_FLOAT_EQ(d.ScaleDownSpeed, 25.0f);
             EXPECT_FLOAT_EQ(d.ScaleBounceSpeed, 0.4f);
             EXPECT_FLOAT_EQ(d.ScaleMin, 0.8f);
             EXPECT_FLOAT_EQ(d.ScaleHeight, 0.0f);
             EXPECT_FLOAT_EQ(d.BounceSpeed, 1.0f);
             EXPECT_FLOAT_EQ(d.ViewportInflation, -20.0f);
             EXPECT_EQ(d.Priority, 0);
         }},
        {"every field",
         Element<P>("T", "<Arrow BounceAmount=\"5\">arrow</Arrow><Crosshair Offset=\"3 4\">cross</Crosshair>"
                         "<Minimap>mini</Minimap><Sound>ping</Sound>"
                         "<Scale Start=\"2\" DownSpeed=\"3\" BounceSpeed=\"0.5\" Min=\"0.1\" Height=\"7\"/>"
                         "<Bounce Height=\"8\" Scale=\"0.2\" Speed=\"4\"/><ViewportInflation>10</ViewportInflation>"
                         "<Priority>-3</Priority>"),
         [](const P& d) {
             EXPECT_STREQ(d.Arrow.c_str(), "arrow");
             // Three similar numbers come from different elements and must not be mixed up:
             // BounceAmount from Arrow is 5, ScaleBounceSpeed from Scale is 0.5 and BounceSpeed
             // from Bounce is 4.
             EXPECT_FLOAT_EQ(d.BounceAmount, 5.0f);
             EXPECT_STREQ(d.Crosshair.c_str(), "cross");
             // The Offset text holds both coordinates separated by a blank, x first: 3 4 gives x 3
             // and y 4.
             EXPECT_FLOAT_EQ(d.CrosshairOffset.x, 3.0f);
             EXPECT_FLOAT_EQ(d.CrosshairOffset.y, 4.0f);
             EXPECT_STREQ(d.Minimap.c_str(), "mini");
             EXPECT_STREQ(d.Sound.c_str(), "ping");
             EXPECT_FLOAT_EQ(d.ScaleStart, 2.0f);
             EXPECT_FLOAT_EQ(d.ScaleDownSpeed, 3.0f);
             EXPECT_FLOAT_EQ(d.ScaleBounceSpeed, 0.5f);
             EXPECT_FLOAT_EQ(d.ScaleMin, 0.1f);
             EXPECT_FLOAT_EQ(d.ScaleHeight, 7.0f);
             EXPECT_FLOAT_EQ(d.BounceHeight, 8.0f);
             EXPECT_FLOAT_EQ(d.BounceScale, 0.2f);
             EXPECT_FLOAT_EQ(d.BounceSpeed, 4.0f);
             // The default is negative, -20, and a positive value is accepted in its place.
             EXPECT_FLOAT_EQ(d.ViewportInflation, 10.0f);
             // Priorities may be below the default of 0, so a pointer can be ranked under those
             // that give none.
             EXPECT_EQ(d.Priority, -3);
         }},
    });
}

} // namespace guidance_definitions_test
} // namespace qrn
