/*
 * Checks how texture rules are read from XML, put into a table and found again by name. The lookup
 * tests send inline XML through TextureRule::Read and TextureRuleTable::Build, then compare the
 * pattern that FindTextureRule returns. The attribute tests stop after Read and look at the fields
 * of a single rule. The fixture at the end loads a real file from a temporary content directory
 * through LoadTextureDefinitions. That path depends on the process-wide FileHandler, which has to
 * be initialized before a load and is shut down between loads and after a test.
 */
#include "Framework/Code/Common/Graphics/TextureRules.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"
#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qrn {
namespace {

using test::ErrorOf;
using test::XmlText;

// Rules from the "Rule" children of a document, in document order, built into a table.
void BuildRules(TextureRuleTable& table, const std::string& xml)
{
    // The nodes visited in the loop are handles into this parsed document, so it has to stay alive
    // until the last rule is read.
    XmlText document(xml);
    std::vector<TextureRule> rules;
    for (pugi::xml_node child : document.Root().children("Rule")) {
        // Read fills a rule that already exists, so attributes missing from the element leave the
        // constructor's values in place.
        rules.emplace_back();
        TextureRule::Read(child, rules.back());
    }
    table.Build(std::move(rules));
}

// The text is pasted into the tag as it stands, so values need their own quotes. An empty string
// gives a Rule element without attributes.
TextureRule ReadRule(const std::string& attributes)
{
    XmlText document("<Rule " + attributes + "/>");
    TextureRule rule;
    TextureRule::Read(document.Root(), rule);
    return rule;
}

// Returns the pattern as written in the XML, star included. The "(none)" text keeps a failed
// lookup apart from a found rule whose pattern is empty.
std::string PatternFound(const TextureRuleTable& table, const std::string& name)
{
    const TextureRule* rule = FindTextureRule(table, name);
    return rule == nullptr ? "(none)" : rule->pattern;
}

TEST(TextureRulesTest, LongestFittingPatternWins)
{
    TextureRuleTable table;
    BuildRules(table, R"(<R>
        <Rule Pattern="*"/>
        <Rule Pattern="UI/*"/>
        <Rule Pattern="UI/Icons/*"/>
        <Rule Pattern="UI/Icons/gear"/>
        <Rule Pattern="a**"/>
        <Rule/>
        <Rule Pattern="Fonts/big"/>
    </R>)");
    // Just the final star is a wildcard: "a**" asks for names starting with "a*", so "a*bc" fits
    // and "ab" falls back to "*". Letter case counts, which sends "ui/icons/gear" to "*" as well.
    // "Fonts/big" has no star and therefore does not take "Fonts/bigger".
    const std::pair<const char*, const char*> cases[] = {
        {"UI/Icons/gear", "UI/Icons/gear"},
        {"UI/Icons/gear2", "UI/Icons/*"},
        {"UI/Icons/", "UI/Icons/*"},
        {"UI/Panel", "UI/*"},
        {"ui/icons/gear", "*"},
        {"a*", "a**"},
        {"a*bc", "a**"},
        {"ab", "*"},
        {"", "*"}, // the first of two rules with the same match, "*" and the one without a pattern
        {"Fonts/bigger", "*"},
        {"Fonts/big", "Fonts/big"},
        {"Fonts/bi", "*"},
    };
    for (const auto& [name, pattern] : cases)
        EXPECT_EQ(PatternFound(table, name), pattern) << name;
}

// There is no "*" rule here to catch the rest, so a name that nothing fits shows up as a null
// result.
TEST(TextureRulesTest, ExactRuleAloneFitsOnlyItsName)
{
    TextureRuleTable table;
    BuildRules(table, R"(<R><Rule Pattern="UI/Icons/gear"/><Rule Pattern="UI/*"/><Rule/></R>)");
    EXPECT_EQ(PatternFound(table, "UI/Icons/gear"), "UI/Icons/gear");
    EXPECT_EQ(PatternFound(table, "UI/Icons/gear2"), "UI/*");
    EXPECT_EQ(PatternFound(table, "Other"), "(none)");
    // A rule without a pattern fits only the empty name.
    EXPECT_EQ(PatternFound(table, ""), "");
    // "U" is shorter than the "UI/" that the wildcard rule needs, and the rule without a pattern
    // does not act as a catch-all.
    EXPECT_EQ(PatternFound(table, "U"), "(none)");
}

// Two rules with the same pattern are told apart by their filter: "nearest" gives 0 and "linear"
// gives 1, so 0 proves that the first one in the document won. "AB*" and "CD*" have equal length
// but different text, and both must stay reachable.
TEST(TextureRulesTest, EqualPatternsKeepDocumentOrder)
{
    TextureRuleTable table;
    BuildRules(table, R"(<R><Rule Pattern="UI/*" TexFilter="nearest"/><Rule Pattern="UI/*" TexFilter="linear"/>
        <Rule Pattern="AB*"/><Rule Pattern="CD*"/></R>)");
    const TextureRule* rule = FindTextureRule(table, "UI/x");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->sampling.filter, 0);
    EXPECT_EQ(PatternFound(table, "ABx"), "AB*");
    EXPECT_EQ(PatternFound(table, "CDx"), "CD*");
}

// The element named Other is not collected, so Build receives an empty list. A lookup must then
// answer null, for the empty name too.
TEST(TextureRulesTest, EmptyRuleListFindsNothing)
{
    TextureRuleTable table;
    BuildRules(table, "<R><Other Pattern=\"*\"/></R>");
    EXPECT_EQ(FindTextureRule(table, "anything"), nullptr);
    EXPECT_EQ(FindTextureRule(table, ""), nullptr);
}

TEST(TextureRulesTest, AttributesSetTheRule)
{
    // A row gives the attribute text and the expected value of all the compared fields, so it also
    // proves that the attributes it leaves out keep their defaults: filter 1, wrap 0, no atlas,
    // scale 1 and no flags.
    struct Case
    {
        const char* attributes;
        int32_t filter, wrapU, wrapV;
        bool atlas;
        float atlasScale;
        uint32_t flags;
    };
    const Case cases[] = {
        {"TexFilter=\"nearest\"", 0, 0, 0, false, 1.0f, 0},
        {"TexFilter=\"Nearest\"", 1, 0, 0, false, 1.0f, 0},
        {"TexFilter=\"linear\"", 1, 0, 0, false, 1.0f, 0},
        {"Atlas=\"1\" Wrap=\"repeat\"", 1, 0, 0, true, 1.0f, 0},
        {"Atlas=\" true\"", 1, 0, 0, true, 1.0f, 0},
        {"Atlas=\"yes\" Wrap=\"repeat\"", 1, 1, 1, false, 1.0f, 0},
        {"Wrap=\"repeat\" WrapV=\"clamp\"", 1, 1, 0, false, 1.0f, 0},
        {"WrapU=\"repeat\"", 1, 1, 0, false, 1.0f, 0},
        {"Wrap=\"Repeat\"", 1, 0, 0, false, 1.0f, 0},
        {"AtlasScale=\"1/2\"", 1, 0, 0, false, 0.5f, 0},
        {"AtlasScale=\" 3, 4\"", 1, 0, 0, false, 0.75f, 0},
        {"AtlasScale=\"3 4\"", 1, 0, 0, false, 0.75f, 0},
        {"AtlasScale=\"0.5\"", 1, 0, 0, false, 0.5f, 0},
        {"AtlasScale=\"2\"", 1, 0, 0, false, 2.0f, 0},
        {"AtlasScale=\"0\"", 1, 0, 0, false, 1.0f, 0},
        {"AtlasScale=\"1/0\"", 1, 0, 0, false, 1.0f, 0},
        {"AtlasScale=\"0/0\"", 1, 0, 0, false, 1.0f, 0},
        {"UseVRam=\"t\" MT=\"1\"", 1, 0, 0, false, 1.0f, 0x108},
        {"UseVRam=\"false\"", 1, 0, 0, false, 1.0f, 0},
        {"VRamPref=\"A\"", 1, 0, 0, false, 1.0f, 0x20},
        {"VRamPref=\"B\"", 1, 0, 0, false, 1.0f, 0x40},
        {"VRamPref=\"C\"", 1, 0, 0, false, 1.0f, 0},
    };
    for (const Case& c : cases) {
        const TextureRule rule = ReadRule(c.attributes);
        // The value is compared with its case: "Nearest" ends up at 1, the same as "linear" or no
        // attribute.
        EXPECT_EQ(rule.sampling.filter, c.filter) << c.attributes;
        // Wrap sets both directions and WrapV then overrides its own, so "repeat" with "clamp"
        // gives 1 and 0. An atlas rule stays at 0 despite Wrap="repeat", while Atlas="yes" does
        // not count as true and lets the wrap through.
        EXPECT_EQ(rule.sampling.wrapU, c.wrapU) << c.attributes;
        EXPECT_EQ(rule.sampling.wrapV, c.wrapV) << c.attributes;
        EXPECT_EQ(rule.atlas, c.atlas) << c.attributes;
        // Two numbers form a ratio, split by a slash, comma or space: " 3, 4" gives 0.75. One
        // number is taken as it is. A zero, or a division by zero, leaves the scale at 1.
        EXPECT_FLOAT_EQ(rule.atlasScale, c.atlasScale) << c.attributes;
        // Flags from several attributes are combined: UseVRam and MT together give 0x108. An
        // unlisted VRamPref such as "C" sets nothing.
        EXPECT_EQ(rule.flags, c.flags) << c.attributes;
    }
}

// One trailing star is cut off and makes the rule inexact. "*" and a missing pattern both leave an
// empty match text, so the exact flag alone separates a rule that fits all names from one that
// fits just the empty name.
TEST(TextureRulesTest, PatternStarAndExactness)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Pattern=\"UI/*\"", "UI/", false},
        {"Pattern=\"a**\"", "a*", false},
        {"Pattern=\"*\"", "", false},
        {"Pattern=\"UI/gear\"", "UI/gear", true},
        {"", "", true},
    };
    for (const auto& [attributes, match, exact] : cases) {
        const TextureRule rule = ReadRule(attributes);
        EXPECT_EQ(rule.match, match) << attributes;
        EXPECT_EQ(rule.exact, exact) << attributes;
    }
}

TEST(TextureRulesTest, FlagAttributeSetsClearsOrLeaves)
{
    XmlText document(R"(<Rule On="T" Off="0"/>)");
    // Bit 0x1 is there to be cleared by "Off" and bit 0x2 to survive the absent attribute. The
    // value goes from 0x3 to 0x13, then to 0x12, and stays there.
    uint32_t flags = 0x3;
    ReadFlagAttribute(document.Root(), "On", 0x10, flags);
    EXPECT_EQ(flags, 0x13u);
    ReadFlagAttribute(document.Root(), "Off", 0x1, flags);
    EXPECT_EQ(flags, 0x12u);
    ReadFlagAttribute(document.Root(), "Absent", 0x2, flags);
    EXPECT_EQ(flags, 0x12u);
    EXPECT_EQ(ParseWrapMode("repeat"), 1);
    EXPECT_EQ(ParseWrapMode("clamp"), 0);
    // The text is not trimmed, so a trailing space is enough to lose the repeat mode.
    EXPECT_EQ(ParseWrapMode("repeat "), 0);
}

TEST(TextureRulesTest, ARuleReadOverADefaultSamplingKeepsWhatItDoesNotSet)
{
    TextureSampling sampling;
    sampling.mipmaps = 2;
    sampling.lodBias = -0.5f;
    XmlText document(R"(<Rule Pattern="*" Wrap="repeat"/>)");
    TextureRule rule(sampling);
    TextureRule::Read(document.Root(), rule);
    EXPECT_EQ(rule.sampling.mipmaps, 2);
    EXPECT_FLOAT_EQ(rule.sampling.lodBias, -0.5f);
    EXPECT_EQ(rule.sampling.wrapU, 1);
    // A rule built without an argument must still start from the plain defaults, untouched by the
    // sampling passed to the other rule.
    EXPECT_EQ(TextureRule().sampling.mipmaps, TextureSampling{}.mipmaps);
}

class TextureDefinitionsFileTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the handler is shut down while env_
    // still exists.
    void TearDown() override { FileHandler::Shutdown(); }
    // Returns the error text of the load, or "(no error)" when it succeeds. The handler stays
    // initialized afterwards, so a test that loads twice calls Shutdown in between.
    std::string Load(TextureRuleTable& table)
    {
        FileHandler::Initialize(env_.ContentDir());
        return ErrorOf([&] { LoadTextureDefinitions(table); });
    }
    TempEnvironment env_;
};

// Direct Rule children of the root are taken, whatever the root is called. The rule nested in the
// Override element and the element named Other stay out, which leaves a table of one.
TEST_F(TextureDefinitionsFileTest, ReadsRulesAndOverridesOfTheFile)
{
    test::WriteContentFile(env_.ContentDir(), "Definitions/textures.xml",
                           R"(<Anything><Override Platform="x"><Rule Pattern="inner*"/></Override>
                              <Rule Pattern="UI/*" Atlas="1"/><Other Pattern="Fonts/*"/></Anything>)");
    TextureRuleTable table;
    EXPECT_EQ(Load(table), "(no error)");
    ASSERT_EQ(table.GetRules().size(), 1u);
    EXPECT_EQ(PatternFound(table, "UI/x"), "UI/*");
    EXPECT_EQ(PatternFound(table, "innerx"), "(none)");
    EXPECT_EQ(PatternFound(table, "Fonts/x"), "(none)");
}

TEST_F(TextureDefinitionsFileTest, RulesOfTheFileStartFromTheTablesDefaultSampling)
{
    test::WriteContentFile(env_.ContentDir(), "Definitions/textures.xml",
                           R"(<R><Rule Pattern="*" Wrap="repeat"/><Rule Pattern="UI/*" Atlas="1"/></R>)");
    TextureSampling sampling;
    sampling.mipmaps = 2;
    sampling.lodBias = -0.5f;
    // The sampling given to the table is the starting point for rules loaded into it, and their
    // attributes are applied on top. The second table reads the same file without it and gets
    // mipmaps 0.
    TextureRuleTable chosen(sampling);
    EXPECT_EQ(Load(chosen), "(no error)");
    FileHandler::Shutdown();
    TextureRuleTable plain;
    EXPECT_EQ(Load(plain), "(no error)");
    for (const char* name : {"x", "UI/x"}) {
        const TextureRule* rule = FindTextureRule(chosen, name);
        ASSERT_NE(rule, nullptr) << name;
        EXPECT_EQ(rule->sampling.mipmaps, 2) << name;
        EXPECT_FLOAT_EQ(rule->sampling.lodBias, -0.5f) << name;
        EXPECT_EQ(FindTextureRule(plain, name)->sampling.mipmaps, 0) << name;
    }
    EXPECT_EQ(FindTextureRule(chosen, "x")->sampling.wrapU, 1);
}

TEST_F(TextureDefinitionsFileTest, MissingOrBrokenFileNamesTheReason)
{
    const std::string prefix = "Could not load TextureDefinitions from file Definition/textures.xml, reason: ";
    TextureRuleTable table;
    EXPECT_EQ(Load(table), prefix + "Could not read file Definitions/textures.xml");
    FileHandler::Shutdown();
    // The Rule element is never closed, so the closing tag of R does not match and parsing fails.
    test::WriteContentFile(env_.ContentDir(), "Definitions/textures.xml", "<R><Rule Pattern=\"x\"></R>");
    const std::string error = Load(table);
    // A result of 0 from rfind with position 0 means that the text starts with this prefix. What
    // follows is the parser's own wording and is left open.
    EXPECT_EQ(error.rfind(prefix + "Could not parse 'Definitions/textures.xml': ", 0), 0u) << error;
}

} // namespace
} // namespace qrn
