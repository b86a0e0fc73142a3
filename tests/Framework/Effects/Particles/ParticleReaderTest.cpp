/*
 * Checks how particle XML is read into effect definitions, and how the root definitions of a
 * document are gathered into a table. Most tests build a small XML text with the helpers, read it
 * and compare single fields; the failing cases compare the exact error message instead. The reader
 * is lenient about values, where bad text falls back to 0 or a default, but strict about required
 * nodes, nesting depth and duplicate root names. The table tests load a whole document, since
 * duplicates and lookups concern only its root effects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Effects/ParticleCurve.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "tests/Framework/Effects/Particles/ParticleXml.h"
#include "tests/Support/ContentWarnings.h"
#include "tests/Support/XmlText.h"

namespace qrn {
namespace {

using test::Effect;
using test::ErrorOf;
using test::File;
using test::Param;
using test::ReadDefinition;

// An expected colour key in plain channel numbers, given as they stand after any premultiplying.
// ExpectKeys packs them for the comparison.
struct Key
{
    float time;
    int r, g, b, a;
};

void ExpectKeys(const std::vector<ParticleColorKey>& keys, std::initializer_list<Key> expected, const char* label)
{
    // A wrong count leaves this helper before the loop can index past the end of keys. The calling
    // test still goes on, so the label has to tell which call failed.
    ASSERT_EQ(keys.size(), expected.size()) << label;
    std::size_t i = 0;
    for (const Key& k : expected) {
        EXPECT_EQ(keys[i].time, k.time) << label << " key " << i;
        EXPECT_EQ(keys[i].color, PackedColor(k.r, k.g, k.b, k.a)) << label << " key " << i;
        ++i;
    }
}

TEST(ParticleReader, BareDeclarationGivesEveryDefault)
{
    // Declaration is the one node an effect cannot do without. Name and Parameters are both absent
    // here, so every value below is a default.
    const ParticleEffectDefinition d =
        ReadDefinition("<ParticleEffect><Declaration>Emitter</Declaration></ParticleEffect>");
    EXPECT_TRUE(d.name.empty());
    EXPECT_FALSE(d.isGroup);
    EXPECT_TRUE(d.texture.empty());
    EXPECT_EQ(d.blendMode, ParticleBlendMode::Alpha);
    EXPECT_EQ(d.qualityLevel, 0);
    EXPECT_EQ(d.textureAnchorX, 0.5f);
    EXPECT_EQ(d.textureCellsX, 1);
    EXPECT_EQ(d.textureFrameTime, 0.5f);
    EXPECT_EQ(d.emitterLife, 1.0f);
    EXPECT_EQ(d.emitterSpawnRate.value, 10.0f);
    EXPECT_EQ(d.emitterRange.value, 360.0f);
    EXPECT_EQ(d.emitterInitialSpeed.value, 50.0f);
    EXPECT_EQ(d.particleLife.value, 1.0f);
    EXPECT_EQ(d.particleTurbulenceScale.value, 1.0f);
    EXPECT_EQ(d.emitterCount, 0);
    EXPECT_FALSE(d.emitterSpawnRate.graphEmitter);
    // The default gradient, premultiplied for Alpha.
    ExpectKeys(d.particleColor, {{0.0f, 255, 255, 255, 255}, {1.0f, 0, 0, 0, 0}}, "bare");
}

TEST(ParticleReader, BlendModesAndTheirColourKeys)
{
    struct Case
    {
        const char* value;
        ParticleBlendMode mode;
        std::initializer_list<Key> keys;
    };
    // All four rows read the same default gradient, opaque white to transparent white. Opaque
    // keeps the keys as written, Alpha multiplies the colour by alpha so the last key becomes all
    // 0, and Additive does the same and then sets alpha to 0 in the first key too. The value "2"
    // also reads as Opaque.
    const Case cases[] = {
        {"3", ParticleBlendMode::Additive, {{0.0f, 255, 255, 255, 0}, {1.0f, 0, 0, 0, 0}}},
        {"0", ParticleBlendMode::Opaque, {{0.0f, 255, 255, 255, 255}, {1.0f, 255, 255, 255, 0}}},
        {"2", ParticleBlendMode::Opaque, {{0.0f, 255, 255, 255, 255}, {1.0f, 255, 255, 255, 0}}},
        {"1", ParticleBlendMode::Alpha, {{0.0f, 255, 255, 255, 255}, {1.0f, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        const ParticleEffectDefinition d = ReadDefinition(Effect("e", Param("BlendMode", c.value)));
        EXPECT_EQ(d.blendMode, c.mode) << c.value;
        ExpectKeys(d.particleColor, c.keys, c.value);
    }
    // A half-transparent red is premultiplied by integer division.
    const ParticleEffectDefinition alpha = ReadDefinition(Effect("e", Param("ParticleColor", "0:200,100,50,128")));
    // The division drops the remainder: 200 * 128 / 255 is 25600 / 255, which gives 100, and the
    // other channels give 50 and 25. Alpha itself stays 128.
    ExpectKeys(alpha.particleColor, {{0.0f, 200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255, 128}}, "premultiplied");
}

TEST(ParticleReader, TextureLosesOnlyItsExtension)
{
    // A dot counts only after the last slash or backslash, so the one in "fx.old" is left alone.
    // Of several dots in the file name only the last one cuts, so "spark.tar.png" keeps ".tar".
    const std::pair<const char*, const char*> cases[] = {
        {"Particles/smoke.png", "Particles/smoke"},
        {"Particles/smoke", "Particles/smoke"},
        {"fx.old/smoke", "fx.old/smoke"},
        {"fx.old\\smoke", "fx.old\\smoke"},
        {"spark.tar.png", "spark.tar"},
    };
    for (const auto& [value, texture] : cases)
        EXPECT_EQ(ReadDefinition(Effect("e", Param("Texture", value))).texture, texture) << value;
}

TEST(ParticleReader, CurveTexts)
{
    struct Case
    {
        const char* text;
        std::size_t keys;
    };
    // Keys are split at semicolons, and empty pieces between or after them are skipped. A key has
    // two numbers, or six when it carries handles; "0:1:2" has three and yields no key.
    const Case cases[] = {
        {"0:0;0.5:1;1:0", 3}, {"0:1:0.25:1:0.5:0", 1}, {"0:1:2", 0},       {"", 0},
        {"0:0;1:1;", 2},      {"0:0;;1:1", 2},         {" 0 : 2 ;1:3", 2},
    };
    for (const Case& c : cases) {
        ParticleReadContext context;
        const std::shared_ptr<const Curve> curve = ParseParticleCurve(c.text, context);
        // A text without a usable key gives a null pointer, not a curve without points, so the
        // test must stop before it looks at the points.
        if (c.keys == 0) {
            EXPECT_EQ(curve, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(curve, nullptr) << c.text;
        EXPECT_EQ(curve->GetPoints().size(), c.keys) << c.text;
    }
    ParticleReadContext context;
    const auto handles = ParseParticleCurve("0:1:0.25:1:0.5:0", context);
    // The six numbers are the point, its incoming handle and its outgoing handle, each as x then
    // y: (0, 1), (0.25, 1) and (0.5, 0).
    const CurvePoint& p = handles->GetPoints()[0];
    EXPECT_EQ(p.kind, CurvePointKind::Handles);
    EXPECT_EQ(p.y, 1.0f);
    EXPECT_EQ(p.inX, 0.25f);
    EXPECT_EQ(p.outX, 0.5f);
    EXPECT_EQ(p.outY, 0.0f);
    const auto spaced = ParseParticleCurve(" 0 : 2 ;1:3", context);
    EXPECT_EQ(spaced->GetPoints()[0].y, 2.0f);
    EXPECT_EQ(spaced->GetPoints()[1].x, 1.0f);
}

TEST(ParticleReader, SubParametersInAnyOrder)
{
    const std::string random = Param("Random", "5");
    const std::string graph = Param("GraphParticle", "0:1;1:0");
    const std::string other = Param("Other", "9");
    // The unknown "Other" must neither end the search nor shift what follows it, so it stands
    // first in one of the orders.
    for (const std::string& subs : {random + graph, graph + random, other + graph + random}) {
        const ParticleEffectDefinition d = ReadDefinition(Effect("e", Param("ParticleScale", "2", subs)));
        EXPECT_EQ(d.particleScale.value, 2.0f) << subs;
        EXPECT_EQ(d.particleScale.random, 5.0f) << subs;
        ASSERT_NE(d.particleScale.graphParticle, nullptr) << subs;
        EXPECT_EQ(d.particleScale.graphParticle->GetPoints().size(), 2u);
        EXPECT_EQ(d.particleScale.graphEmitter, nullptr);
    }
    // EmitterCount is a whole number with a separate field for its spread, unlike the settings
    // that can take curves, so the search through its sub-parameters is tested again.
    for (const std::string& subs : {random + other, other + random, other + Param("Random", "5") + other}) {
        const ParticleEffectDefinition d = ReadDefinition(Effect("e", Param("EmitterCount", "20", subs)));
        EXPECT_EQ(d.emitterCount, 20) << subs;
        EXPECT_EQ(d.emitterCountRandom, 5) << subs;
    }
}

TEST(ParticleReader, ScalarKinds)
{
    // A repeated parameter overwrites the earlier one: the life is read as 1, then as 3. The loop
    // count between them keeps its negative sign.
    const ParticleEffectDefinition twice =
        ReadDefinition(Effect("e", Param("EmitterLife", "1") + Param("EmitterLoop", "-2") + Param("EmitterLife", "3")));
    EXPECT_EQ(twice.emitterLife, 3.0f);
    EXPECT_EQ(twice.emitterLoop, -2);
    // Leading space and the case of the first letter do not matter, and a lone "t" is enough for
    // true. Empty text is false.
    const std::pair<const char*, bool> flags[] = {{"true", true}, {"True", true}, {"1", true},      {" t", true},
                                                  {"no", false},  {"0", false},   {"false", false}, {"", false}};
    for (const auto& [text, value] : flags)
        EXPECT_EQ(ReadDefinition(Effect("e", Param("ParticleInfinite", text))).particleInfinite, value) << text;
    // Not numbers read as 0; unknown names are ignored.
    const ParticleEffectDefinition odd =
        ReadDefinition(Effect("e", Param("QualityLevel", "high") + Param("Unknown", "7") + Param("SortMode", " +2")));
    EXPECT_EQ(odd.qualityLevel, 0);
    EXPECT_EQ(odd.sortMode, 2);
    // Group declaration and nested children in document order.
    const ParticleEffectDefinition group = ReadDefinition(
        Effect("g", "", Effect("a", Param("QualityLevel", "3")) + "<Other/>" + Effect("b", ""), "Group"));
    EXPECT_TRUE(group.isGroup);
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0].name, "a");
    EXPECT_EQ(group.children[0].qualityLevel, 3);
    EXPECT_EQ(group.children[1].name, "b");
}

TEST(ParticleReader, ColourTexts)
{
    const ParticleEffectDefinition d = ReadDefinition(Effect(
        "e", Param("BlendMode", "0") + Param("ParticleColor", "0 \t:255,0,0,255; 0.5:0, 255 ,0,128;1:-1,256,2,3;")));
    // Opaque leaves the colours unmultiplied, so the channels show exactly what was parsed. Spaces
    // and tabs around the numbers are skipped. Channels out of range wrap to eight bits instead of
    // being clamped: -1 becomes 255 and 256 becomes 0. The closing semicolon adds no key.
    ExpectKeys(d.particleColor, {{0.0f, 255, 0, 0, 255}, {0.5f, 0, 255, 0, 128}, {1.0f, 255, 0, 2, 3}}, "opaque");
    const ParticleEffectDefinition empty =
        ReadDefinition(Effect("e", Param("BlendMode", "0") + Param("ParticleColor", "")));
    // Empty text falls back to the default gradient, so the effect is not left without colour
    // keys.
    ExpectKeys(empty.particleColor, {{0.0f, 255, 255, 255, 255}, {1.0f, 255, 255, 255, 0}}, "empty");
}

TEST(ParticleReader, MissingRequiredNodes)
{
    const std::string missingValue = "<Parameter><Name>EmitterRange</Name></Parameter>";
    struct Case
    {
        std::string xml;
        std::string message;
    };
    // The path in each message is built from the real ancestors, hence "/Root" here, and it grows
    // with the nesting, as the graph inside ParticleLife shows. Range, count and colour are three
    // kinds of parameter, and each one insists on its Value.
    const Case cases[] = {
        {"<Root><ParticleEffect><Name>x</Name></ParticleEffect></Root>",
         "Missing node: /Root/ParticleEffect/Declaration"},
        {"<Root>" + Effect("x", missingValue) + "</Root>",
         "Missing node: /Root/ParticleEffect/Parameters/Parameter/Value"},
        {"<Root>" + Effect("x", "<Parameter><Name>EmitterCount</Name></Parameter>") + "</Root>",
         "Missing node: /Root/ParticleEffect/Parameters/Parameter/Value"},
        {"<Root>" + Effect("x", "<Parameter><Name>ParticleColor</Name></Parameter>") + "</Root>",
         "Missing node: /Root/ParticleEffect/Parameters/Parameter/Value"},
        {"<Root>" + Effect("x", Param("ParticleLife", "1", "<Parameter><Name>GraphEmitter</Name></Parameter>")) +
             "</Root>",
         "Missing node: /Root/ParticleEffect/Parameters/Parameter/Parameters/Parameter/Value"},
    };
    for (const Case& c : cases) {
        test::XmlText text(c.xml);
        ParticleReadContext context;
        ParticleEffectDefinition d;
        // Read is called directly on the effect node, so the error arrives without a table around
        // it. The XML text has to stay alive during the call.
        EXPECT_EQ(ErrorOf([&] { d.Read(text.Root().first_child(), context); }), c.message) << c.xml;
    }
    // Absent curve parameters keep their defaults silently; a Random without a value is 0.
    const ParticleEffectDefinition d =
        ReadDefinition(Effect("e", Param("ParticleLife", "2", "<Parameter><Name>Random</Name></Parameter>")));
    EXPECT_EQ(d.particleLife.value, 2.0f);
    EXPECT_EQ(d.particleLife.random, 0.0f);
}

// Builds a chain of groups, each the only child of the one before. All the opening tags come
// first, then as many closing ones; 0 levels give an empty text.
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<ParticleEffect><Declaration>Group</Declaration><Children>";
    for (int i = 0; i < levels; ++i)
        text += "</Children></ParticleEffect>";
    return text;
}

TEST(ParticleReader, NestingIsLimited)
{
    EXPECT_EQ(ErrorOf([] { ReadDefinition(Nested(40), "Effects/deep.pe"); }),
              "Particle effect nesting too deep in Effects/deep.pe");
    // The limit itself is still allowed; only a deeper chain fails.
    ParticleEffectDefinition deepest = ReadDefinition(Nested(kMaxParticleNesting));
    // Starts at 1 for the root, because the loop adds one for each step down to a child. The limit
    // therefore counts effects, the root included.
    int levels = 1;
    for (const ParticleEffectDefinition* d = &deepest; !d->children.empty(); d = &d->children[0])
        ++levels;
    EXPECT_EQ(levels, kMaxParticleNesting);
    // The error is a release error: the table load reports it like other broken data.
    try {
        // One level past the limit is the smallest failing depth. Only AssertReleaseError is
        // caught below, so another exception type would escape and fail the test.
        ReadDefinition(Nested(kMaxParticleNesting + 1));
        ADD_FAILURE() << "no error";
    } catch (const AssertReleaseError&) {}
}

// A number no emitter can honour (a spawn rate of 1e12, NaN as "0e999" or infinity) is cut or
// replaced by the setting's default, with one warning naming the file and the effect; an update of
// the effect then stays within its bounds.
TEST(ParticleReader, HostileNumbersAreBoundedAndNamed)
{
    // The first key is fine and the second is not finite; one such key is enough to lose the whole
    // graph.
    const std::string nanGraph = Param("GraphEmitter", "0:1;1:0e999");
    // The warnings are listed in the order the settings are checked, not in file order:
    // EmitterLife is reported before EmitterSpawnRate although the XML names it second.
    const struct
    {
        std::string Params;
        std::vector<std::string> Warnings;
        // The limit of 10000 holds for rate and spread together. A rate of 9000 with a spread of
        // 5000 keeps its 9000 and has the spread cut to 1000, while 1e12 becomes 10000. Value and
        // spread are replaced separately, so a speed of 5 survives when its spread is infinite.
        float Rate, RateRandom, Life, Speed;
        bool EmitterGraph;
    } cases[] = {
        {Param("EmitterSpawnRate", "400", Param("Random", "20")), {}, 400.0f, 20.0f, 1.0f, 50.0f, false},
        {Param("EmitterSpawnRate", "1e12"),
         {"Effects/bad.pe: particle effect 'fx': \"EmitterSpawnRate\" above 10000 per second is cut to it"},
         10000.0f,
         0.0f,
         1.0f,
         50.0f,
         false},
        {Param("EmitterSpawnRate", "9000", Param("Random", "5000")),
         {"Effects/bad.pe: particle effect 'fx': \"EmitterSpawnRate\" above 10000 per second is cut to it"},
         9000.0f,
         1000.0f,
         1.0f,
         50.0f,
         false},
        {Param("EmitterSpawnRate", "0e999") + Param("EmitterLife", "1e999"),
         {"Effects/bad.pe: particle effect 'fx': \"EmitterLife\" is not a finite number; its default is used",
          "Effects/bad.pe: particle effect 'fx': \"EmitterSpawnRate\" is not a finite number; its default is used"},
         10.0f,
         0.0f,
         1.0f,
         50.0f,
         false},
        {Param("EmitterInitialSpeed", "5", Param("Random", "-1e400") + nanGraph),
         {"Effects/bad.pe: particle effect 'fx': \"EmitterInitialSpeed\" is not a finite number; its default is "
          "used",
          "Effects/bad.pe: particle effect 'fx': \"EmitterInitialSpeed\" has a graph key that is not a finite "
          "number; the graph is dropped"},
         10.0f,
         0.0f,
         1.0f,
         5.0f,
         false},
        {Param("EmitterInitialSpeed", "5", Param("GraphEmitter", "0:1;1:2")), {}, 10.0f, 0.0f, 1.0f, 5.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Params);
        // Made anew for each case and before the read, so it holds just this case's warnings.
        test::WarningCapture warnings;
        const ParticleEffectDefinition d = ReadDefinition(Effect("fx", c.Params), "Effects/bad.pe");
        // The whole list is compared, so the two rows with valid numbers also prove that nothing
        // is reported for them.
        EXPECT_EQ(warnings.Said(), c.Warnings);
        EXPECT_EQ(d.emitterSpawnRate.value, c.Rate);
        EXPECT_EQ(d.emitterSpawnRate.random, c.RateRandom);
        EXPECT_EQ(d.emitterLife, c.Life);
        EXPECT_EQ(d.emitterInitialSpeed.value, c.Speed);
        // Holds for every row: the only speed given a spread has an infinite one, which falls back
        // to 0.
        EXPECT_EQ(d.emitterInitialSpeed.random, 0.0f);
        EXPECT_EQ(d.emitterInitialSpeed.graphEmitter != nullptr, c.EmitterGraph);
    }
}

TEST(ParticleDefinitionTable, RootsByNameOnly)
{
    test::XmlText text(File(Effect("Spark", "") + Effect("spark", "") + "<Other/>" +
                            Effect("Group", "", Effect("Child", "")) + Effect("", "")));
    ParticleDefinitionTable table;
    table.LoadFromRoot(text.Root(), "Effects/t.pe");
    // "Spark", "spark", "Group" and the unnamed effect make 4. The foreign element and the nested
    // child are not counted.
    EXPECT_EQ(table.GetCount(), 4u);
    EXPECT_TRUE(table.Contains("Spark"));
    EXPECT_TRUE(table.Contains("spark"));
    EXPECT_TRUE(table.Contains(""));
    // Compares addresses, since the two definitions differ in nothing but the case of their names.
    EXPECT_NE(&table.Find("Spark"), &table.Find("spark"));
    EXPECT_EQ(table.Find("Group").children.at(0).name, "Child");
    // A nested effect can be reached only through its parent's children, so its name may repeat
    // elsewhere without clashing with a root.
    EXPECT_FALSE(table.Contains("Child"));
    EXPECT_EQ(ErrorOf([&] { table.Find("Child"); }), "Missing particle definition: Child");
}

TEST(ParticleDefinitionTable, DuplicatesFail)
{
    // An effect with an empty name is stored under "" like any other, so two of them collide and
    // the message ends right after the colon and space.
    const std::pair<std::string, std::string> cases[] = {
        {File(Effect("a", "") + Effect("b", "") + Effect("a", "")), "Duplicate particle definition: a"},
        {File(Effect("", "") + Effect("", "")), "Duplicate particle definition: "},
    };
    for (const auto& [xml, message] : cases) {
        test::XmlText text(xml);
        ParticleDefinitionTable table;
        EXPECT_EQ(ErrorOf([&] { table.LoadFromRoot(text.Root(), "x.pe"); }), message);
    }
    // A document without effects is valid and gives an empty table, not an error. The name of the
    // root element is not checked either.
    test::XmlText empty("<Nothing><Other/></Nothing>");
    ParticleDefinitionTable table;
    table.LoadFromRoot(empty.Root(), "x.pe");
    EXPECT_EQ(table.GetCount(), 0u);
}

} // namespace
} // namespace qrn
