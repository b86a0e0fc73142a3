/*
 * Checks how settings entries written as XML become the pointer thresholds and the prompt name
 * overrides that the UI reads. A test hands its entries to LoadConstants, which refills the one
 * shared table, and then asks GetPointerThresholds or FrameworkConstants::Get for the result.
 * Expected values mix what an entry sets, what its template sets and the built-in values 10, 20
 * and two thirds. As the table is static, the fixture empties it after each test, so no entry
 * reaches the next one.
 */
#include "Framework/Code/Common/UI/FrameworkConstants.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "tests/Framework/Engine/LogCapture.h"

namespace qrn {
namespace framework_constants_test {

using Overrides = std::unordered_map<std::string, std::string>;

// Replaces the table's whole content with the given elements, wrapped in a root element. The
// function must return void because ASSERT_TRUE returns from it on failure; that ends only this
// helper, so the calling test goes on with an empty table.
void LoadConstants(const std::string& elements)
{
    FrameworkConstants::Table().Clear();
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(("<FrameworkConstants>" + elements + "</FrameworkConstants>").c_str()));
    // The file name is only a label here, no file is opened; it comes back in the error text that
    // the test of incomplete overrides looks for.
    DefinitionTableBase::ReadElements(&FrameworkConstants::Table(), document.document_element(), "test.xml");
}

class FrameworkConstantsTest : public ::testing::Test
{
protected:
    void TearDown() override { FrameworkConstants::Table().Clear(); }
};

TEST_F(FrameworkConstantsTest, PointerThresholdsComeFromTheDefaultEntryElseTheBuiltInOnes)
{
    struct Case
    {
        const char* elements;
        PointerThresholds expected;
    };
    // Without an entry named "default" the built-in thresholds hold, even if another entry sets a
    // distance. A default entry replaces just the values it names: a slide distance of 7 leaves
    // the tap distance at 10. The last case shows that a blank before the number is skipped and
    // that a negative distance is kept, not clamped.
    const Case cases[] = {
        {"", {10, 20, 2.0f / 3.0f, 2.0f / 3.0f}},
        {"<Settings><Name>other</Name><MouseTapMaximumDistance>3</MouseTapMaximumDistance></Settings>",
         {10, 20, 2.0f / 3.0f, 2.0f / 3.0f}},
        {"<Settings><Name>default</Name><MouseTapMaximumDistance>3</MouseTapMaximumDistance>"
         "<MouseSlideDistance>40</MouseSlideDistance><TapTimeLimit>0.5</TapTimeLimit>"
         "<DoubleTapTimeLimit>0.25</DoubleTapTimeLimit></Settings>",
         {3, 40, 0.5f, 0.25f}},
        {"<Settings><Name>default</Name><MouseSlideDistance>7</MouseSlideDistance></Settings>",
         {10, 7, 2.0f / 3.0f, 2.0f / 3.0f}},
        {"<Settings><Name>default</Name><MouseTapMaximumDistance> -4</MouseTapMaximumDistance></Settings>",
         {-4, 20, 2.0f / 3.0f, 2.0f / 3.0f}},
    };
    for (const Case& c : cases) {
        LoadConstants(c.elements);
        const PointerThresholds got = GetPointerThresholds();
        EXPECT_EQ(got.tapMaximumDistance, c.expected.tapMaximumDistance) << c.elements;
        EXPECT_EQ(got.slideDistance, c.expected.slideDistance) << c.elements;
        EXPECT_FLOAT_EQ(got.tapTimeLimit, c.expected.tapTimeLimit) << c.elements;
        EXPECT_FLOAT_EQ(got.doubleTapTimeLimit, c.expected.doubleTapTimeLimit) << c.elements;
    }
}

TEST_F(FrameworkConstantsTest, AnEmptyDefaultEntryHoldsTheBuiltInValues)
{
    LoadConstants("<Settings><Name>default</Name></Settings>");
    // The fallback for a missing entry would give the same numbers as below, so the entry must
    // first be shown to exist.
    ASSERT_TRUE(FrameworkConstants::Table().Contains("default"));
    const std::shared_ptr<const FrameworkConstants> got = FrameworkConstants::Get("default");
    ASSERT_NE(got, nullptr);
    // Get hands out the table's own entry, not a copy: both pointers are the same address.
    EXPECT_EQ(got.get(), FrameworkConstants::Table().Find("default"));
    EXPECT_EQ(got->MouseTapMaximumDistance, 10);
    EXPECT_EQ(got->MouseSlideDistance, 20);
    EXPECT_FLOAT_EQ(got->TapTimeLimit, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(got->DoubleTapTimeLimit, 2.0f / 3.0f);
    EXPECT_TRUE(got->IndicatorButtonOverrides.empty());
}

TEST_F(FrameworkConstantsTest, OverridesMapPromptNamesAndTheLaterOfTwoWins)
{
    struct Case
    {
        const char* overrides;
        Overrides expected;
    };
    // A repeated From keeps the last To, so a ends at z. An Override with an empty From or To is
    // skipped while its neighbours still count, and elements of another name are ignored.
    const Case cases[] = {
        {"<Override From='a' To='b'/><Override From='c' To='d'/>", {{"a", "b"}, {"c", "d"}}},
        {"<Override From='a' To='b'/><Override From='a' To='z'/>", {{"a", "z"}}},
        {"<Override From='' To='b'/><Override From='a' To=''/><Override From='c' To='d'/>", {{"c", "d"}}},
        {"<Other From='a' To='b'/>", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        LoadConstants(std::string("<Settings><Name>default</Name><IndicatorButtonOverrides>") + c.overrides +
                      "</IndicatorButtonOverrides></Settings>");
        EXPECT_EQ(FrameworkConstants::Get("default")->IndicatorButtonOverrides, c.expected) << c.overrides;
    }
}

TEST_F(FrameworkConstantsTest, AnOverrideWithoutFromOrToFailsTheReadNamingTheEntry)
{
    // An absent attribute is an error, unlike an empty one, which merely drops the override.
    for (const char* entry : {"<Override To='b'/>", "<Override From='a'/>"}) {
        try {
            LoadConstants(std::string("<Settings><Name>default</Name><IndicatorButtonOverrides>") + entry +
                          "</IndicatorButtonOverrides></Settings>");
            // Reached only if the read did not throw. ADD_FAILURE does not end the test, so the
            // second entry is tried as well.
            ADD_FAILURE() << entry << " was read";
        } catch (const AssertReleaseError& error) {
            const std::string text = error.what();
            // The message has to lead to the faulty entry, so it is checked for the element type,
            // the entry's name and the file, and then for the cause.
            EXPECT_NE(text.find("Settings definition 'default' in file 'test.xml'"), std::string::npos) << text;
            EXPECT_NE(text.find("Missing attribute"), std::string::npos) << text;
        }
    }
}

TEST_F(FrameworkConstantsTest, AnEntryFromATemplateKeepsTheTemplatesValuesItDoesNotSet)
{
    // The template sets a slide distance of 30, a tap limit of 0.5 and one override. The default
    // entry adds nothing to it, while "own" changes the distance to 5 and brings a second
    // override.
    LoadConstants("<Settings Abstract='true'><Name>base</Name><MouseSlideDistance>30</MouseSlideDistance>"
                  "<TapTimeLimit>0.5</TapTimeLimit>"
                  "<IndicatorButtonOverrides><Override From='a' To='b'/></IndicatorButtonOverrides></Settings>"
                  "<Settings><Name>default</Name><Template>base</Template></Settings>"
                  "<Settings><Name>own</Name><Template>base</Template><MouseSlideDistance>5</MouseSlideDistance>"
                  "<IndicatorButtonOverrides><Override From='c' To='d'/></IndicatorButtonOverrides></Settings>");
    const auto inherited = FrameworkConstants::Get("default");
    EXPECT_EQ(inherited->Name.str(), "default");
    // Being abstract is not passed on, though the template's other values are.
    EXPECT_FALSE(inherited->Abstract);
    EXPECT_EQ(inherited->MouseSlideDistance, 30);
    EXPECT_FLOAT_EQ(inherited->TapTimeLimit, 0.5f);
    // Neither the entry nor its template sets this one, so the built-in 10 shows through.
    EXPECT_EQ(inherited->MouseTapMaximumDistance, 10);
    EXPECT_EQ(inherited->IndicatorButtonOverrides, (Overrides{{"a", "b"}}));

    const auto own = FrameworkConstants::Get("own");
    EXPECT_EQ(own->MouseSlideDistance, 5);
    EXPECT_FLOAT_EQ(own->TapTimeLimit, 0.5f);
    // Overrides are merged with the template's, whereas a plain number such as the slide distance
    // is replaced.
    EXPECT_EQ(own->IndicatorButtonOverrides, (Overrides{{"a", "b"}, {"c", "d"}}));
}

TEST_F(FrameworkConstantsTest, AMissingEntryGivesTheBuiltInValuesAndIsLoggedOncePerName)
{
    // Capturing starts before the load because the lines are compared in full at the end: an
    // additional message from reading the entries would fail the test too.
    testing::LogCapture log;
    // The default entry differs from the built-in values on purpose. A missing name must give a
    // slide distance of 20 and no overrides, not this entry's 7 and its a to b.
    LoadConstants("<Settings><Name>default</Name><MouseSlideDistance>7</MouseSlideDistance>"
                  "<IndicatorButtonOverrides><Override From='a' To='b'/></IndicatorButtonOverrides></Settings>");
    // The second round gets the same values again but must add no second log line.
    for (int i = 0; i < 2; ++i) {
        const auto missing = FrameworkConstants::Get("missing_once");
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->MouseSlideDistance, 20);
        EXPECT_EQ(missing->MouseTapMaximumDistance, 10);
        EXPECT_TRUE(missing->IndicatorButtonOverrides.empty());
    }
    // Another missing name earns a line of its own, while asking for the existing default entry
    // logs nothing, which makes two lines in all.
    FrameworkConstants::Get("missing_twice");
    FrameworkConstants::Get("default");
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Definitions: FrameworkConstants: Definitions/framework_constants.xml: no "
                                        "entry 'missing_once'; the built-in values are used",
                                        "Definitions: FrameworkConstants: Definitions/framework_constants.xml: no "
                                        "entry 'missing_twice'; the built-in values are used"}));
}

} // namespace framework_constants_test
} // namespace qrn
