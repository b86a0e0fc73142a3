#include "Framework/Code/Common/UI/FrameworkConstants.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace qrn {
namespace {

void LoadConstants(const char* elements)
{
    FrameworkConstants::Table().Clear();
    pugi::xml_document document;
    ASSERT_TRUE(
        document.load_string((std::string("<FrameworkConstants>") + elements + "</FrameworkConstants>").c_str()));
    DefinitionTableBase::ReadElements(&FrameworkConstants::Table(), document.document_element(), "test.xml");
}

TEST(FrameworkConstantsTest, PointerThresholdsComeFromTheDefaultEntryElseTheBuiltInOnes)
{
    struct Case
    {
        const char* elements;
        PointerThresholds expected;
    };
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
    };
    for (const Case& c : cases) {
        LoadConstants(c.elements);
        const PointerThresholds got = GetPointerThresholds();
        EXPECT_EQ(got.tapMaximumDistance, c.expected.tapMaximumDistance) << c.elements;
        EXPECT_EQ(got.slideDistance, c.expected.slideDistance) << c.elements;
        EXPECT_FLOAT_EQ(got.tapTimeLimit, c.expected.tapTimeLimit) << c.elements;
        EXPECT_FLOAT_EQ(got.doubleTapTimeLimit, c.expected.doubleTapTimeLimit) << c.elements;
    }
    FrameworkConstants::Table().Clear();
}

} // namespace
} // namespace qrn
