// The texts of the item information panels: names, prices, damage figures and their comparison,
// property lines, and the one line break of a long property text.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Game/Definitions/Base/BundleDefinition.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActionChange.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Hud/Menus/ItemInfoTexts.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/LocalizedContent.h"
#include "tests/Support/TestFont.h"

namespace qrn::test {
namespace {

// Checks the functions that turn item definitions into panel text, using a small English text
// table in place of the game's own. The fixture loads these texts and keeps the definition tables
// empty around each test, so a test sees the bundles, constants and actions it defines itself.
// Most tests run a list of cases, each of which builds a fresh definition, changes a few fields
// and compares the whole resulting string. The last two tests cover the line break, first with a
// plain character count and then with a real text layout.
constexpr const char* kItemTexts = "pistol_name\tPistol\n"
                                   "weapon_default_tag\tStandard\n"
                                   "weapon_rare_tag\tRare\n"
                                   "weapon_property_short_range\tShort range\n"
                                   "weapon_property_long_range\tLong range\n"
                                   "weapon_property_scatter_fire\tScatter %1%\n"
                                   "weapon_property_bullet_spray\tSpray %1%\n"
                                   "weapon_property_burst_fire\tBurst %1%\n"
                                   "weapon_property_ammo\tAmmo %1%\n"
                                   "weapon_property_pierce_character_cover\tPierce all\n"
                                   "weapon_property_pierce_characters\tPierce characters\n"
                                   "weapon_property_pierce_cover\tPierce cover\n"
                                   "weapon_property_no_ricochet\tNo ricochet\n"
                                   "weapon_property_area_large\tArea large\n"
                                   "weapon_property_area_medium\tArea medium\n"
                                   "weapon_property_area_small\tArea small\n"
                                   "weapon_property_friendly_fire\tFriendly fire\n"
                                   "weapon_property_cripple\tCripple %1%%%\n"
                                   "weapon_property_stun\tStun %1%%%\n"
                                   "weapon_property_laser_sight_full\tSight full\n"
                                   "weapon_property_laser_sight_short\tSight short\n"
                                   "weapon_property_arcing_projectile\tArcing\n"
                                   "weapon_property_cannot_move_and_shoot\tStand to shoot\n"
                                   "weapon_property_critical_chance\tCritical %1%%%\n"
                                   "utility_property_health\tHealth %1%\n"
                                   "utility_property_move\tMove %1%\n"
                                   "utility_property_run\tRun %1%\n"
                                   "utility_property_mend\tMend %1%\n"
                                   "utility_property_jump_height\tJump\n"
                                   "utility_property_dodge_melee\tDodge %1%%%\n"
                                   "utility_property_return_melee_damage\tReturn %1%\n"
                                   "utility_property_shoot_damage\tShoot %1%\n"
                                   "utility_property_shoot_crit_damage\tShoot crit %1%\n"
                                   "utility_property_shoot_crit_chance\tShoot crit chance %1%%%\n"
                                   "utility_property_shoot_cripple\tShoot cripple %1%%%\n"
                                   "utility_property_shoot_stun\tShoot stun %1%%%\n"
                                   "utility_property_melee_damage\tMelee %1%\n"
                                   "utility_property_melee_cripple\tMelee cripple %1%%%\n"
                                   "utility_property_melee_stun\tMelee stun %1%%%\n"
                                   "utility_property_add_action\tAdds %1%\n"
                                   "utility_property_add_action_free\tAdds free %1%\n"
                                   "action_kick_name\tKick\n"
                                   "action_dash_name\tDash\n";

// The tables are emptied before and after a test, as they outlast the fixture; the price test
// depends on finding no constants at first.
class ItemInfoTextsTest : public ::testing::Test
{
protected:
    ItemInfoTextsTest() { ClearTables(); }
    ~ItemInfoTextsTest() override { ClearTables(); }

    static void ClearTables()
    {
        TableOf<BundleDefinition>().Clear();
        TableOf<Constants>().Clear();
        TableOf<ActionDefinition>().Clear();
    }

    // A projectile that shows no line of its own: it flies for a while, stops at characters,
    // bounces off cover and ricochets.
    static ProjectileDefinition QuietProjectile()
    {
        ProjectileDefinition projectile;
        // A life above zero keeps the projectile from counting as instant, and the short and long
        // range lines are written for instant ones only.
        projectile.Life = 1.0f;
        return projectile;
    }

    // In these texts %1% takes the value and %% prints a percent sign, so "Cripple %1%%%" with 25
    // reads "Cripple 25%".
    LocalizedContent texts_{{{"en", kItemTexts}}};
};

TEST_F(ItemInfoTextsTest, DisplayNameAddsTheRarityTagAndTheBundleIcon)
{
    Define<BundleDefinition>("dlc").Icon = mapped_const_string_ref::Intern("icon_dlc");
    // A bundle without an icon adds nothing to the name, just like a bundle that is not defined.
    Define<BundleDefinition>("plain");
    // Common and Money get no tag, while Default and Rare each get theirs. An item without a name
    // key yields an empty text even if it is rare and from a bundle with an icon.
    struct Case
    {
        const char* nameKey;
        RarityType rarity;
        const char* bundle;
        const char* expected;
    } const cases[] = {
        {"", RarityType::Rare, "dlc", ""},
        {"pistol_name", RarityType::Common, "", "Pistol"},
        {"pistol_name", RarityType::Default, "", "Pistol Standard"},
        {"pistol_name", RarityType::Rare, "", "Pistol Rare"},
        {"pistol_name", RarityType::Money, "", "Pistol"},
        {"pistol_name", RarityType::Common, "dlc", "Pistol{image icon_dlc}"},
        {"pistol_name", RarityType::Common, "plain", "Pistol"},
        {"pistol_name", RarityType::Common, "unknown_bundle", "Pistol"},
        // No table entry: the name is empty, the tag and icon still follow.
        {"no_such_key", RarityType::Rare, "dlc", " Rare{image icon_dlc}"},
    };
    for (const Case& c : cases) {
        WeaponDefinition item;
        item.LocalizedNameId = mapped_const_string_ref::Intern(c.nameKey);
        item.Rarity = c.rarity;
        item.Bundle = mapped_const_string_ref::Intern(c.bundle);
        EXPECT_EQ(ItemDisplayName(item), c.expected) << c.nameKey << " " << ToNumber(c.rarity) << " " << c.bundle;
    }
}

TEST_F(ItemInfoTextsTest, SellPriceTruncatesTheCostTimesTheFactorOfTheRarity)
{
    // Rare items use the rare factor and the other rarities the common one: 99 as Money gives 49
    // with 0.5, where 0.125 would give 12. Fractions are cut off, so 49.5 becomes 49 and 1.125
    // becomes 1. The cost of 2000000000 is exact as a float and still fits an int32_t, so a factor
    // of 1 must return it unchanged.
    struct Case
    {
        int32_t cost;
        RarityType rarity;
        float common;
        float rare;
        int32_t expected;
    } const cases[] = {
        {100, RarityType::Rare, 0.5f, 0.75f, 75},
        {100, RarityType::Common, 0.5f, 0.75f, 50},
        {99, RarityType::Default, 0.5f, 0.75f, 49},
        {99, RarityType::Money, 0.5f, 0.125f, 49},
        {9, RarityType::Rare, 0.5f, 0.125f, 1},
        {0, RarityType::Rare, 0.5f, 0.75f, 0},
        // Toward zero, not down.
        {-3, RarityType::Common, 0.5f, 0.75f, -1},
        // 0.3f is a hair above 0.3: 10 x it stays 3.
        {10, RarityType::Common, 0.3f, 0.75f, 3},
        {2000000000, RarityType::Common, 1.0f, 0.75f, 2000000000},
    };
    for (const Case& c : cases) {
        // Passed in directly, so these cases do not depend on the constants table.
        Constants constants;
        constants.ItemSellValue = c.common;
        constants.RareItemSellValue = c.rare;
        WeaponDefinition item;
        item.Loot.Cost = c.cost;
        item.Rarity = c.rarity;
        EXPECT_EQ(ItemSellPrice(item, constants), c.expected) << c.cost << " " << ToNumber(c.rarity);
    }
}

TEST_F(ItemInfoTextsTest, SellPriceReadsTheDefaultConstantsOrTheBuiltInOnes)
{
    WeaponDefinition item;
    item.Loot.Cost = 100;
    item.Rarity = RarityType::Rare;
    EXPECT_EQ(ItemSellPrice(item), 12); // 100 x 0.125 without any constants
    // Defined after the first price was read: the second call has to look the constants up again
    // and not keep the earlier factor.
    Define<Constants>("default").RareItemSellValue = 0.75f;
    EXPECT_EQ(ItemSellPrice(item), 75);
}

// The damage runs from amount to amount plus extra, and its average is amount plus half of extra:
// 3 and 2 show as 3-5 with an average of 4.
WeaponDefinition WeaponWith(int32_t amount, int32_t extra, int32_t crit)
{
    WeaponDefinition weapon;
    weapon.Damage.Amount = amount;
    weapon.Damage.AmountExtra = extra;
    weapon.Damage.CritAmount = crit;
    return weapon;
}

TEST_F(ItemInfoTextsTest, DamageFiguresAreColouredByTheComparison)
{
    // The comparison functions return an index into these colours: 0 for equal, 1 for worse, 2 for
    // better. Copies as std::string let the expected texts be joined with +.
    const std::string neutral(kItemTextColors[0]);
    const std::string worse(kItemTextColors[1]);
    const std::string better(kItemTextColors[2]);
    // The shown weapon's figure takes the colour of the comparison, and the other's follows in
    // brackets in the neutral one. A critical amount of 0 is written as a dash.
    struct Case
    {
        WeaponDefinition shown;
        WeaponDefinition other;
        // The damage index compares averages with their halves: 5 with an extra 1 averages 5.5 and
        // beats 5, and -2 with an extra 3 averages -0.5 and loses to 0. Cut to whole numbers, both
        // pairs would be equal.
        int32_t damageIndex;
        int32_t criticalIndex;
        std::string damage;
        std::string critical;
    } const cases[] = {
        // Same average damage (4.0) although the amounts differ.
        {WeaponWith(3, 2, 0), WeaponWith(4, 0, 0), 0, 0, neutral + "3-5" + neutral + " (4)",
         neutral + "-" + neutral + " (-)"},
        {WeaponWith(2, 0, 1), WeaponWith(3, 0, 4), 1, 1, worse + "2" + neutral + " (3)",
         worse + "+1" + neutral + " (+4)"},
        {WeaponWith(5, 1, 4), WeaponWith(5, 0, 0), 2, 2, better + "5-6" + neutral + " (5)",
         better + "+4" + neutral + " (-)"},
        // Average -0.5 against 0.
        {WeaponWith(-2, 3, 0), WeaponWith(0, 0, 0), 1, 0, worse + "-2-1" + neutral + " (0)",
         neutral + "-" + neutral + " (-)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareWeaponDamage(c.shown, c.other), c.damageIndex) << c.damage;
        EXPECT_EQ(CompareWeaponCritical(c.shown, c.other), c.criticalIndex) << c.critical;
        const WeaponFigureTexts texts = WeaponFigures(c.shown, &c.other);
        EXPECT_EQ(texts.damage, c.damage);
        EXPECT_EQ(texts.critical, c.critical);
    }
    // Without another weapon there is nothing in brackets, and the figures stay neutral.
    const WeaponFigureTexts alone = WeaponFigures(WeaponWith(3, 2, 4), nullptr);
    EXPECT_EQ(alone.damage, neutral + "3-5");
    EXPECT_EQ(alone.critical, neutral + "+4");
}

// Lines are joined by " - " in a fixed order, and a property whose rule is not met leaves no gap
// or stray separator.
TEST_F(ItemInfoTextsTest, WeaponPropertyLinesFollowTheirRulesInOrder)
{
    const auto cover = CollisionType::Cover;
    // Several cases sit on or near a limit. An instant shot is short at 800 and long at 3000, with
    // nothing at 1000. A radius of 425 is large, 325 medium and 300 small; at 200 the area line is
    // gone but friendly fire stays. A sight line of 300 shows nothing and 301 is short.
    struct Case
    {
        // Names the case in a failure message, as several cases expect the same text.
        const char* what;
        // Starts from a default weapon and the quiet projectile, so the expected text comes from
        // the fields set here. Scatter needs several projectiles and a spread. Three rapid shots
        // with offsets from -0.05 to 0.05 are a burst, and with an upper offset of 0.06 a spray.
        std::function<void(WeaponDefinition&, ProjectileDefinition&)> change;
        // Piercing follows from the stop and bounce masks together: what appears in neither is
        // pierced. With Door and Cover in them characters are missing, with Actor and Door cover
        // is missing, and with both empty everything is pierced. Hard cover alone in the stop mask
        // already counts as cover.
        const char* expected;
    } const cases[] = {
        {"nothing", [](WeaponDefinition&, ProjectileDefinition&) {}, ""},
        {"instant, mid range", [](auto&, auto& p) { p.Life = 0.0f, p.Distance = 1000.0f; }, ""},
        {"instant, 800", [](auto&, auto& p) { p.Life = 0.0f, p.Distance = 800.0f; }, "Short range"},
        {"instant, 3000", [](auto&, auto& p) { p.Life = 0.0f, p.Distance = 3000.0f; }, "Long range"},
        {"timed flight, 3000", [](auto&, auto& p) { p.Distance = 3000.0f; }, ""},
        {"scatter", [](auto& w, auto&) { w.ProjectileCount = 4, w.Spread = 0.2f; }, "Scatter 4"},
        {"several without spread", [](auto& w, auto&) { w.ProjectileCount = 4; }, ""},
        {"burst", [](auto& w, auto&) { w.RapidFireShots = 3, w.AngleOffsetMin = -0.05f, w.AngleOffsetMax = 0.05f; },
         "Burst 3"},
        {"spray", [](auto& w, auto&) { w.RapidFireShots = 3, w.AngleOffsetMin = 0.0f, w.AngleOffsetMax = 0.06f; },
         "Spray 3"},
        {"ammo", [](auto& w, auto&) { w.Ammo = 2; }, "Ammo 2"},
        {"pierces both", [](auto&, auto& p) { p.ObjectStopMask = p.ObjectBounceMask = CollisionType::None; },
         "Pierce all"},
        {"pierces characters",
         [cover](auto&, auto& p) { p.ObjectStopMask = CollisionType::Door, p.ObjectBounceMask = cover; },
         "Pierce characters"},
        {"pierces cover",
         [](auto&, auto& p) { p.ObjectStopMask = CollisionType::Actor, p.ObjectBounceMask = CollisionType::Door; },
         "Pierce cover"},
        {"stops on hard cover",
         [](auto&, auto& p) { p.ObjectStopMask = CollisionType::CoverHard, p.ObjectBounceMask = CollisionType::None; },
         "Pierce characters"},
        {"no ricochet", [](auto&, auto& p) { p.MaxBounces = 0; }, "No ricochet"},
        {"radius 425", [](auto&, auto& p) { p.Damage.DamageRadius = 425.0f; }, "Area large - Friendly fire"},
        {"radius 325", [](auto&, auto& p) { p.Damage.DamageRadius = 325.0f; }, "Area medium - Friendly fire"},
        {"radius 300", [](auto&, auto& p) { p.Damage.DamageRadius = 300.0f; }, "Area small - Friendly fire"},
        {"radius 200", [](auto&, auto& p) { p.Damage.DamageRadius = 200.0f; }, "Friendly fire"},
        {"on hit",
         [](auto& w, auto& p) {
             // Chances are stored as fractions and shown as whole percents, so 0.3 reads 30%.
             w.Damage.OnHit.push_back({mapped_const_string_ref::Intern("stun"), 0.3f});
             // An effect without a line of its own is left out, even at full chance.
             w.Damage.OnHit.push_back({mapped_const_string_ref::Intern("burn"), 1.0f});
             // Effects of the projectile are listed after those of the weapon.
             p.Damage.OnHit.push_back({mapped_const_string_ref::Intern("cripple"), 0.25f});
         },
         "Stun 30% - Cripple 25%"},
        {"sight 10000", [](auto&, auto& p) { p.SightLineLength = 10000.0f; }, "Sight full"},
        {"sight 301", [](auto&, auto& p) { p.SightLineLength = 301.0f; }, "Sight short"},
        {"sight 300", [](auto&, auto& p) { p.SightLineLength = 300.0f; }, ""},
        {"arcing", [](auto&, auto& p) { p.GravityFactor = 1.5f; }, "Arcing"},
        {"stand", [](auto& w, auto&) { w.MoveAndShoot = false; }, "Stand to shoot"},
        {"crit factor 0.5", [](auto& w, auto&) { w.Damage.CritFactor = 0.5f; }, ""},
        {"crit factor 0.25", [](auto& w, auto&) { w.Damage.CritFactor = 0.25f; }, "Critical 50%"},
        {"crit factor 0.1", [](auto& w, auto&) { w.Damage.CritFactor = 0.1f; }, "Critical 80%"},
        {"all in order",
         [](auto& w, auto& p) {
             // Two shots count as a spray here although no angle offset is set, so the default
             // offsets do not make a burst.
             p.Life = 0.0f, p.Distance = 100.0f, w.ProjectileCount = 2, w.Spread = 1.0f, w.RapidFireShots = 2;
             w.Ammo = 3, p.MaxBounces = 0, p.Damage.DamageRadius = 500.0f, p.GravityFactor = 2.0f;
             // The critical chance is the share by which the factor lies under 0.5, or 1 minus
             // twice the factor: 0.25 gives 50%, 0.1 gives 80%, and 0 gives 100%. At 0.5 there is
             // no line.
             w.MoveAndShoot = false, w.Damage.CritFactor = 0.0f;
         },
         "Short range - Scatter 2 - Spray 2 - Ammo 3 - No ricochet - Area large - Friendly fire - Arcing - "
         "Stand to shoot - Critical 100%"},
    };
    for (const Case& c : cases) {
        WeaponDefinition weapon;
        // Built anew for each case, so no change carries over into the next.
        ProjectileDefinition projectile = QuietProjectile();
        c.change(weapon, projectile);
        EXPECT_EQ(WeaponPropertyText(weapon, projectile), c.expected) << c.what;
    }
}

TEST_F(ItemInfoTextsTest, UtilityPropertyLinesFollowTheirRulesInOrder)
{
    // The actions are looked up by name when the text is made, so both are defined before the
    // cases run.
    ActionDefinition& kick = Define<ActionDefinition>("kick");
    kick.LocalizedNameId = mapped_const_string_ref::Intern("action_kick_name");
    ActionDefinition& dash = Define<ActionDefinition>("dash");
    dash.LocalizedNameId = mapped_const_string_ref::Intern("action_dash_name");
    // A free action uses the second of the two texts for added actions.
    dash.Free = true;
    // Property values are shown with their sign. The run line appears only where the run change
    // differs from the walk change: 2 and 2 give "Move +2", while 2 and 3 give both lines. A run
    // change alone, without a walk change, gives the run line. Jump has no number and needs a
    // positive value.
    struct Case
    {
        const char* what;
        std::function<void(ActionChangeSet&)> change;
        const char* expected;
    } const cases[] = {
        {"nothing", [](ActionChangeSet&) {}, ""},
        {"walk 2 run 2",
         [](ActionChangeSet& s) {
             s.Properties["WalkDistance"] = Variant(2), s.Properties["RunDistance"] = Variant(2);
         },
         "Move +2"},
        {"walk 2 run 3",
         [](ActionChangeSet& s) {
             s.Properties["WalkDistance"] = Variant(2), s.Properties["RunDistance"] = Variant(3);
         },
         "Move +2 - Run +3"},
        {"run only", [](ActionChangeSet& s) { s.Properties["RunDistance"] = Variant(-1); }, "Run -1"},
        {"health and mend",
         [](ActionChangeSet& s) { s.Properties["HitPoints"] = Variant(-2), s.Properties["DamageShrug"] = Variant(1); },
         "Health -2 - Mend +1"},
        {"jump", [](ActionChangeSet& s) { s.Properties["JumpHeight"] = Variant(1); }, "Jump"},
        {"no jump", [](ActionChangeSet& s) { s.Properties["JumpHeight"] = Variant(-1); }, ""},
        {"dodge", [](ActionChangeSet& s) { s.Properties["DodgeMelee"] = Variant(0.1f); }, "Dodge +10%"},
        {"dodge lost", [](ActionChangeSet& s) { s.Properties["DodgeMelee"] = Variant(-0.25f); }, "Dodge -25%"},
        {"return", [](ActionChangeSet& s) { s.Properties["MeleeReturnDamage"] = Variant(3); }, "Return +3"},
        {"shooting",
         [](ActionChangeSet& s) {
             // Indexing creates the entry with default values. The case "shooting untouched" does
             // just that and expects no text.
             DamageInfo& damage = s.Damage[DefaultDamageKey()];
             // The critical factor of a change is shown as it is, so 0.5 reads +50%; for a weapon
             // the same 0.5 gives no line.
             damage.Amount = 1, damage.CritAmount = 2, damage.CritFactor = 0.5f;
             // Effect chances carry no plus sign, unlike the amounts before them.
             damage.OnHit.push_back({mapped_const_string_ref::Intern("cripple"), 0.5f});
             damage.OnHit.push_back({mapped_const_string_ref::Intern("stun"), 0.1f});
         },
         "Shoot +1 - Shoot crit +2 - Shoot crit chance +50% - Shoot cripple 50% - Shoot stun 10%"},
        {"shooting untouched", [](ActionChangeSet& s) { s.Damage[DefaultDamageKey()]; }, ""},
        {"melee",
         [](ActionChangeSet& s) {
             DamageInfo& damage = s.Damage[MeleeDamageKey()];
             // The critical factor is set on purpose, as melee has no line for it, and the text
             // goes straight from the amount to the stun chance.
             damage.Amount = -1, damage.CritFactor = 0.5f;
             damage.OnHit.push_back({mapped_const_string_ref::Intern("stun"), 1.0f});
         },
         "Melee -1 - Melee stun 100%"},
        {"actions",
         [](ActionChangeSet& s) {
             // The name "gone" is not defined and has to be skipped without disturbing its
             // neighbours.
             s.Actions = {mapped_const_string_ref::Intern("kick"), mapped_const_string_ref::Intern("gone"),
                          mapped_const_string_ref::Intern("dash")};
         },
         "Adds Kick - Adds free Dash"},
        {"order",
         [](ActionChangeSet& s) {
             // Filled in the exact reverse of the printed order, from actions back to health, so
             // the result cannot come from the order of filling.
             s.Actions = {mapped_const_string_ref::Intern("kick")};
             s.Damage[MeleeDamageKey()].Amount = 2;
             s.Damage[DefaultDamageKey()].Amount = 1;
             s.Properties["MeleeReturnDamage"] = Variant(1), s.Properties["JumpHeight"] = Variant(1);
             // A walk change of 1 with no run change gives the move line and no run line.
             s.Properties["WalkDistance"] = Variant(1), s.Properties["HitPoints"] = Variant(1);
         },
         "Health +1 - Move +1 - Jump - Return +1 - Shoot +1 - Melee +2 - Adds Kick"},
    };
    for (const Case& c : cases) {
        // A new utility for each case, since the change sets are filled by adding to them.
        UtilityDefinition utility;
        c.change(utility.ActionChanges);
        EXPECT_EQ(UtilityPropertyText(utility), c.expected) << c.what;
    }
}

// Separators are tried from the last to the first, and the first candidate that fits wins, which
// keeps the first line as long as possible.
TEST_F(ItemInfoTextsTest, TheLastSeparatorThatFitsBreaksTheLine)
{
    // With ten characters to a line, breaking "aaaaaaa - b - cc" at the last separator leaves
    // eleven in the first line, so the earlier one is taken, giving seven and six. Twelve letters
    // before the sole separator never fit, and the text comes back unbroken, as does one without a
    // separator.
    struct Case
    {
        const char* text;
        size_t lineLength;
        const char* expected;
    } const cases[] = {
        {"aaaa - bb - cc", 10, "aaaa - bb\ncc"},
        {"aaaaaaa - b - cc", 10, "aaaaaaa\nb - cc"},
        {"aaaaaaaaaaaa - b", 10, "aaaaaaaaaaaa - b"},
        {"no separator at all", 5, "no separator at all"},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        // Collects the candidates offered to the predicate, to check their form afterwards.
        std::vector<std::string> tried;
        // Stands in for a text layout: a candidate fits if none of its lines is longer than the
        // case allows. A line of exactly that length still fits.
        const auto fits = [&](const std::string& candidate) {
            tried.push_back(candidate);
            size_t start = 0;
            // Has no end condition of its own; the loop is left at the first line that is too long
            // or after the last line.
            for (size_t end = candidate.find('\n');; end = candidate.find('\n', start)) {
                // The last line has no newline behind it, so its end is the end of the text.
                const size_t length = (end == std::string::npos ? candidate.size() : end) - start;
                if (length > c.lineLength)
                    return false;
                if (end == std::string::npos)
                    return true;
                start = end + 1;
            }
        };
        EXPECT_EQ(BreakOnceToFit(c.text, " - ", fits), c.expected) << c.text;
        // Each candidate holds exactly one break, so the predicate is never asked about the
        // unbroken text, and no second break is tried.
        for (const std::string& candidate : tried)
            EXPECT_EQ(std::count(candidate.begin(), candidate.end(), '\n'), 1) << candidate;
    }
}

TEST_F(ItemInfoTextsTest, LineBreakFittingWithARealFont)
{
    // Ten glyphs of 8 pixels to a line, two lines of 20.
    const testing::TestFont font(20);
    const fpRect rect(0.0f, 0.0f, 80.0f, 40.0f);
    // Text that cannot be laid out at all, or that runs over the rectangle, counts as not fitting.
    const auto fits = [&](const std::string& candidate) {
        std::string error;
        boost::intrusive_ptr<TextLayout> layout(
            TextLayout::CreateFitted(rect, 1.0f, 1.0f, 0, nullptr, font.font.get(), candidate, 0, 0, &error));
        return layout != nullptr && !layout->overflow;
    };
    // Its 21 characters are one more than two full lines can hold.
    EXPECT_FALSE(fits("aaaaaaaaa - bbbb - cc"));
    // Two lines of exactly ten glyphs fill the rectangle completely and still fit.
    EXPECT_TRUE(fits("aaaaaaaaaa\nbbbbbbbbbb"));
    // Breaking at the last separator would leave 16 characters before the break, too many for one
    // line. The first separator leaves nine on either side.
    EXPECT_EQ(BreakOnceToFit("aaaaaaaaa - bbbb - cc", " - ", fits), "aaaaaaaaa\nbbbb - cc");
}

} // namespace
} // namespace qrn::test
