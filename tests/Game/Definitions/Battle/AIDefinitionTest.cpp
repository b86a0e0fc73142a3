/*
 * Loads AI definitions from XML and checks the resulting fields, weights and abilities. Most cases
 * go through a table that pairs an XML string with a check on the loaded definition, and the
 * string is built either alone, on top of a template, or as an override of an earlier entry.
 * Together they fix the merge rules: single values are replaced, weights merge attribute by
 * attribute, and abilities are appended unless inheritance is turned off. The last two tests cover
 * abilities that must stop the load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Game/Definitions/Battle/AIDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace ai_definition_test {

using D = AIDefinition;
using test::Element;
using test::FromTemplate;

// Every ability entry carries its base weight.
#define BASE_WEIGHT "<BaseWeight Constant=\"1\"/>"

// The element is named T, and that name comes back in the load error text checked further down.
std::string Only(const std::string& body)
{
    return Element<D>("T", body);
}

// Compares all three parts, so a case also proves that attributes missing from the XML kept their
// earlier or default value.
void ExpectWeight(const AIWeight& weight, const char* name, float constant, float linear)
{
    EXPECT_EQ(weight.Name, name);
    EXPECT_FLOAT_EQ(weight.Constant, constant);
    EXPECT_FLOAT_EQ(weight.Linear, linear);
}

TEST(AIDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<D>({
        {"only a name equals the shared default", Only(""),
         [](const D& d) {
             // The shared default is compared with a definition loaded from an empty body, so the
             // two must start from the same values.
             const D& fallback = D::Default();
             EXPECT_FLOAT_EQ(d.OrderVariance, 1.0f);
             EXPECT_EQ(d.AimMaxTries, 3);
             EXPECT_TRUE(d.AimIgnoreCoversNearTarget);
             EXPECT_TRUE(d.AimIgnoreCoversIfNoHit);
             EXPECT_TRUE(d.Abilities.empty());
             ExpectWeight(d.IdleOrderBaseWeight, "", 0.0f, 0.0f);
             ExpectWeight(d.MeleeRangeWeight, "", 0.0f, 0.0f);
             EXPECT_EQ(fallback.AimMaxTries, d.AimMaxTries);
             EXPECT_FLOAT_EQ(fallback.OrderVariance, d.OrderVariance);
             EXPECT_EQ(fallback.Abilities.size(), 0u);
         }},
        {"numbers and flags",
         Only("<MaxTargetRange>900</MaxTargetRange><AimMinBounce>1</AimMinBounce><AimMaxBounce>2</AimMaxBounce>"
              "<MaxLastPositions>4</MaxLastPositions><AimIgnoreCoversIfNoHit>0</AimIgnoreCoversIfNoHit>"
              "<OnlyApproachEnd>true</OnlyApproachEnd><OptimalEnemyDistance>6</OptimalEnemyDistance>"),
         [](const D& d) {
             EXPECT_FLOAT_EQ(d.MaxTargetRange, 900.0f);
             EXPECT_EQ(d.AimMinBounce, 1);
             EXPECT_EQ(d.AimMaxBounce, 2);
             EXPECT_EQ(d.MaxLastPositions, 4);
             // This flag starts out true, so reading 0 shows a real change; the flag below it is
             // switched on by the word true.
             EXPECT_FALSE(d.AimIgnoreCoversIfNoHit);
             EXPECT_TRUE(d.OnlyApproachEnd);
             EXPECT_EQ(d.OptimalEnemyDistance, 6);
         }},
        {"weights from attributes",
         Only("<AttackOrderBaseWeight Name=\"attack\" Constant=\"2\" Linear=\"-0.5\"/>"
              "<OptimalEnemyDistanceTooFarWeight Constant=\"1\"/><MeleeRangeWeight Linear=\"3\"/>"),
         [](const D& d) {
             ExpectWeight(d.AttackOrderBaseWeight, "attack", 2.0f, -0.5f);
             // A weight element may give just some attributes: here Constant becomes 1 while Name
             // stays empty and Linear stays 0.
             ExpectWeight(d.OptimalEnemyDistanceTooFarWeight, "", 1.0f, 0.0f);
             ExpectWeight(d.MeleeRangeWeight, "", 0.0f, 3.0f);
             ExpectWeight(d.FleeOrderBaseWeight, "", 0.0f, 0.0f);
         }},
        {"a weight with only Linear keeps the rest",
         FromTemplate<D>("<ExposedWeight Name=\"exposed\" Constant=\"4\" Linear=\"1\"/>",
                         "<ExposedWeight Linear=\"9\"/>"),
         [](const D& d) { ExpectWeight(d.ExposedWeight, "exposed", 4.0f, 9.0f); }},
        {"abilities add to the template's",
         FromTemplate<D>("<Abilities><Ability Action=\"grenade\">" BASE_WEIGHT
                         "</Ability><Ability Action=\"heal\">" BASE_WEIGHT "</Ability></Abilities>",
                         "<Abilities><Ability Action=\"charge\">" BASE_WEIGHT "</Ability></Abilities>"),
         [](const D& d) {
             // Template entries come first and the definition's own follow: grenade, heal, then
             // charge at index 2.
             ASSERT_EQ(d.Abilities.size(), 3u);
             EXPECT_EQ(d.Abilities[0].Action, "grenade");
             EXPECT_EQ(d.Abilities[2].Action, "charge");
         }},
        {"abilities with Inherit false",
         FromTemplate<D>("<Abilities><Ability Action=\"grenade\">" BASE_WEIGHT
                         "</Ability><Ability Action=\"heal\">" BASE_WEIGHT "</Ability></Abilities>",
                         "<Abilities Inherit=\"false\"><Ability Action=\"charge\">" BASE_WEIGHT
                         "</Ability></Abilities>"),
         [](const D& d) {
             // Inherit="false" drops the template's grenade and heal before the own list is read,
             // so charge is the sole entry.
             ASSERT_EQ(d.Abilities.size(), 1u);
             EXPECT_EQ(d.Abilities[0].Action, "charge");
         }},
        {"ability weights keyed by element name",
         Only("<Abilities><Ability Action=\"grenade\"><BaseWeight Constant=\"5\"/>"
              "<Range Name=\"near\" Constant=\"1\" Linear=\"2\"/><Range Linear=\"7\"/></Ability></Abilities>"),
         [](const D& d) {
             ASSERT_EQ(d.Abilities.size(), 1u);
             const auto& weights = d.Abilities[0].Weights;
             // Two Range elements share one key, so they merge instead of adding a third entry.
             // The first sets near, 1 and 2; the second changes Linear to 7 and leaves Name and
             // Constant alone.
             ASSERT_EQ(weights.size(), 2u);
             ExpectWeight(weights.at("BaseWeight"), "", 5.0f, 0.0f);
             ExpectWeight(weights.at("Range"), "near", 1.0f, 7.0f);
         }},
        {"an override keeps what it does not name",
         test::WithOverride<D>("<AimMaxTries>5</AimMaxTries><GoodCoverWeight Name=\"cover\" Constant=\"3\"/>",
                               "<GoodCoverWeight Constant=\"1\"/><Abilities><Ability Action=\"heal\">" BASE_WEIGHT
                               "</Ability></Abilities>"),
         [](const D& d) {
             // The override does not mention AimMaxTries, so 5 survives. Its GoodCoverWeight
             // changes Constant from 3 to 1 but keeps the name cover.
             EXPECT_EQ(d.AimMaxTries, 5);
             ExpectWeight(d.GoodCoverWeight, "cover", 1.0f, 0.0f);
             EXPECT_EQ(d.Abilities.size(), 1u);
         }},
    });
}

TEST(AIDefinition, AbilityWithoutActionFailsTheLoad)
{
    // Matches the end of the message, because the loader puts its own text before the reason.
    EXPECT_THAT(test::LoadError<D>(Only("<Abilities><Ability/></Abilities>")),
                ::testing::EndsWith("reason: Missing attribute: /AIDefinitions/AI/Abilities/Ability/@Action"));
}

TEST(AIDefinition, AbilityWithoutBaseWeightFailsTheLoadNamingAIAndAction)
{
    // The second body does have a weight, but under another element name, which shows that
    // BaseWeight itself is required.
    for (const char* body : {"<Abilities><Ability Action=\"grenade\"/></Abilities>",
                             "<Abilities><Ability Action=\"grenade\"><Range Constant=\"2\"/></Ability></Abilities>"}) {
        EXPECT_THAT(test::LoadError<D>(Only(body)), ::testing::HasSubstr("AI T: ability grenade has no BaseWeight"))
            << body;
    }
}

} // namespace ai_definition_test
} // namespace qrn
