/*
 * Checks how treasure, hat, utility, weapon and loot definitions are read from XML, what they hold
 * when an element is absent, and which inputs fail the load. Most tests are tables of cases that
 * pair an XML text with a check on the loaded definition. Cases built with FromTemplate or
 * WithOverride show how a second element combines with the first, and the rule differs by field:
 * plain values are kept when absent, some lists append, and an item's loot tables are replaced.
 * Further tests pin down the keywords, the bool texts, the count limits and the error messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace item_definition_test {

using test::Element;
using test::FromTemplate;
using test::WithOverride;
using T = TreasureDefinition;
using H = HatDefinition;
using U = UtilityDefinition;
using W = WeaponDefinition;
using L = LootDefinition;

// Copies the interned names into std::string, so that a whole list can be compared with literals
// in one expectation, including its order.
std::vector<std::string> Texts(const std::vector<mapped_const_string_ref>& names)
{
    std::vector<std::string> texts;
    for (const auto& name : names)
        texts.emplace_back(name.c_str());
    return texts;
}

// Flattens the table references into name and tier pairs, which compare directly against a Refs
// literal and keep the order of the XML.
std::vector<std::pair<std::string, int>> Tables(const LootInfo& info)
{
    std::vector<std::pair<std::string, int>> tables;
    for (const LootTableRef& ref : info.Tables)
        tables.emplace_back(ref.Name, ref.Tier);
    return tables;
}

using Refs = std::vector<std::pair<std::string, int>>;

// Uses treasure as the carrier for fields that the other item types share; the hat, utility and
// weapon tests below rely on the same Rarity and Loot rules.
TEST(ItemDefinition, CommonFieldsLoadFromTheirElements)
{
    test::RunFieldCases<T>({
        {"only a name", Element<T>("T", ""),
         [](const T& d) {
             EXPECT_TRUE(d.Bundle.empty() && d.LocalizedNameId.empty() && d.Portrait.empty() && d.Character.empty());
             EXPECT_FLOAT_EQ(d.Scale, 60.0f);
             EXPECT_FLOAT_EQ(d.ShopScale, 60.0f);
             // Without a Rarity element the tier is -1, which keeps it apart from an explicit tier
             // 0, while the type falls back to Common.
             EXPECT_EQ(d.RarityTier, -1);
             EXPECT_EQ(d.Rarity, RarityType::Common);
             EXPECT_TRUE(d.Loot.Tables.empty());
             EXPECT_EQ(d.Loot.Cost, 0);
             EXPECT_FALSE(d.Loot.BuyOnce);
         }},
        {"texts, character scales, rarity",
         Element<T>("T", "<Bundle>dlc</Bundle><LocalizedNameId>n</LocalizedNameId>"
                         "<LocalizedDescriptionId>d</LocalizedDescriptionId><LocalizedClassId>c</LocalizedClassId>"
                         "<Portrait>p</Portrait><Character Scale=\"30\" ShopScale=\"90\">Items/Idol</Character>"
                         "<Rarity Tier=\"2\" Type=\"rare\"/>"),
         [](const T& d) {
             EXPECT_STREQ(d.Bundle.c_str(), "dlc");
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "n");
             EXPECT_STREQ(d.LocalizedDescriptionId.c_str(), "d");
             EXPECT_STREQ(d.LocalizedClassId.c_str(), "c");
             EXPECT_STREQ(d.Portrait.c_str(), "p");
             EXPECT_STREQ(d.Character.c_str(), "Items/Idol");
             EXPECT_FLOAT_EQ(d.Scale, 30.0f);
             EXPECT_FLOAT_EQ(d.ShopScale, 90.0f);
             EXPECT_EQ(d.RarityTier, 2);
             EXPECT_EQ(d.Rarity, RarityType::Rare);
             // The key is the tier times four plus the number of the type, so tier 2 with Rare (2)
             // gives 10. The four types have the numbers 0 to 3, so a higher tier outranks a lower
             // one whatever the type.
             EXPECT_EQ(d.RarityKey(), 2 * 4 + 2);
         }},
        {"shop entry",
         Element<T>("T", "<Loot Cost=\"40\" Reputation=\"3\" QuestRequired=\"q1\" BuyOnce=\"true\">"
                         "<Table Name=\"standard\" Tier=\"2\"/><Table Name=\"hats\"/></Loot>"),
         [](const T& d) {
             EXPECT_EQ(d.Loot.Cost, 40);
             EXPECT_EQ(d.Loot.Reputation, 3);
             EXPECT_STREQ(d.Loot.QuestRequired.c_str(), "q1");
             EXPECT_TRUE(d.Loot.BuyOnce);
             // Tables keep their written order, and one without a Tier attribute gets tier 0.
             EXPECT_EQ(Tables(d.Loot), (Refs{{"standard", 2}, {"hats", 0}}));
         }},
        {"own Loot replaces the template's tables",
         FromTemplate<T>("<Loot Cost=\"5\"><Table Name=\"a\"/><Table Name=\"b\"/></Loot>",
                         "<Loot><Table Name=\"c\" Tier=\"1\"/></Loot>"),
         [](const T& d) {
             // The tables are not merged with the template's, but the shop values are attributes
             // read one by one, so the Cost missing here stays at 5.
             EXPECT_EQ(Tables(d.Loot), (Refs{{"c", 1}}));
             EXPECT_EQ(d.Loot.Cost, 5);
         }},
        {"no Loot: no tables, but the template's shop values",
         FromTemplate<T>("<Loot Cost=\"5\" Reputation=\"2\" QuestRequired=\"q\" BuyOnce=\"1\">"
                         "<Table Name=\"a\"/><Table Name=\"b\"/></Loot>",
                         ""),
         [](const T& d) {
             // Tables are emptied even though the element has no Loot at all. A definition that
             // should appear in a table has to name it itself, while cost, reputation, quest and
             // BuyOnce carry over.
             EXPECT_TRUE(d.Loot.Tables.empty());
             EXPECT_EQ(d.Loot.Cost, 5);
             EXPECT_EQ(d.Loot.Reputation, 2);
             EXPECT_STREQ(d.Loot.QuestRequired.c_str(), "q");
             EXPECT_TRUE(d.Loot.BuyOnce);
         }},
        {"rarity without a type keeps the template's type",
         FromTemplate<T>("<Rarity Tier=\"1\" Type=\"money\"/>", "<Rarity Tier=\"3\"/>"),
         [](const T& d) {
             // An absent Type leaves the inherited one alone, whereas a Type that is present but
             // empty sets Common, as the next case shows.
             EXPECT_EQ(d.RarityTier, 3);
             EXPECT_EQ(d.Rarity, RarityType::Money);
         }},
        {"empty rarity type is common", FromTemplate<T>("<Rarity Type=\"rare\"/>", "<Rarity Type=\"\"/>"),
         [](const T& d) { EXPECT_EQ(d.Rarity, RarityType::Common); }},
    });
}

TEST(ItemDefinition, RarityKeywordsRoundTripAndRejectOthers)
{
    for (const RarityType type : {RarityType::Common, RarityType::Default, RarityType::Rare, RarityType::Money}) {
        EXPECT_EQ(ParseRarity(RarityToString(type)), type);
    }
    // 4 and -1 lie just outside the valid numbers on either side, and both must give an empty text
    // rather than read past the keywords.
    EXPECT_STREQ(RarityToString(static_cast<RarityType>(4)), "");
    EXPECT_STREQ(RarityToString(static_cast<RarityType>(-1)), "");
    // Keywords are case-sensitive: rare loads in the case above, but Rare is refused. Only the end
    // of the message is compared, so the text before the reason may vary.
    const std::string error = test::LoadError<T>(Element<T>("T", "<Rarity Type=\"Rare\"/>"));
    EXPECT_TRUE(error.ends_with("reason: Invalid rarity type: Rare")) << error;
}

TEST(ItemDefinition, LootTableWithoutNameFailsTheLoad)
{
    // A Tier without a Name is not enough to refer to a table. The error has to carry the path of
    // the missing attribute, so that the faulty element can be found in the data.
    const std::string error = test::LoadError<T>(Element<T>("T", "<Loot><Table Tier=\"1\"/></Loot>"));
    EXPECT_NE(error.find("Missing attribute: "), std::string::npos) << error;
    EXPECT_NE(error.find("Table/@Name"), std::string::npos) << error;
}

// Hats and rare hats are separate definition types, so each gets its own run of cases.
TEST(HatDefinition, HatAndRareHatFields)
{
    test::RunFieldCases<H>({
        {"counters and common hat",
         Element<H>("T", "<CommonHat>cap</CommonHat><AchievementWearCounters><Counter>w1</Counter>"
                         "<Counter>w2</Counter></AchievementWearCounters>"
                         "<AchievementGetCounters><Counter>g1</Counter></AchievementGetCounters>"
                         "<Rarity Type=\"default\"/>"),
         [](const H& d) {
             EXPECT_STREQ(d.CommonHat.c_str(), "cap");
             EXPECT_EQ(Texts(d.AchievementWearCounters), (std::vector<std::string>{"w1", "w2"}));
             EXPECT_EQ(Texts(d.AchievementGetCounters), (std::vector<std::string>{"g1"}));
             EXPECT_EQ(d.Rarity, RarityType::Default);
         }},
        {"counter lists append unless Inherit is false",
         FromTemplate<H>("<AchievementWearCounters><Counter>a</Counter></AchievementWearCounters>"
                         "<AchievementGetCounters><Counter>b</Counter></AchievementGetCounters>",
                         "<AchievementWearCounters><Counter>c</Counter></AchievementWearCounters>"
                         "<AchievementGetCounters Inherit=\"false\"><Counter>d</Counter></AchievementGetCounters>"),
         [](const H& d) {
             // The wear counters come out as the template's a followed by the element's own c.
             // Inherit set to false on the other list drops b before d is read, and it affects
             // only the list that carries it.
             EXPECT_EQ(Texts(d.AchievementWearCounters), (std::vector<std::string>{"a", "c"}));
             EXPECT_EQ(Texts(d.AchievementGetCounters), (std::vector<std::string>{"d"}));
         }},
    });
    test::RunFieldCases<RareHatDefinition>({
        {"only a name", Element<RareHatDefinition>("T", ""),
         [](const RareHatDefinition& d) {
             // The zero probability and empty list are what a rare hat has until its elements are
             // given.
             EXPECT_FLOAT_EQ(d.Probability, 0.0f);
             EXPECT_TRUE(d.Hats.empty());
         }},
        {"probability and hats",
         Element<RareHatDefinition>("T", "<Probability>0.25</Probability><Hats><Hat>crown</Hat><Hat>fez</Hat></Hats>"),
         [](const RareHatDefinition& d) {
             EXPECT_FLOAT_EQ(d.Probability, 0.25f);
             EXPECT_EQ(Texts(d.Hats), (std::vector<std::string>{"crown", "fez"}));
         }},
    });
}

TEST(UtilityDefinition, ActionChangesAndOverrides)
{
    test::RunFieldCases<U>({
        {"properties, weapon classes and damage",
         Element<U>("T", "<Property HitPoints=\"2\"/><WeaponClasses><WeaponClass>rifle</WeaponClass></WeaponClasses>"
                         "<ShootDamage><Amount>1</Amount></ShootDamage>"),
         [](const U& d) {
             EXPECT_EQ(d.ActionChanges.Properties.GetInt("HitPoints", 0), 2);
             EXPECT_EQ(Texts(d.ActionChanges.WeaponClasses), (std::vector<std::string>{"rifle"}));
             // Damage without a key of its own is stored under DefaultDamageKey. The definition is
             // const here, so the entry is looked up with at, which cannot insert a missing one.
             EXPECT_EQ(d.ActionChanges.Damage.at(DefaultDamageKey()).Amount, 1);
         }},
        {"an override reads onto the set and replaces the tables",
         WithOverride<U>("<Property HitPoints=\"2\"/><Loot><Table Name=\"a\"/></Loot>",
                         "<Property WalkSpeed=\"1\"/><Loot><Table Name=\"b\" Tier=\"4\"/></Loot>"),
         [](const U& d) {
             // The override adds WalkSpeed to the set and HitPoints survives from the first
             // element, while the loot tables follow the replacing rule and lose a.
             EXPECT_EQ(d.ActionChanges.Properties.GetInt("HitPoints", 0), 2);
             EXPECT_EQ(d.ActionChanges.Properties.GetInt("WalkSpeed", 0), 1);
             EXPECT_EQ(Tables(d.Loot), (Refs{{"b", 4}}));
         }},
        {"an override without Loot empties the tables",
         WithOverride<U>("<Loot Cost=\"9\"><Table Name=\"a\"/></Loot>", "<Portrait>p</Portrait>"),
         [](const U& d) {
             // An override is treated like an element with a template here: having no Loot, it
             // clears the tables but leaves the Cost of 9.
             EXPECT_TRUE(d.Loot.Tables.empty());
             EXPECT_EQ(d.Loot.Cost, 9);
         }},
    });
}

TEST(WeaponDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<W>({
        {"only a name", Element<W>("T", ""),
         [](const W& d) {
             // A weapon with no children still fires: one projectile, one ammo and one shot. Code
             // that changes these defaults changes the weapons whose XML leaves the element out.
             EXPECT_EQ(d.ProjectileCount, 1);
             EXPECT_EQ(d.Ammo, 1);
             EXPECT_EQ(d.RapidFireShots, 1);
             EXPECT_FLOAT_EQ(d.RapidFireTime, 0.2f);
             EXPECT_FLOAT_EQ(d.AngleOffsetMin, -0.1f);
             EXPECT_FLOAT_EQ(d.AngleOffsetMax, 0.1f);
             EXPECT_TRUE(d.AngleReset);
             EXPECT_TRUE(d.MoveAndShoot);
             EXPECT_EQ(d.SortTier, 0);
             EXPECT_EQ(d.ExtraCooldown, 0);
             EXPECT_FLOAT_EQ(d.Spread, 0.0f);
             EXPECT_FALSE(d.EvenSpread || d.DisableBulletTime || d.Charge);
             EXPECT_TRUE(d.WeaponClass.empty() && d.Projectile.empty() && d.ShootSound.empty() && d.AimSound.empty() &&
                         d.MuzzleFlash.empty() && d.ChargeEffect.empty());
             // The amount defaults to 0 but the multiplier to 1, the neutral value for a product.
             EXPECT_EQ(d.Damage.Amount, 0);
             EXPECT_FLOAT_EQ(d.Damage.DamageMultiplier, 1.0f);
             EXPECT_TRUE(d.Damage.OnHit.empty());
             EXPECT_FLOAT_EQ(d.CameraShake.Distance, 0.0f);
             EXPECT_FLOAT_EQ(d.CameraRecoil.Time, 0.0f);
             EXPECT_EQ(d.CameraShake.Interpolation, EasingType::Linear);
         }},
        {"every child",
         Element<W>(
             "T",
             "<SortTier>3</SortTier><WeaponClass>shotgun</WeaponClass><Projectile>pellet</Projectile>"
             "<ProjectileCount>5</ProjectileCount><Ammo>2</Ammo>"
             "<RapidFire Shots=\"3\" Time=\"0.5\" AngleOffsetMin=\"0.2\" AngleOffsetMax=\"-0.2\" AngleReset=\"0\"/>"
             "<Spread>0.4</Spread><ExtraCooldown>2</ExtraCooldown><EvenSpread>1</EvenSpread>"
             "<MoveAndShoot>false</MoveAndShoot><DisableBulletTime>T</DisableBulletTime><Charge>1</Charge>"
             "<Damage><Amount>6</Amount></Damage><ShootSound>s</ShootSound><AimSound>a</AimSound>"
             "<MuzzleFlash>m</MuzzleFlash><ChargeEffect>c</ChargeEffect>"
             "<CameraShake Distance=\"5\" Time=\"0.3\"/><CameraRecoil Distance=\"2\"/>"),
         [](const W& d) {
             // The values differ from the defaults checked above, so a child that was not read
             // would show up as its default here.
             EXPECT_EQ(d.SortTier, 3);
             EXPECT_STREQ(d.WeaponClass.c_str(), "shotgun");
             EXPECT_STREQ(d.Projectile.c_str(), "pellet");
             EXPECT_EQ(d.ProjectileCount, 5);
             EXPECT_EQ(d.Ammo, 2);
             EXPECT_EQ(d.RapidFireShots, 3);
             EXPECT_FLOAT_EQ(d.RapidFireTime, 0.5f);
             EXPECT_FLOAT_EQ(d.AngleOffsetMin, 0.2f); // kept as written; users order them
             EXPECT_FLOAT_EQ(d.AngleOffsetMax, -0.2f);
             EXPECT_FALSE(d.AngleReset);
             EXPECT_FLOAT_EQ(d.Spread, 0.4f);
             EXPECT_EQ(d.ExtraCooldown, 2);
             // The three flags are written as 1, T and 1 in the XML, which also covers the capital
             // letter as a true text.
             EXPECT_TRUE(d.EvenSpread && d.DisableBulletTime && d.Charge);
             EXPECT_FALSE(d.MoveAndShoot);
             EXPECT_EQ(d.Damage.Amount, 6);
             EXPECT_STREQ(d.ShootSound.c_str(), "s");
             EXPECT_STREQ(d.AimSound.c_str(), "a");
             EXPECT_STREQ(d.MuzzleFlash.c_str(), "m");
             EXPECT_STREQ(d.ChargeEffect.c_str(), "c");
             EXPECT_FLOAT_EQ(d.CameraShake.Distance, 5.0f);
             EXPECT_FLOAT_EQ(d.CameraShake.Time, 0.3f);
             EXPECT_FLOAT_EQ(d.CameraRecoil.Distance, 2.0f);
             // Time was left out of CameraRecoil, so it stays 0 although Distance was set; the
             // attributes are read independently.
             EXPECT_FLOAT_EQ(d.CameraRecoil.Time, 0.0f);
         }},
        {"RapidFire with only Shots keeps the rest",
         FromTemplate<W>("<RapidFire Time=\"0.7\" AngleOffsetMin=\"-0.3\" AngleReset=\"0\"/>",
                         "<RapidFire Shots=\"3\"/>"),
         [](const W& d) {
             // RapidFire merges attribute by attribute. Shots comes from the element, Time,
             // AngleOffsetMin and AngleReset from the template, and AngleOffsetMax, which neither
             // of them sets, keeps its default of 0.1.
             EXPECT_EQ(d.RapidFireShots, 3);
             EXPECT_FLOAT_EQ(d.RapidFireTime, 0.7f);
             EXPECT_FLOAT_EQ(d.AngleOffsetMin, -0.3f);
             EXPECT_FLOAT_EQ(d.AngleOffsetMax, 0.1f);
             EXPECT_FALSE(d.AngleReset);
         }},
        {"Damage reads onto the template's",
         FromTemplate<W>("<Damage><Amount>4</Amount><OnHit ApplyModifier=\"burn\"/></Damage>",
                         "<Damage><DamageType>Energy</DamageType>"
                         "<OnHit ApplyModifier=\"stun\"/></Damage>"),
         [](const W& d) {
             // Damage is read over the inherited value: the Amount of 4 stays, DamageType is added
             // and the OnHit effects append.
             EXPECT_EQ(d.Damage.Amount, 4);
             EXPECT_STREQ(d.Damage.DamageType.c_str(), "Energy");
             // The assert leaves the check before the two index accesses below if an effect is
             // missing. The template's burn must come ahead of the element's own stun.
             ASSERT_EQ(d.Damage.OnHit.size(), 2u);
             EXPECT_STREQ(d.Damage.OnHit[0].ApplyModifier.c_str(), "burn");
             EXPECT_STREQ(d.Damage.OnHit[1].ApplyModifier.c_str(), "stun");
         }},
        {"item fields come first",
         Element<W>("T", "<Rarity Tier=\"1\" Type=\"rare\"/><Loot><Table Name=\"guns\"/></Loot>"),
         [](const W& d) {
             // Tier 1 with Rare gives 1 x 4 + 2 = 6, the same formula as for treasure.
             EXPECT_EQ(d.RarityKey(), 6);
             EXPECT_EQ(Tables(d.Loot), (Refs{{"guns", 0}}));
         }},
    });
}

// AngleReset is true by default, so the false cases prove that the attribute was read. Unknown
// text such as yes, and even an empty text, means false rather than keeping the default, while a
// leading space before t is tolerated.
TEST(WeaponDefinition, AngleResetFollowsTheBoolRule)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {{"false", false}, {"0", false}, {"yes", false}, {"", false},
                 {"True", true},   {"1", true},  {" t", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const W& d = test::LoadTarget<W>(Element<W>("T", std::string("<RapidFire AngleReset=\"") + c.text + "\"/>"));
        EXPECT_EQ(d.AngleReset, c.expected);
    }
}

// The shot loops run once per projectile: counts outside 0..32 are refused at load.
TEST(WeaponDefinition, ProjectileCountStaysSmall)
{
    const struct
    {
        int count;
        // Both edges are tested from either side: 0 and 32 load, -1 and 33 do not. The largest int
        // checks that a huge value is refused as well.
        bool refused;
    } cases[] = {{0, false}, {1, false}, {32, false}, {33, true}, {-1, true}, {2147483647, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // An empty error text means that the load succeeded, so the next expectation compares its
        // opposite with refused.
        const std::string error =
            test::LoadError<W>(Element<W>("T", "<ProjectileCount>" + std::to_string(c.count) + "</ProjectileCount>"));
        EXPECT_EQ(!error.empty(), c.refused) << error;
        // Accepted counts are loaded again to read the value back, which shows that the number is
        // stored as written and not clamped. Refused ones have no definition to inspect.
        if (!c.refused)
            EXPECT_EQ(test::LoadTarget<W>(
                          Element<W>("T", "<ProjectileCount>" + std::to_string(c.count) + "</ProjectileCount>"))
                          .ProjectileCount,
                      c.count);
    }
}

// Loot packages have their own content rules: unlike the Loot tables of an item, their content is
// inherited when the element is absent.
TEST(LootDefinition, PackageFieldsAndContent)
{
    test::RunFieldCases<L>({
        {"only a name", Element<L>("T", ""),
         [](const L& d) {
             EXPECT_EQ(d.Money, 0);
             EXPECT_EQ(d.Crew, 0);
             EXPECT_EQ(d.InventorySlots, 0);
             EXPECT_TRUE(d.Quest.empty());
             EXPECT_FALSE(d.Container);
             EXPECT_TRUE(d.LootContent.empty() && d.FallbackContent.empty());
         }},
        {"values and content groups",
         Element<L>("T", "<Money>25</Money><Crew>1</Crew><Quest>q</Quest><InventorySlots>2</InventorySlots>"
                         "<Container>1</Container><LootContent><Tables><Table Name=\"a\" Weight=\"3\" TierBias=\"-1\" "
                         "TierMinRange=\"1\" TierMaxRange=\"5\"/><Table Name=\"\"/></Tables><Tables/></LootContent>"
                         "<FallbackContent><Tables><Table Name=\"b\"/></Tables></FallbackContent>"),
         [](const L& d) {
             EXPECT_EQ(d.Money, 25);
             EXPECT_EQ(d.Crew, 1);
             EXPECT_STREQ(d.Quest.c_str(), "q");
             EXPECT_EQ(d.InventorySlots, 2);
             EXPECT_TRUE(d.Container);
             // Each Tables element becomes one group, and the empty second one is kept as an empty
             // group, so group positions match the XML. The asserts guard the indexing that
             // follows.
             ASSERT_EQ(d.LootContent.size(), 2u);
             ASSERT_EQ(d.LootContent[0].size(), 2u);
             EXPECT_TRUE(d.LootContent[1].empty());
             const LootContentEntry& a = d.LootContent[0][0];
             EXPECT_EQ(a.Name, "a");
             EXPECT_FLOAT_EQ(a.Weight, 3.0f);
             EXPECT_EQ(a.TierBias, -1);
             EXPECT_EQ(a.TierMinRange, 1);
             EXPECT_EQ(a.TierMaxRange, 5);
             // An empty Name is accepted because the attribute is present. The entry also shows
             // the defaults for the other attributes: weight 0, bias 0 and 10000 for both ends of
             // the tier range.
             const LootContentEntry& none = d.LootContent[0][1];
             EXPECT_EQ(none.Name, "");
             EXPECT_FLOAT_EQ(none.Weight, 0.0f);
             EXPECT_EQ(none.TierBias, 0);
             EXPECT_EQ(none.TierMinRange, 10000);
             EXPECT_EQ(none.TierMaxRange, 10000);
             ASSERT_EQ(d.FallbackContent.size(), 1u);
             EXPECT_EQ(d.FallbackContent[0][0].Name, "b");
         }},
        {"no LootContent keeps the template's content",
         FromTemplate<L>("<LootContent><Tables><Table Name=\"a\"/></Tables></LootContent>", "<Money>1</Money>"),
         [](const L& d) {
             // The element sets only Money, so the content group comes through from the template
             // unchanged.
             ASSERT_EQ(d.LootContent.size(), 1u);
             EXPECT_EQ(d.LootContent[0][0].Name, "a");
         }},
        {"an empty LootContent empties it",
         FromTemplate<L>("<LootContent><Tables><Table Name=\"a\"/></Tables></LootContent>"
                         "<FallbackContent><Tables><Table Name=\"b\"/></Tables></FallbackContent>",
                         "<LootContent/>"),
         [](const L& d) {
             // Writing the element without children is the way to discard inherited content.
             // FallbackContent is handled separately and keeps its group, because the element does
             // not mention it.
             EXPECT_TRUE(d.LootContent.empty());
             EXPECT_EQ(d.FallbackContent.size(), 1u);
         }},
    });
    // Leaving Name out fails the load, in contrast to the empty Name accepted above. The expected
    // ending spells out the full path from the root to the attribute.
    const std::string error =
        test::LoadError<L>(Element<L>("T", "<LootContent><Tables><Table Weight=\"1\"/></Tables></LootContent>"));
    EXPECT_TRUE(error.ends_with("Missing attribute: /LootDefinitions/Loot/LootContent/Tables/Table/@Name")) << error;
}

} // namespace item_definition_test
} // namespace qrn
