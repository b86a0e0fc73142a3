// The menu switches: defaults, children, attributes of children and the three-way texture scale.
#include <gtest/gtest.h>

#include <string>

#include "Game/Definitions/Mission/MenuDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace menu_definition_test {

using M = MenuDefinition;
using test::Element;

// Each case pairs the XML with a check on the loaded menu. A field that neither the XML nor a
// template sets must show its default, so these checks also guard the defaults.
TEST(MenuDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<M>({
        {"only a name gives the defaults", Element<M>("T", ""),
         [](const M& d) {
             // The defaults are mixed: some switches start on and others off, so a new switch
             // cannot be assumed to start at false.
             EXPECT_FALSE(d.MouseEdgeScrolling);
             EXPECT_TRUE(d.EnableAchievements);
             EXPECT_TRUE(d.CameraPanAcceleration);
             EXPECT_EQ(d.ButtonPadding, 18);
             EXPECT_EQ(d.SmallScreenMenuDynamicButtonMargin, 18);
             EXPECT_EQ(d.DefaultInventoryGridWidth, 4);
             EXPECT_EQ(d.CrewInventoryGridWidth, 5);
             EXPECT_EQ(d.TacticsBarButtonSizeSmallScreen, 105);
             EXPECT_FLOAT_EQ(d.MapFrameInflate.x, -7.0f);
             EXPECT_FLOAT_EQ(d.MapFrameInflate.y, -7.0f);
             EXPECT_FLOAT_EQ(d.LoadoutCrewNewIconOffset.x, 35.0f);
             EXPECT_FLOAT_EQ(d.BackdropDepth, 1000.0f);
             EXPECT_FLOAT_EQ(d.MissionIconSpacingScaleBubble, 0.68f);
             EXPECT_FLOAT_EQ(d.CameraResistanceRoaming, 200.0f);
             EXPECT_TRUE(d.CameraResistanceTempOffset);
             // The override width has a value even though no override was asked for; the switch
             // and its value are separate fields.
             EXPECT_FLOAT_EQ(d.TacticsBarWidthOverrideValue, 500.0f);
             EXPECT_STREQ(d.SkipAction.c_str(), "menu_cancel");
             EXPECT_STREQ(d.DefaultBackdrop.c_str(), "default");
             EXPECT_STREQ(d.MapFrame.c_str(), "Frames/Map/map");
             EXPECT_STREQ(d.URLEmail.c_str(), "");
             // One check for each element of the array. The default is two thirds, written as a
             // division so that it rounds to the same float.
             for (float scale : d.UITextureScale)
                 EXPECT_FLOAT_EQ(scale, 2.0f / 3.0f);
         }},
        {"children and attributes of children",
         Element<M>(
             "T",
             "<MouseEdgeScrolling>1</MouseEdgeScrolling><EnableAchievements>0</EnableAchievements>"
             "<CameraPanAcceleration>f</CameraPanAcceleration><BackdropParallax>0.5</BackdropParallax>"
             "<TacticsScale Min=\"0.5\" MaxSmallScreen=\"2\"/>"
             "<CameraResistance Tactics=\"40\" DecrementPerSecond=\"3\" TempOffset=\"0\"/>"
             "<SkipAction>menu_back</SkipAction><URLWebsite>https://example.org/</URLWebsite>"
             "<BackdropScreenIndex>2</BackdropScreenIndex><MapFrameInflate>-3 4</MapFrameInflate>"
             "<SmallScreenMenu DynamicButtonMargin=\"9\" OptionButtonMargin=\"-1\" OptionButtonHitPadding=\"5 6\"/>"
             "<UITextureScale>0.5</UITextureScale><LoadoutCrewNewIconOffset>1 2</LoadoutCrewNewIconOffset>"),
         [](const M& d) {
             // The three switches are written as "1", "0" and "f", which covers the digit and the
             // short letter forms.
             EXPECT_TRUE(d.MouseEdgeScrolling);
             EXPECT_FALSE(d.EnableAchievements);
             EXPECT_FALSE(d.CameraPanAcceleration);
             EXPECT_FLOAT_EQ(d.BackdropParallax, 0.5f);
             EXPECT_FLOAT_EQ(d.TacticsScaleMin, 0.5f);
             // The TacticsScale element gives Min and MaxSmallScreen but no Max. A left-out
             // attribute leaves its field alone, so Max is still 1.
             EXPECT_FLOAT_EQ(d.TacticsScaleMax, 1.0f);
             EXPECT_FLOAT_EQ(d.TacticsScaleMaxSmallScreen, 2.0f);
             EXPECT_FLOAT_EQ(d.CameraResistanceTactics, 40.0f);
             // Roaming is not among the attributes given, so it keeps its default of 200 while
             // Tactics beside it changes to 40.
             EXPECT_FLOAT_EQ(d.CameraResistanceRoaming, 200.0f);
             EXPECT_FLOAT_EQ(d.CameraResistanceDecrementPerSecond, 3.0f);
             EXPECT_FALSE(d.CameraResistanceTempOffset);
             EXPECT_STREQ(d.SkipAction.c_str(), "menu_back");
             EXPECT_STREQ(d.URLWebsite.c_str(), "https://example.org/");
             EXPECT_EQ(d.BackdropScreenIndex, 2);
             EXPECT_FLOAT_EQ(d.MapFrameInflate.x, -3.0f);
             EXPECT_FLOAT_EQ(d.MapFrameInflate.y, 4.0f);
             EXPECT_EQ(d.SmallScreenMenuDynamicButtonMargin, 9);
             // Negative margins are accepted as written and are not clamped to 0.
             EXPECT_EQ(d.SmallScreenMenuOptionButtonMargin, -1);
             EXPECT_EQ(d.SmallScreenMenuPauseOffset, 0);
             EXPECT_FLOAT_EQ(d.SmallScreenMenuOptionButtonHitPadding.y, 6.0f);
             // The element holds a single number, 0.5, and that number fills every entry of the
             // array.
             for (float scale : d.UITextureScale)
                 EXPECT_FLOAT_EQ(scale, 0.5f);
             EXPECT_FLOAT_EQ(d.LoadoutCrewNewIconOffset.y, 2.0f);
         }},
        {"an override flag off with its value kept",
         Element<M>("T", "<TacticsBarWidthOverride Value=\"640\">false</TacticsBarWidthOverride>"),
         [](const M& d) {
             // The switch is the element's text and the width its Value attribute, and each is
             // read without regard to the other. A switch that is off must not discard the 640.
             EXPECT_FALSE(d.TacticsBarWidthOverride);
             EXPECT_FLOAT_EQ(d.TacticsBarWidthOverrideValue, 640.0f);
         }},
        {"a child without attributes keeps the template's values",
         test::FromTemplate<M>("<CameraResistance Space=\"12\" TempOffset=\"0\"/><ButtonPadding>4</ButtonPadding>"
                               "<UITextureScale>0.25</UITextureScale>",
                               "<CameraResistance/><HideNameLabel>0</HideNameLabel>"),
         [](const M& d) {
             // The child repeats CameraResistance without attributes. An element that is present
             // but empty must not reset what the template set, so 12 and the switched-off
             // TempOffset stay, while Roaming, set by neither, is still the default.
             EXPECT_FLOAT_EQ(d.CameraResistanceSpace, 12.0f);
             EXPECT_FALSE(d.CameraResistanceTempOffset);
             EXPECT_FLOAT_EQ(d.CameraResistanceRoaming, 200.0f);
             EXPECT_EQ(d.ButtonPadding, 4);
             EXPECT_FLOAT_EQ(d.UITextureScale[2], 0.25f);
             EXPECT_FALSE(d.HideNameLabel);
         }},
    });
}

TEST(MenuDefinition, DefaultEntryIsTheOneUsed)
{
    // Starts from an empty table, because entries left by an earlier test could include one named
    // "default" and the throw below would then not happen.
    test::ClearTable<M>();
    EXPECT_THROW(MenuDefinition::GetDefault(), std::exception);
    // "default" is loaded second on purpose. Getting its padding of 2 and not 1 shows that the
    // entry is found by name and is not just the first one loaded.
    test::LoadElements<M>(Element<M>("other", "<ButtonPadding>1</ButtonPadding>") +
                          Element<M>("default", "<ButtonPadding>2</ButtonPadding>"));
    EXPECT_EQ(MenuDefinition::GetDefault().ButtonPadding, 2);
}

// The five values the engine's widgets read travel into its options record.
TEST(MenuDefinition, TheWidgetOptionsComeFromTheirFields)
{
    // Built directly, without XML or the table, so this covers only the copying into the record. A
    // padding of 7 differs from the default 18, so a value that was not copied would show.
    MenuDefinition d;
    d.ButtonPadding = 7;
    d.IndicatorBarsForceBorders = true;
    d.ShowSmallIndicatorButtons = false;
    d.IndicatorBarButtonSize = 91;
    d.IndicatorBarDynamicButtonsPadding = 12.5f;
    const UiOptions options = d.ToUiOptions();
    EXPECT_EQ(options.buttonPadding, 7);
    EXPECT_TRUE(options.indicatorBarsForceBorders);
    EXPECT_FALSE(options.showSmallIndicatorButtons);
    EXPECT_EQ(options.indicatorBarButtonSize, 91);
    EXPECT_FLOAT_EQ(options.indicatorBarDynamicButtonsPadding, 12.5f);
    // The defaults agree with the engine's own.
    const UiOptions fallback = MenuDefinition().ToUiOptions();
    // A const object without an initialiser compiles only while UiOptions supplies its own
    // defaults. These are kept apart from those of MenuDefinition, so changing a default in one
    // type alone fails the checks below.
    const UiOptions engine;
    EXPECT_EQ(fallback.buttonPadding, engine.buttonPadding);
    EXPECT_EQ(fallback.indicatorBarsForceBorders, engine.indicatorBarsForceBorders);
    EXPECT_EQ(fallback.showSmallIndicatorButtons, engine.showSmallIndicatorButtons);
    EXPECT_EQ(fallback.indicatorBarButtonSize, engine.indicatorBarButtonSize);
    EXPECT_FLOAT_EQ(fallback.indicatorBarDynamicButtonsPadding, engine.indicatorBarDynamicButtonsPadding);
}

} // namespace menu_definition_test
} // namespace qrn
