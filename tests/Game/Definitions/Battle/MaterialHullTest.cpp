/*
 * Loads materials, gifts, groups, hull decals and hulls from XML snippets and checks their
 * members, their defaults and the way templates and overrides combine. Keyed effects are merged by
 * key, lists of entries and decals are appended, and the directions of a decal are never taken
 * over from a template or an earlier load. Hulls refer to decals by name, so the decal table must
 * be filled before a hull is loaded. Missing required nodes and attributes are checked through the
 * error text, which ends with the path of what is absent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Battle/GiftDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Definitions/Battle/HullDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace material_hull_test {

using test::Element;
using test::FromTemplate;

TEST(MaterialDefinition, FieldsLoadFromTheirElements)
{
    using M = MaterialDefinition;
    // Each row gives a label, an XML snippet and a check. FromTemplate takes the template's body
    // first and the element's second; WithOverride takes the base first and the override second.
    test::RunFieldCases<M>({
        {"only a name", Element<M>("T", ""),
         [](const M& d) {
             EXPECT_TRUE(d.StopsProjectiles);
             EXPECT_TRUE(d.HitEffects.empty());
             // Asking for a damage material without an entry yields an empty text and no failure,
             // even for an empty key, so callers need not test for presence first.
             EXPECT_STREQ(d.GetHitEffect("bullet").c_str(), "");
             EXPECT_STREQ(d.GetBounceEffect("").c_str(), "");
         }},
        {"effects by damage material, later entries replacing earlier ones",
         FromTemplate<M>("<HitEffect DamageMaterialType=\"bullet\" Effect=\"sparks\"/>"
                         "<HitEffect DamageMaterialType=\"melee\" Effect=\"clang\"/>",
                         "<StopsProjectiles>0</StopsProjectiles><WalkSound>step_metal</WalkSound>"
                         "<HitEffect DamageMaterialType=\"bullet\" Effect=\"dust\"/>"
                         "<BounceEffect DamageMaterialType=\"bullet\" Effect=\"ricochet\"/>"),
         [](const M& d) {
             EXPECT_FALSE(d.StopsProjectiles);
             EXPECT_STREQ(d.WalkSound.c_str(), "step_metal");
             // The element's entry for "bullet" replaces the template's "sparks", while "melee",
             // which the element does not mention, keeps "clang".
             EXPECT_STREQ(d.GetHitEffect("bullet").c_str(), "dust");
             EXPECT_STREQ(d.GetHitEffect("melee").c_str(), "clang");
             EXPECT_STREQ(d.GetBounceEffect("bullet").c_str(), "ricochet");
             // Bounce effects are kept apart from hit effects: "melee" has a hit effect here, but
             // the bounce lookup does not fall back to it.
             EXPECT_STREQ(d.GetBounceEffect("melee").c_str(), "");
         }},
        {"an override keeps the rest",
         test::WithOverride<M>(
             "<LandEffect>dust</LandEffect><HitEffect DamageMaterialType=\"bullet\" Effect=\"sparks\"/>",
             "<HitEffect DamageMaterialType=\"melee\" Effect=\"clang\"/>"),
         [](const M& d) {
             // LandEffect and the "bullet" entry both survive an override that only adds "melee".
             // Effects merge by key, so an override can add or change an entry without repeating
             // the others.
             EXPECT_STREQ(d.LandEffect.c_str(), "dust");
             EXPECT_STREQ(d.GetHitEffect("bullet").c_str(), "sparks");
             EXPECT_STREQ(d.GetHitEffect("melee").c_str(), "clang");
         }},
    });
    // An effect entry needs both its key and its value. This one lacks the key and the next lacks
    // the value, and either gap fails the whole load instead of dropping the entry.
    EXPECT_THAT(
        test::LoadError<M>(Element<M>("T", "<HitEffect Effect=\"x\"/>")),
        ::testing::EndsWith("reason: Missing attribute: /MaterialDefinitions/Material/HitEffect/@DamageMaterialType"));
    EXPECT_THAT(test::LoadError<M>(Element<M>("T", "<BounceEffect DamageMaterialType=\"x\"/>")),
                ::testing::EndsWith("reason: Missing attribute: /MaterialDefinitions/Material/BounceEffect/@Effect"));
}

TEST(GiftAndGroupDefinition, FieldsLoadFromTheirElements)
{
    using G = GiftDefinition;
    test::RunFieldCases<G>({
        {"outset and setting",
         Element<G>("T", "<AdditiveOutset>bonus_crew</AdditiveOutset><RequiredSetting>Dlc.Owned</RequiredSetting>"),
         [](const G& d) {
             EXPECT_STREQ(d.AdditiveOutset.c_str(), "bonus_crew");
             EXPECT_STREQ(d.RequiredSetting.c_str(), "Dlc.Owned");
         }},
        {"override keeps the outset",
         test::WithOverride<G>("<AdditiveOutset>a</AdditiveOutset>", "<RequiredSetting>S.N</RequiredSetting>"),
         [](const G& d) {
             // The override names only the setting, so the outset from the first load must remain.
             EXPECT_STREQ(d.AdditiveOutset.c_str(), "a");
             EXPECT_STREQ(d.RequiredSetting.c_str(), "S.N");
         }},
        {"template gives the outset", FromTemplate<G>("<AdditiveOutset>a</AdditiveOutset>", ""),
         [](const G& d) { EXPECT_STREQ(d.AdditiveOutset.c_str(), "a"); }},
    });

    using R = GroupDefinition;
    test::RunFieldCases<R>({
        {"entries append to the template's",
         FromTemplate<R>("<Entries><Entry>grunt</Entry></Entries>", "<Entries><Entry>brute</Entry></Entries>"),
         [](const R& d) {
             // Inherited entries come first and the element's own follow, which is why "brute" is
             // expected at index 1. The size is asserted first because the index would be invalid
             // on a shorter list.
             ASSERT_EQ(d.Entries.size(), 2u);
             EXPECT_STREQ(d.Entries[1].c_str(), "brute");
         }},
        {"entries with Inherit false",
         FromTemplate<R>("<Entries><Entry>grunt</Entry></Entries>",
                         "<Entries Inherit=\"f\"><Entry>brute</Entry></Entries>"),
         [](const R& d) {
             // The short form "f" counts as false for Inherit, so "grunt" is dropped and "brute"
             // moves to index 0.
             ASSERT_EQ(d.Entries.size(), 1u);
             EXPECT_STREQ(d.Entries[0].c_str(), "brute");
         }},
        {"an override appends entries",
         test::WithOverride<R>("<Entries><Entry>grunt</Entry></Entries>", "<Entries><Entry>brute</Entry></Entries>"),
         [](const R& d) { EXPECT_EQ(d.Entries.size(), 2u); }},
    });
}

TEST(HullDecalDefinition, DirectionWords)
{
    // Semicolon, comma and colon all separate words, and a doubled or trailing separator is
    // harmless: "w::e" gives 1 + 4 = 5 and "n;" gives 2. Words must match exactly, so "N" and " n"
    // add nothing. This differs from the flag words of the field tables, which are trimmed.
    const struct
    {
        const char* Text;
        int32_t Flags;
    } cases[] = {{"n;s,ne", 2 + 8 + 0x20},         {"N", 0},  {"w::e", 1 + 4}, {"", 0},
                 {"nw:sw;se", 0x10 + 0x80 + 0x40}, {" n", 0}, {"n;", 2}};
    for (const auto& c : cases) {
        // The parser is given the length along with the text.
        EXPECT_EQ(ToNumber(ParseHullDirections(c.Text, std::strlen(c.Text))), c.Flags) << c.Text;
        // The same text goes through a full load as well, so the parser and the loader cannot
        // drift apart. The row with empty text also shows that an empty element meets the
        // requirement; only an absent one fails.
        const HullDecalDefinition& loaded = test::LoadTarget<HullDecalDefinition>(
            Element<HullDecalDefinition>("T", std::string("<AllowedDirections>") + c.Text + "</AllowedDirections>"));
        EXPECT_EQ(ToNumber(loaded.AllowedDirections), c.Flags) << c.Text;
    }
}

TEST(HullDecalDefinition, FieldsLoadFromTheirElements)
{
    using H = HullDecalDefinition;
    // AllowedDirections is required, so each snippet that is meant to load has to carry it,
    // overrides included.
    const std::string allowed = "<AllowedDirections>n</AllowedDirections>";
    test::RunFieldCases<H>({
        {"defaults", Element<H>("T", allowed),
         [](const H& d) {
             // An absent colour means opaque white, with all four bytes at 255.
             EXPECT_EQ(d.Color.value, 0xFFFFFFFFu);
             EXPECT_EQ(d.Origin, (fpVector2{0.5f, 0.5f}));
             EXPECT_FLOAT_EQ(d.ScaleMin, 1.0f);
             EXPECT_FLOAT_EQ(d.HorizontalRangeMax, 1.0f);
             EXPECT_EQ(d.CollisionBoundsMax, (fpVector2{1.0f, 1.0f}));
         }},
        {"ranges, colour and bounds",
         Element<H>("T", allowed + "<Color>255, 0, 0, 128</Color><Rotation Min=\"-10\" Max=\"10\"/><Scale Max=\"2\"/>"
                                   "<HorizontalRange Min=\"0.2\"/><CollisionBounds Min=\"0.1 0.2\" Max=\"0.8, 0.9\"/>"
                                   "<Origin>0 1</Origin><Priority>3</Priority><FlipY>1</FlipY><Texture>vent</Texture>"),
         [](const H& d) {
             EXPECT_EQ(d.Color.value, 0x800000FFu); // red, half transparent
             EXPECT_FLOAT_EQ(d.RotationMin, -10.0f);
             EXPECT_FLOAT_EQ(d.RotationMax, 10.0f);
             // The two ends of a range are independent. Scale names only Max, so ScaleMax becomes
             // 2 while ScaleMin keeps its default of 1.
             EXPECT_FLOAT_EQ(d.ScaleMax, 2.0f);
             EXPECT_FLOAT_EQ(d.ScaleMin, 1.0f);
             EXPECT_FLOAT_EQ(d.HorizontalRangeMin, 0.2f);
             // A pair may be written with a space, as for Min, or with a comma and a space, as for
             // Max.
             EXPECT_EQ(d.CollisionBoundsMin, (fpVector2{0.1f, 0.2f}));
             EXPECT_EQ(d.CollisionBoundsMax, (fpVector2{0.8f, 0.9f}));
             EXPECT_EQ(d.Origin, (fpVector2{0.0f, 1.0f}));
             EXPECT_EQ(d.Priority, 3);
             EXPECT_TRUE(d.FlipY);
             EXPECT_STREQ(d.Texture.c_str(), "vent");
         }},
        {"hug direction is never inherited",
         FromTemplate<H>(allowed + "<HugDirection>s</HugDirection><Color>1 2 3 4</Color>", allowed),
         [](const H& d) {
             // The template's "s" must not come through, although its colour does. Someone adding
             // members has to decide on which side of this line each one falls.
             EXPECT_EQ(ToNumber(d.HugDirection), 0);
             // The numbers fill the value from the lowest byte upwards, so 1 2 3 4 becomes
             // 0x04030201.
             EXPECT_EQ(d.Color.value, 0x04030201u);
         }},
        {"an override must name the directions again and keeps the rest",
         test::WithOverride<H>(allowed + "<Depth>2</Depth><HugDirection>e</HugDirection>",
                               "<AllowedDirections>w</AllowedDirections>"),
         [](const H& d) {
             // The override's "w" replaces the earlier "n" and is not joined with it; a union
             // would fail this comparison.
             EXPECT_EQ(d.AllowedDirections, HullDirection::W);
             EXPECT_FLOAT_EQ(d.Depth, 2.0f);
             // HugDirection is reset on each load, so an override that leaves it out loses the
             // earlier "e", while Depth stays at 2.
             EXPECT_EQ(ToNumber(d.HugDirection), 0);
         }},
    });
    EXPECT_THAT(test::LoadError<H>(Element<H>("T", "<Texture>vent</Texture>")),
                ::testing::EndsWith("reason: Missing node: /HullDecalDefinitions/HullDecal/AllowedDirections"));
}

TEST(HullDefinition, DecalsResolveByNameAndUnknownOnesAreSkipped)
{
    // Decals left by other tests are removed first, so that "missing" is certain to be unknown.
    test::ClearTable<HullDecalDefinition>();
    // The decals must be in the table before a hull loads, because the hull's names are turned
    // into pointers to these entries.
    test::LoadElements<HullDecalDefinition>(
        Element<HullDecalDefinition>("vent", "<AllowedDirections>n</AllowedDirections>") +
        Element<HullDecalDefinition>("pipe", "<AllowedDirections>s</AllowedDirections>") +
        Element<HullDecalDefinition>("antenna", "<AllowedDirections>n</AllowedDirections>"));
    // The checks below capture this reference, and the expected pointers are looked up in the same
    // table that the hulls point into. The table must not be cleared while those hulls are still
    // in use.
    const auto& decals = TableOf<HullDecalDefinition>();

    using H = HullDefinition;
    test::RunFieldCases<H>({
        {"known names only",
         Element<H>("T", "<LineSplitLength>500</LineSplitLength><BorderTexture>edge</BorderTexture>"
                         "<Decals><Decal>vent</Decal><Decal>missing</Decal><Decal>pipe</Decal></Decals>"),
         [&](const H& d) {
             EXPECT_FLOAT_EQ(d.LineSplitLength, 500.0f);
             EXPECT_STREQ(d.BorderTexture.c_str(), "edge");
             // The unknown name leaves no null pointer and no gap: three names give two pointers,
             // in the order written. Comparing pointers also proves that the hull refers to the
             // table's own entries and not to copies.
             EXPECT_EQ(d.Decals, (std::vector<const HullDecalDefinition*>{decals.Find("vent"), decals.Find("pipe")}));
         }},
        {"decals append to the template's",
         FromTemplate<H>("<Decals><Decal>vent</Decal><Decal>pipe</Decal></Decals>",
                         "<Decals><Decal>antenna</Decal></Decals>"),
         [&](const H& d) {
             // The template's pointers come first, in their own order, and the element's decal
             // follows.
             EXPECT_EQ(d.Decals, (std::vector<const HullDecalDefinition*>{decals.Find("vent"), decals.Find("pipe"),
                                                                          decals.Find("antenna")}));
             // Neither the template nor the element names a length, so this is the built-in
             // default.
             EXPECT_FLOAT_EQ(d.LineSplitLength, 1000.0f);
         }},
        {"an override appends decals",
         test::WithOverride<H>("<Decals><Decal>vent</Decal></Decals><BorderTexture>edge</BorderTexture>",
                               "<Decals><Decal>pipe</Decal></Decals>"),
         [&](const H& d) {
             // Decals are appended on an override too, while BorderTexture, which the override
             // leaves out, keeps its value.
             EXPECT_EQ(d.Decals, (std::vector<const HullDecalDefinition*>{decals.Find("vent"), decals.Find("pipe")}));
             EXPECT_STREQ(d.BorderTexture.c_str(), "edge");
         }},
    });
}

} // namespace material_hull_test
} // namespace qrn
