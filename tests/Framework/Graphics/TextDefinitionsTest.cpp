/*
 * Checks that XML text loaded into a definition table gives the right field values for text items
 * and text settings. Both tests build their own table, pass it a document through the shared
 * helper, then look up each name and compare it with a row of expected values. The rows cover an
 * entry with only a name, one that sets the other fields, and one that starts from a template.
 */
#include "Framework/Code/Common/Graphics/TextDefinitions.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"

#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

namespace qrn {
namespace TextDefinitionsTest {

// The test writes no file: the document reaches the loader as bytes with their length, and the
// path is passed along beside them.
template <class T>
void LoadInto(DefinitionTable<T>& table, const std::string& text)
{
    DefinitionLoader::LoadFileBytes(&table, "Definitions/test.xml", test::CopyBytes(text), text.size());
}

TEST(TextDefinitionsTest, TextItemsReadTheirChildrenAndKeepDefaultsOrTemplateValues)
{
    DefinitionTable<TextItemDefinition> table("TextItemDefinitions", "TextItem", "Name", "", 0);
    LoadInto(table, R"(<TextItemDefinitions>
  <TextItem><Name>plain</Name></TextItem>
  <TextItem><Name>coin</Name><Image>UI/coin</Image><CenterOffsetY>-3</CenterOffsetY><Scale>0.5</Scale>
    <Tintable>true</Tintable></TextItem>
  <TextItem><Name>bigcoin</Name><Template>coin</Template><Scale>2</Scale></TextItem>
</TextItemDefinitions>)");
    struct Case
    {
        const char* name;
        const char* image;
        int32_t centerOffsetY;
        float scale;
        bool tintable;
    };
    // The bigcoin row shows the precedence: image, -3 and the tint flag come from its template
    // coin, while its own Scale of 2 replaces the template's 0.5.
    const Case cases[] = {
        {"plain", "", 0, 1.0f, false},
        {"coin", "UI/coin", -3, 0.5f, true},
        {"bigcoin", "UI/coin", -3, 2.0f, true},
    };
    for (const Case& c : cases) {
        const TextItemDefinition* item = table.Find(c.name);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_STREQ(item->image.c_str(), c.image) << c.name;
        EXPECT_EQ(item->centerOffsetY, c.centerOffsetY) << c.name;
        // Exact comparison works because 1, 0.5 and 2 have exact binary forms.
        EXPECT_EQ(item->scale, c.scale) << c.name;
        EXPECT_EQ(item->tintable, c.tintable) << c.name;
    }
}

TEST(TextDefinitionsTest, TextSettingsReadTheirChildrenAndKeepDefaultsOrTemplateValues)
{
    DefinitionTable<TextSettingsDefinition> table("TextSettingsDefinitions", "TextSettings", "Name", "", 0);
    LoadInto(table, R"(<TextSettingsDefinitions>
  <TextSettings><Name>plain</Name></TextSettings>
  <TextSettings><Name>title</Name><Font>ingame_small</Font><BaseScale>1.5</BaseScale>
    <DynamicScaleMin>0.5</DynamicScaleMin><DynamicScaleAttempts>4</DynamicScaleAttempts></TextSettings>
  <TextSettings><Name>subtitle</Name><Template>title</Template><BaseScale>1</BaseScale></TextSettings>
</TextSettingsDefinitions>)");
    struct Case
    {
        const char* name;
        const char* font;
        float baseScale;
        float dynamicScaleMin;
        int32_t dynamicScaleAttempts;
    };
    // subtitle takes the font, 0.5 and 4 from title, yet its own BaseScale of 1 wins over 1.5,
    // although 1 is also the default.
    const Case cases[] = {
        {"plain", "", 1.0f, 1.0f, 3},
        {"title", "ingame_small", 1.5f, 0.5f, 4},
        {"subtitle", "ingame_small", 1.0f, 0.5f, 4},
    };
    for (const Case& c : cases) {
        const TextSettingsDefinition* settings = table.Find(c.name);
        ASSERT_NE(settings, nullptr) << c.name;
        EXPECT_STREQ(settings->font.c_str(), c.font) << c.name;
        EXPECT_EQ(settings->baseScale, c.baseScale) << c.name;
        EXPECT_EQ(settings->dynamicScaleMin, c.dynamicScaleMin) << c.name;
        EXPECT_EQ(settings->dynamicScaleAttempts, c.dynamicScaleAttempts) << c.name;
    }
}

} // namespace TextDefinitionsTest
} // namespace qrn
