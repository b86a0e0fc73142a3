/*
 * Loads a set of font set definitions from XML text held in memory and checks which fonts each set
 * ends up with after its template is applied. The table resolves the templates during the load,
 * and MatchesOf turns a set into plain string pairs, so one comparison covers names, files and
 * order.
 */
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"

#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

namespace qrn {
namespace FontSetDefinitionTest {

using Matches = std::vector<std::pair<std::string, std::string>>;

// "default" is the template of the other sets except "twice", which has none. They differ in
// whether Fonts is present, is empty, or carries Inherit, and in whether the template is an
// element or an attribute.
constexpr const char* kFontSets = R"(<?xml version="1.0"?>
<FontSetDefinitions>
  <FontSetDefinition Name="default">
    <Fonts>
      <Font Name="debug_small" File="Fonts/debug_small"/>
      <Font Name="ingame_small" File="Fonts/ingame_small"/>
    </Fonts>
  </FontSetDefinition>
  <FontSetDefinition Name="cjk">
    <Template>default</Template>
    <Fonts><Font Name="ingame_small" File="Fonts/cjk/ingame_small"/></Fonts>
  </FontSetDefinition>
  <FontSetDefinition Name="own">
    <Template>default</Template>
    <Fonts Inherit="false"><Font Name="title" File="Fonts/title"/></Fonts>
  </FontSetDefinition>
  <FontSetDefinition Name="kept">
    <Template>default</Template>
    <Fonts Inherit="true"/>
  </FontSetDefinition>
  <FontSetDefinition Name="bare">
    <Template>default</Template>
  </FontSetDefinition>
  <FontSetDefinition Name="attributed" Template="default">
    <Fonts><Font Name="title" File="Fonts/title"/></Fonts>
  </FontSetDefinition>
  <FontSetDefinition Name="twice">
    <Fonts>
      <Font Name="a" File="Fonts/first"/>
      <Font Name="b" File="Fonts/b"/>
      <Font Name="a" File="Fonts/second"/>
      <Font Name="c"/>
    </Fonts>
  </FontSetDefinition>
</FontSetDefinitions>
)";

Matches MatchesOf(const FontSetDefinition& set)
{
    Matches out;
    for (const FontSetDefinition::FontMatch& match : set.fontMatches)
        out.emplace_back(match.name.c_str(), match.file.c_str());
    return out;
}

TEST(FontSetDefinitionTest, TemplatesInheritReplaceByNameOrStartEmpty)
{
    // A table of the test's own, so the shared FontSetDefinition::Table() is left as it was.
    DefinitionTable<FontSetDefinition> table("FontSetDefinitions", "FontSetDefinition", "@Name", "", 0);
    const std::string text = kFontSets;
    DefinitionLoader::LoadFileBytes(&table, "Definitions/fontsets.xml", test::CopyBytes(text), text.size());

    const Matches defaults = {{"debug_small", "Fonts/debug_small"}, {"ingame_small", "Fonts/ingame_small"}};
    // Order counts here. "twice" lists a, b, a, c: the second "a" removes the first and goes in
    // after "b", which leaves b, a, c.
    const std::pair<const char*, Matches> cases[] = {
        {"default", defaults},
        // The replaced font moves to the end.
        {"cjk", {{"debug_small", "Fonts/debug_small"}, {"ingame_small", "Fonts/cjk/ingame_small"}}},
        {"own", {{"title", "Fonts/title"}}},
        {"kept", defaults},
        {"bare", defaults},
        // A template named by an attribute is inherited the same way.
        {"attributed",
         {{"debug_small", "Fonts/debug_small"}, {"ingame_small", "Fonts/ingame_small"}, {"title", "Fonts/title"}}},
        // The later of two fonts of one name wins; a font without a file keeps an empty one.
        {"twice", {{"b", "Fonts/b"}, {"a", "Fonts/second"}, {"c", ""}}},
    };
    for (const auto& [name, matches] : cases) {
        const FontSetDefinition* set = table.Find(name);
        // An assertion, since the set is dereferenced next. A missing set ends the whole test, not
        // just its case.
        ASSERT_NE(set, nullptr) << name;
        EXPECT_EQ(MatchesOf(*set), matches) << name;
    }
}

} // namespace FontSetDefinitionTest
} // namespace qrn
