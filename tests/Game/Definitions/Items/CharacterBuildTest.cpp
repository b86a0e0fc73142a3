/*
 * Tests how ComposeCharacterDefinition derives an adjusted actor from a base definition, the
 * caller's stat sources, perks, carried utilities and a difficulty. The fixture loads small XML
 * definition tables, and its helpers fill the perk lists and roster that a request points to. A
 * test seeds a source list, composes, then checks the returned actor and often the sources
 * appended to that list. The definition tables and the log hook outlive a fixture object, so SetUp
 * and TearDown reset them. The last test queries source lists directly, without tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/NameIdTable.h"
#include "Game/Definitions/Base/NamedValueList.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Items/CharacterBuild.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace character_build_test {

using test::Element;
using test::LoadElements;

// Lets a test write properties in code and mix int, float and text variants, which the stat rules
// have to read alike.
PropertyMap Props(std::initializer_list<std::pair<const std::string, Variant>> values)
{
    PropertyMap map;
    map.insert(values.begin(), values.end());
    return map;
}

// Test unit whose perks and modifier counts are plain public fields, so a test can change them
// between two compositions that use the same request.
class BattleUnit : public CharacterBuildUnit
{
public:
    std::vector<std::string> PerkNames() const override { return perks; }
    int ActiveModifierInstances(const std::string& modifier) const override
    {
        // Uses find because the method is const, and a modifier that was not set must count as
        // zero instances.
        const auto found = modifiers.find(modifier);
        return found == modifiers.end() ? 0 : found->second;
    }
    std::vector<std::string> perks;
    std::map<std::string, int> modifiers;
};

// A caller's source, as the tactics controller adds one per active modifier.
struct OwnedSource
{
    explicit OwnedSource(PropertyMap properties, std::vector<const char*> weaponClasses = {})
    {
        set.Properties = std::move(properties);
        for (const char* name : weaponClasses)
            set.WeaponClasses.push_back(mapped_const_string_ref::Intern(name));
    }
    // The source points at this object's own set, so the object has to outlive the source list
    // that holds it.
    StatSource Source() const { return {mapped_const_string_ref::Intern("modifier_label"), &set}; }
    ActionChangeSet set;
};

// The expectations below are worked out from the numbers loaded here, so changing a definition in
// SetUp means recalculating the totals in the tests.
class CharacterBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clear();
        // Semicolon lists are indexed by difficulty: easy takes the first entry, normal the second
        // and hard the third. Easy sets only the player multiplier and normal sets neither, which
        // shows that an unset multiplier leaves hit points unscaled.
        LoadElements<DifficultyDefinition>(
            Element<DifficultyDefinition>("easy", "<PlayerHealthMultiplier>2</PlayerHealthMultiplier>") +
            Element<DifficultyDefinition>("normal", "") +
            Element<DifficultyDefinition>("hard", "<EnemyHealthMultiplier>1.25</EnemyHealthMultiplier>"
                                                  "<PlayerHealthMultiplier>1.25</PlayerHealthMultiplier>") +
            Element<DifficultyDefinition>("zero", "<EnemyHealthMultiplier>0</EnemyHealthMultiplier>"
                                                  "<PlayerHealthMultiplier>0</PlayerHealthMultiplier>"));
        // The gunner has a single hit-point value, to which bonuses are added. The grunt's 6;8 is
        // a per-difficulty list, which shuts bonuses out.
        LoadElements<ActorDefinition>(
            Element<ActorDefinition>("gunner", "<HitPoints>10</HitPoints><ExpMultiplier>2</ExpMultiplier>"
                                               "<WeaponClasses><WeaponClass>pistol</WeaponClass></WeaponClasses>") +
            Element<ActorDefinition>("grunt",
                                     "<HitPoints>6;8</HitPoints><WeaponDamageOverride>2;3;4</WeaponDamageOverride>"
                                     "<MeleeDamageOverride>5</MeleeDamageOverride>"));
        // Three ways a perk can take part: tough applies when listed, manual adds nothing because
        // of its Manual flag, and rage counts as often as the modifier angry is active. The 100
        // hit points on manual would make a wrongly applied perk obvious in a total.
        LoadElements<PerkDefinition>(
            Element<PerkDefinition>("tough", "<Property HitPoints=\"3\" WalkSpeed=\"0.5\"/>"
                                             "<WeaponClasses><WeaponClass>rifle</WeaponClass></WeaponClasses>") +
            Element<PerkDefinition>("manual", "<Manual>1</Manual><Property HitPoints=\"100\"/>") +
            Element<PerkDefinition>("rage", "<UseModifier>angry</UseModifier>"
                                            "<Property DodgeMelee=\"2\" HurtMultiplier=\"0.5\"/>"));
        // Both utilities grant the same immunity text, and charm repeats the gunner's own pistol
        // class, so one test can show that immunities merge while weapon classes keep duplicates.
        // Only vest has a LocalizedNameId that can serve as a source label.
        LoadElements<UtilityDefinition>(
            Element<UtilityDefinition>("vest", "<LocalizedNameId>vest_name</LocalizedNameId>"
                                               "<Property HitPoints=\"2\" ImmuneTo=\"stunned\"/>") +
            Element<UtilityDefinition>("charm", "<Property ImmuneTo=\"stunned\" ImmuneToFire=\"1\"/>"
                                                "<WeaponClasses><WeaponClass>pistol</WeaponClass></WeaponClasses>"));
        SetCharacterBuildLog([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is replaced with an empty function before the
        // object goes away; a later log line would otherwise write to a destroyed vector.
        SetCharacterBuildLog({});
        Clear();
    }
    static void Clear()
    {
        test::ClearTable<DifficultyDefinition>();
        test::ClearTable<ActorDefinition>();
        test::ClearTable<PerkDefinition>();
        test::ClearTable<UtilityDefinition>();
    }

    // Gives the character a roster record carrying the named utilities.
    void Carry(const std::string& character, const std::vector<std::string>& utilities)
    {
        crew_.Add(character);
        NamedValue& record = records_.FindOrAdd(character);
        // Utilities go in from index 1 and index 0 is left alone, so vest and charm fill values 1
        // and 2. The id from items_ is stored, not the name, and a name gets an id even when no
        // utility definition exists for it.
        for (std::size_t i = 0; i < utilities.size(); ++i)
            record.Values[1 + i] = items_.Add(utilities[i]);
    }

    // Builds a player request without a unit, whose pointers lead to fixture members. Edits to
    // perks_ or calls to Carry therefore count as long as they come before composing, and a test
    // can override single fields on the returned copy.
    CharacterBuildRequest Request(const std::string& character, const std::string& difficulty = "normal")
    {
        CharacterBuildRequest request;
        request.CharacterName = character;
        request.Roster = {&records_, &items_};
        request.DifficultyName = difficulty;
        request.Perks = &perks_;
        request.ForPlayer = true;
        return request;
    }

    // One counter feeds both id tables, and records_ takes the address of crew_, so the
    // declaration order constructs these members before the ones that refer to them.
    uint32_t counter_ = 0;
    NameIdTable crew_{&counter_};
    NameIdTable items_{&counter_};
    NamedValueList records_{&crew_};
    PerkLists perks_;
    std::vector<std::string> log_;
};

// A missing base yields null, unlike a missing perk, utility or difficulty, which is only skipped.
// The caller's list must keep its size even then.
TEST_F(CharacterBuild, UnknownBaseGivesNothingAndLeavesTheSources)
{
    OwnedSource caller(Props({{"HitPoints", Variant(1)}}));
    StatSourceList sources{caller.Source()};
    EXPECT_EQ(ComposeCharacterDefinition(Request("nobody"), sources), nullptr);
    EXPECT_EQ(sources.size(), 1u);
}

TEST_F(CharacterBuild, SkippedPerksAndNoRosterLeaveOnlyCallerSourcesAndDifficulty)
{
    // Listed on purpose: SkipPerks has to keep tough out, and with no roster record for the gunner
    // nothing else is appended either.
    perks_["gunner"] = {"tough"};
    OwnedSource caller(Props({{"HitPoints", Variant("4")}, {"RunDistance", Variant(1.5f)}}));
    StatSourceList sources{caller.Source()};
    CharacterBuildRequest request = Request("gunner", "easy");
    request.SkipPerks = true;
    const auto actor = ComposeCharacterDefinition(request, sources);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(sources.size(), 1u);
    // The text value 4 sums like a number, and the bonus is added before scaling: (10 + 4) x 2 =
    // 28, where scaling the base alone would give 24.
    EXPECT_EQ(actor->HitPoints, (10 + 4) * 2);
    EXPECT_FLOAT_EQ(actor->RunDistance, 1.5f);
    // This is the unmodified walk speed; the 0.5 of tough would have made it 5.5.
    EXPECT_FLOAT_EQ(actor->WalkSpeed, 5.0f);
    // The table's definition is never changed.
    EXPECT_EQ(TableOf<ActorDefinition>().Get("gunner").HitPoints, 10);
}

TEST_F(CharacterBuild, PerksAndUtilitiesAppendSourcesInOrder)
{
    perks_["gunner"] = {"manual", "tough", "rage"};
    Carry("gunner", {"vest", "charm"});
    // Has no properties, so it contributes only a weapon class and cannot blur the stat totals.
    OwnedSource caller(PropertyMap(), {"cannon"});
    StatSourceList sources{caller.Source()};
    const auto actor = ComposeCharacterDefinition(Request("gunner"), sources);
    ASSERT_NE(actor, nullptr);
    // Caller, tough (manual adds nothing, rage needs a unit), vest, charm.
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_STREQ(sources[1].Label.c_str(), "perk_tough");
    EXPECT_STREQ(sources[2].Label.c_str(), "vest_name");
    // The source points into the definition table itself and not to a copy, so it is usable only
    // while the table keeps that definition. The pointer also identifies charm, which has no name
    // id of its own.
    EXPECT_EQ(sources[3].Set, &TableOf<UtilityDefinition>().Get("charm").ActionChanges);
    // Base 10, 3 from tough and 2 from vest make 15; a total of 115 would mean that manual was
    // applied.
    EXPECT_EQ(actor->HitPoints, 10 + 3 + 2);
    EXPECT_FLOAT_EQ(actor->WalkSpeed, 5.5f);
    std::vector<std::string> classes;
    for (const auto& name : actor->WeaponClasses)
        classes.emplace_back(name.c_str());
    // The base's class comes first, then those of the sources in list order. The pistol from charm
    // stays as a duplicate.
    EXPECT_EQ(classes, (std::vector<std::string>{"pistol", "cannon", "rifle", "pistol"}));
    // Two utilities with the same ImmuneTo text give one element.
    EXPECT_EQ(actor->ImmuneTo, (std::unordered_set<std::string>{"stunned"}));
    // Only charm sets this flag, so one true source among the four is enough.
    EXPECT_TRUE(AnySourceTrueProperty(sources, "ImmuneToFire"));
    EXPECT_FALSE(AnySourceTrueProperty(sources, "ImmuneToTargeting"));
    EXPECT_TRUE(log_.empty());
}

TEST_F(CharacterBuild, StatisticsClampAndMultiply)
{
    const struct
    {
        const char* name;
        PropertyMap properties;
        std::function<void(const ActorDefinition&)> check;
    } cases[] = {
        {"hit points never drop below 1", Props({{"HitPoints", Variant(-15)}}),
         [](const ActorDefinition& a) { EXPECT_EQ(a.HitPoints, 1); }},
        {"counts below 1 become 0",
         Props({{"DamageShrug", Variant(-2)}, {"JumpHeight", Variant(-2)}, {"MeleeReturnDamage", Variant(-3)}}),
         [](const ActorDefinition& a) {
             // JumpHeight shows a sum falling below zero: 2 - 2 - 2 = -2, which becomes 0. Hit
             // points have a floor of 1 instead: 10 - 15 - 15 = -20 gives 1.
             EXPECT_EQ(a.DamageShrug, 0);
             EXPECT_EQ(a.JumpHeight, 0);
             EXPECT_EQ(a.MeleeReturnDamage, 0);
         }},
        {"a missing multiplier leaves the product", Props({{"WalkDistance", Variant(1.0f)}}),
         [](const ActorDefinition& a) {
             // Neither source names ExpMultiplier, so the gunner's 2 survives; reading the missing
             // value as 0 would wipe it out. WalkDistance is additive: 1 + 1 = 2.
             EXPECT_FLOAT_EQ(a.ExpMultiplier, 2.0f);
             EXPECT_FLOAT_EQ(a.WalkDistance, 2.0f);
         }},
        {"multipliers of every source multiply",
         Props({{"ExpMultiplier", Variant("0.5")},
                {"HurtMultiplier", Variant(3.0f)},
                {"AimShakeAmplitude", Variant(2.0f)}}),
         [](const ActorDefinition& a) {
             // The base value takes part in the product: 2 x 0.5 x 0.5 = 0.5. HurtMultiplier
             // starts from 1, so two sources of 3 give 9.
             EXPECT_FLOAT_EQ(a.ExpMultiplier, 2.0f * 0.5f * 0.5f);
             EXPECT_FLOAT_EQ(a.HurtMultiplier, 9.0f);
             EXPECT_FLOAT_EQ(a.AimShakeAmplitude, 0.0f); // 0 times anything
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's properties come from two sources, so sums and products
        // see both; the base is "gunner": 10 hit points, JumpHeight 2.
        OwnedSource first(c.properties), second(c.properties);
        StatSourceList sources{first.Source(), second.Source()};
        const auto actor = ComposeCharacterDefinition(Request("gunner"), sources);
        ASSERT_NE(actor, nullptr);
        c.check(*actor);
    }
}

// Scaling rounds differently for enemies and the player, and the result stays at 1 even when the
// multiplier is 0.
TEST_F(CharacterBuild, DifficultyListsAndHealthScaling)
{
    const struct
    {
        const char* character;
        const char* difficulty;
        bool forPlayer;
        int hitPoints;
    } cases[] = {
        {"gunner", "hard", false, 13}, // 10 x 1.25 rounded up
        {"gunner", "hard", true, 12},  // truncated for the player
        {"gunner", "zero", false, 1},  {"gunner", "zero", true, 1},
        {"grunt", "easy", false, 6},                                 // the list's first entry
        {"grunt", "normal", false, 8}, {"grunt", "hard", false, 10}, // past the end: the last entry, 8 x 1.25
    };
    // Only the grunt gets this source. If its list took bonuses, the easy case would read 11
    // instead of 6.
    OwnedSource bonus(Props({{"HitPoints", Variant(5)}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.character) + " " + c.difficulty + (c.forPlayer ? " player" : " enemy"));
        CharacterBuildRequest request = Request(c.character, c.difficulty);
        request.ForPlayer = c.forPlayer;
        // A per-difficulty list ignores every hit-point bonus.
        StatSourceList sources;
        if (std::string(c.character) == "grunt")
            sources.push_back(bonus.Source());
        const auto actor = ComposeCharacterDefinition(request, sources);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->HitPoints, c.hitPoints);
    }
    StatSourceList sources;
    const auto third = ComposeCharacterDefinition(Request("grunt", "hard"), sources);
    // Override lists follow the difficulty as well: hard picks the third entry of 2;3;4, while the
    // single melee value 5 also serves difficulties past its end.
    EXPECT_EQ(third->WeaponDamageOverrideValue, 4);
    EXPECT_EQ(third->MeleeDamageOverrideValue, 5);
}

TEST_F(CharacterBuild, ModifierPerksApplyOncePerActiveInstanceOfAUnit)
{
    BattleUnit unit;
    unit.perks = {"rage", "tough"};
    unit.modifiers["angry"] = 3;
    perks_["gunner"] = {"manual"}; // ignored when a unit is given
    CharacterBuildRequest request = Request("gunner");
    request.Unit = &unit;
    StatSourceList sources;
    const auto actor = ComposeCharacterDefinition(request, sources);
    ASSERT_NE(actor, nullptr);
    // Three copies of rage plus one of tough. The copies behave like separate sources: DodgeMelee
    // is 2 + 2 + 2 = 6 and HurtMultiplier is 0.5 x 0.5 x 0.5 = 0.125.
    EXPECT_EQ(sources.size(), 4u);
    EXPECT_FLOAT_EQ(actor->DodgeMelee, 6.0f);
    EXPECT_FLOAT_EQ(actor->HurtMultiplier, 0.125f);
    EXPECT_EQ(actor->HitPoints, 13);

    unit.modifiers.clear();
    // Composing appends to the list it is given, so without this the four sources of the first
    // call would still count.
    sources.clear();
    const auto calm = ComposeCharacterDefinition(request, sources);
    // With angry gone, rage adds no source and only tough is left.
    EXPECT_EQ(sources.size(), 1u);
    EXPECT_FLOAT_EQ(calm->DodgeMelee, 0.0f);
}

TEST_F(CharacterBuild, NamesThatNoLongerExistAreSkippedAndLogged)
{
    perks_["gunner"] = {"forgotten_perk", "tough"};
    Carry("gunner", {"lost_gadget", "vest"});
    StatSourceList sources;
    const auto actor = ComposeCharacterDefinition(Request("gunner", "retired_difficulty"), sources);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(sources.size(), 2u);           // tough and vest
    EXPECT_EQ(actor->HitPoints, 10 + 3 + 2); // no difficulty scaling
    // One line for each missing name, in the order perk, utility, difficulty. The assert stops the
    // test before the indexing below could run out of range.
    ASSERT_EQ(log_.size(), 3u);
    EXPECT_NE(log_[0].find("forgotten_perk"), std::string::npos);
    EXPECT_NE(log_[1].find("lost_gadget"), std::string::npos);
    EXPECT_NE(log_[2].find("retired_difficulty"), std::string::npos);
}

TEST(StatSources, PropertyQueries)
{
    // The third set has no properties at all, so the queries also meet a source that lacks the
    // requested name.
    ActionChangeSet a, b, none;
    a.Properties =
        Props({{"Armor", Variant("2")}, {"ActionTypeFilter", Variant("melee;shoot")}, {"Flag", Variant("0")}});
    b.Properties = Props({{"Armor", Variant(3)}, {"ActionTypeFilter", Variant("")}, {"Flag", Variant("true")}});
    const StatSourceList sources{{{}, &a}, {{}, &b}, {{}, &none}};
    EXPECT_EQ(SumSourceIntProperty(sources, "Armor"), 5);
    EXPECT_EQ(SumSourceIntProperty(sources, "Missing"), 0);
    std::unordered_set<std::string> filters;
    CollectItemStringProperty(sources, "ActionTypeFilter", filters);
    // The text goes in whole, without a split at the semicolon, and the second source's empty text
    // adds no element.
    EXPECT_EQ(filters, (std::unordered_set<std::string>{"melee;shoot"}));
    EXPECT_TRUE(AnySourceTrueProperty(sources, "Flag"));
    // The flag is present here but its text 0 reads as false, so presence alone is not enough.
    EXPECT_FALSE(AnySourceTrueProperty(StatSourceList{{{}, &a}}, "Flag"));
}

} // namespace character_build_test
} // namespace qrn
