/*
 * Turns item, weapon, projectile and utility definitions into finished panel strings, reading the
 * definitions without changing them. The two property functions test one field after another and
 * hand each line that applies to PropertyLines, which localizes it and sets the separator between
 * lines. Weapon figures go from raw numbers to a comparison result of 0, 1 or 2, which then picks
 * the colour mark-up. BreakOnceToFit works on such joined text and needs the same separator that
 * joined it.
 */
#include "Game/Hud/Menus/ItemInfoTexts.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "Game/Definitions/Base/BundleDefinition.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

// Only a positive value needs its sign added: to_string already writes the minus, and 0 stays a
// bare "0".
std::string Signed(int32_t value)
{
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

// Up to nine significant digits in the shortest form, signed.
std::string SignedPercent(float value)
{
    // Nine digits are enough to tell any two floats apart, and %g drops trailing zeros, so 25.0f
    // becomes "+25".
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return value > 0.0f ? std::string("+") + text : std::string(text);
}

// The form a format gives a float argument: six significant digits.
std::string PlainPercent(float value)
{
    // A fresh stream has the default precision of six, so 33.333332f reads "33.3333".
    std::ostringstream out;
    out << value;
    return out.str();
}

// The product is formed in double and rounded to float once, at the end: 0.25 gives 25.
float Percent(double fraction)
{
    return static_cast<float>(fraction * 100.0);
}

class PropertyLines
{
public:
    void Add(std::string_view key) { Append(Localize(key)); }
    void Add(std::string_view key, const std::string& argument) { Append(FormatLocalized(key, argument)); }
    const std::string& Text() const { return text_; }

private:
    void Append(const std::string& line)
    {
        // The flag decides, not whether text_ is empty: a first line that localizes to nothing
        // still counts, and the next one gets its separator.
        if (!first_)
            text_ += kPropertySeparator;
        first_ = false;
        text_ += line;
    }

    std::string text_;
    bool first_ = true;
};

// The cripple and stun lines of an on-hit list under the two keys.
void AddOnHitLines(PropertyLines& lines, const DamageInfo& damage, std::string_view crippleKey,
                   std::string_view stunKey)
{
    // Lines follow the order of the list, one for each matching entry, so a modifier listed twice
    // shows twice. Other modifiers add nothing. A chance of 0.25 is passed to the text as "25".
    for (const OnHitModifier& entry : damage.OnHit) {
        if (entry.ApplyModifier == "cripple")
            lines.Add(crippleKey, PlainPercent(Percent(entry.ApplyModifierChance)));
        else if (entry.ApplyModifier == "stun")
            lines.Add(stunKey, PlainPercent(Percent(entry.ApplyModifierChance)));
    }
}

int32_t CompareFigures(double a, double b)
{
    // The tolerance keeps rounding noise from colouring equal figures. Beyond it the result is
    // seen from a: 3.5 against 4 gives 1, 4 against 3.5 gives 2.
    if (std::fabs(a - b) < 0.001)
        return 0;
    return a < b ? 1 : 2;
}

// The index is used unchecked and must be 0 to 2. It colours the shown figure only; the neutral
// mark-up before the bracket ends that colour. With "3-5" shown against "2" the index is 2, so
// "3-5" is in the better colour and " (2)" in the neutral one.
std::string ComparedText(int32_t index, const std::string& shown, const std::string& other)
{
    std::string text(kItemTextColors[index]);
    text += shown;
    text += kItemTextColors[0];
    text += " (" + other + ")";
    return text;
}

} // namespace

const ItemDefinition* FindItemDefinition(const std::string& name)
{
    // The first hit ends the search, so a name present in two tables gives the item of the earlier
    // one.
    if (const ItemDefinition* weapon = WeaponDefinition::Find(name))
        return weapon;
    if (const ItemDefinition* utility = UtilityDefinition::Find(name))
        return utility;
    if (const ItemDefinition* treasure = TreasureDefinition::Find(name))
        return treasure;
    return HatDefinition::Find(name);
}

ItemRarity ItemRarityOf(const ItemDefinition& item)
{
    return ItemRarity{item.RarityTier, item.Rarity};
}

std::string ItemDisplayName(const ItemDefinition& item)
{
    if (item.LocalizedNameId.empty())
        return std::string();
    // Only the default and rare types add a tag; other types leave the bare name. A rare item from
    // a bundle with an icon reads as name, space, tag, then the image mark-up with no space before
    // it.
    std::string name = Localize(item.LocalizedNameId.c_str());
    if (item.Rarity == RarityType::Default)
        name += " " + Localize("weapon_default_tag");
    else if (item.Rarity == RarityType::Rare)
        name += " " + Localize("weapon_rare_tag");
    if (!item.Bundle.empty()) {
        const BundleDefinition* bundle = BundleDefinition::Find(item.Bundle.c_str());
        // A bundle name that finds no definition, or one without an icon, leaves the name as it
        // is.
        if (bundle != nullptr && !bundle->Icon.empty())
            name += "{image " + std::string(bundle->Icon.c_str()) + "}";
    }
    return name;
}

int32_t ItemSellPrice(const ItemDefinition& item, const Constants& constants)
{
    const float factor = item.Rarity == RarityType::Rare ? constants.RareItemSellValue : constants.ItemSellValue;
    // With a cost of 250 and a factor of 0.25 the product is 62.5, and the price is 62.
    return static_cast<int32_t>(std::trunc(static_cast<double>(item.Loot.Cost) * static_cast<double>(factor)));
}

int32_t ItemSellPrice(const ItemDefinition& item)
{
    // Built once, on the first call, and used only when the table lookup, repeated on each call,
    // finds no "default" entry.
    static const Constants builtIn;
    const Constants* constants = TableOf<Constants>().Find("default");
    return ItemSellPrice(item, constants != nullptr ? *constants : builtIn);
}

std::string DamageRangeText(int32_t base, int32_t extra)
{
    // The extra is the width above the base, not the upper end, so the second number is their sum.
    std::string text = std::to_string(base);
    if (extra != 0)
        text += "-" + std::to_string(base + extra);
    return text;
}

std::string WeaponDamageText(const WeaponDefinition& weapon)
{
    return DamageRangeText(weapon.Damage.Amount, weapon.Damage.AmountExtra);
}

std::string WeaponCriticalText(const WeaponDefinition& weapon)
{
    return weapon.Damage.CritAmount != 0 ? "+" + std::to_string(weapon.Damage.CritAmount) : std::string("-");
}

int32_t CompareWeaponDamage(const WeaponDefinition& shown, const WeaponDefinition& other)
{
    // Ranges are compared by their middle: 3 with an extra 2 averages 3 + 1 = 4 and so ties with a
    // flat 4.
    const auto average = [](const DamageInfo& damage) { return damage.Amount + damage.AmountExtra * 0.5; };
    return CompareFigures(average(shown.Damage), average(other.Damage));
}

int32_t CompareWeaponCritical(const WeaponDefinition& shown, const WeaponDefinition& other)
{
    // Only the bonus amount counts here; CritFactor plays no part in the comparison.
    return CompareFigures(shown.Damage.CritAmount, other.Damage.CritAmount);
}

WeaponFigureTexts WeaponFigures(const WeaponDefinition& shown, const WeaponDefinition* other)
{
    // With nothing to compare, both texts still open with the neutral mark-up, so a colour set
    // earlier in the same text does not carry over.
    if (other == nullptr) {
        return WeaponFigureTexts{std::string(kItemTextColors[0]) + WeaponDamageText(shown),
                                 std::string(kItemTextColors[0]) + WeaponCriticalText(shown)};
    }
    // The shown weapon must come first in both comparisons; swapping the arguments would swap the
    // worse and better colours.
    return WeaponFigureTexts{
        ComparedText(CompareWeaponDamage(shown, *other), WeaponDamageText(shown), WeaponDamageText(*other)),
        ComparedText(CompareWeaponCritical(shown, *other), WeaponCriticalText(shown), WeaponCriticalText(*other))};
}

std::string WeaponPropertyText(const WeaponDefinition& weapon, const ProjectileDefinition& projectile)
{
    PropertyLines lines;
    // Range is only described for projectiles whose Life is exactly 0. Both limits are inclusive:
    // 800 is short, 3000 is long, and 801 to 2999 adds no line.
    if (projectile.Life == 0.0f) {
        if (projectile.Distance <= 800.0f)
            lines.Add("weapon_property_short_range");
        else if (projectile.Distance >= 3000.0f)
            lines.Add("weapon_property_long_range");
    }
    // Several projectiles without any spread do not count as scatter fire.
    if (weapon.ProjectileCount > 1 && weapon.Spread > 0.0f)
        lines.Add("weapon_property_scatter_fire", std::to_string(weapon.ProjectileCount));
    if (weapon.RapidFireShots > 1) {
        // An offset beyond 0.05 on either side makes it a spray, otherwise the shots are a burst;
        // both lines carry the same shot count.
        const bool sprays = weapon.AngleOffsetMin < -0.05f || weapon.AngleOffsetMax > 0.05f;
        lines.Add(sprays ? "weapon_property_bullet_spray" : "weapon_property_burst_fire",
                  std::to_string(weapon.RapidFireShots));
    }
    if (weapon.Ammo > 1)
        lines.Add("weapon_property_ammo", std::to_string(weapon.Ammo));

    // Only the low eight bits of the two masks take part in the tests below.
    const int32_t stops = ToNumber(projectile.ObjectStopMask) & 0xFF;
    const int32_t bounces = ToNumber(projectile.ObjectBounceMask) & 0xFF;
    const int32_t cover = ToNumber(CollisionType::Cover);
    // Characters are judged by the stop mask alone, but cover by both masks: a projectile that
    // bounces off cover does not pierce it. The combined case is tested first so that it gives one
    // line instead of two.
    const bool passesCharacters = (stops & ToNumber(CollisionType::Actor)) == 0;
    const bool passesCover = ((stops | bounces) & cover) == 0;
    if (passesCharacters && passesCover)
        lines.Add("weapon_property_pierce_character_cover");
    else if (passesCharacters)
        lines.Add("weapon_property_pierce_characters");
    else if (passesCover)
        lines.Add("weapon_property_pierce_cover");

    if (projectile.MaxBounces == 0)
        lines.Add("weapon_property_no_ricochet");
    const float radius = projectile.Damage.DamageRadius;
    // Tested from the largest down, as a large radius also passes the smaller limits. A radius of
    // 300 gives the small area line and friendly fire; a radius of 100 gives friendly fire alone.
    if (radius >= 425.0f)
        lines.Add("weapon_property_area_large");
    else if (radius >= 325.0f)
        lines.Add("weapon_property_area_medium");
    else if (radius >= 210.0f)
        lines.Add("weapon_property_area_small");
    if (radius > 0.0f)
        lines.Add("weapon_property_friendly_fire");
    // The weapon's own effects come before the projectile's. The two lists are not merged, so a
    // stun in both gives two lines.
    AddOnHitLines(lines, weapon.Damage, "weapon_property_cripple", "weapon_property_stun");
    AddOnHitLines(lines, projectile.Damage, "weapon_property_cripple", "weapon_property_stun");
    // From 10000 up the sight counts as full; a length of exactly 300 is still too short for a
    // line.
    if (projectile.SightLineLength >= 10000.0f)
        lines.Add("weapon_property_laser_sight_full");
    else if (projectile.SightLineLength > 300.0f)
        lines.Add("weapon_property_laser_sight_short");
    if (projectile.GravityFactor > 1.0f)
        lines.Add("weapon_property_arcing_projectile");
    if (!weapon.MoveAndShoot)
        lines.Add("weapon_property_cannot_move_and_shoot");
    if (weapon.Damage.CritFactor < 0.5f) {
        // A lower factor means a higher chance, scaled so that 0.5 is 0 and 0 is 100: a factor of
        // 0.25 gives (0.5 - 0.25) * 100 * 2 = 50.
        const double chance = (0.5 - static_cast<double>(weapon.Damage.CritFactor)) * 100.0 * 2.0;
        lines.Add("weapon_property_critical_chance", PlainPercent(static_cast<float>(chance)));
    }
    return lines.Text();
}

std::string UtilityPropertyText(const UtilityDefinition& utility)
{
    const PropertyMap& properties = utility.ActionChanges.Properties;
    PropertyLines lines;
    // The default of 0 makes an absent property look the same as one set to 0, and neither gets a
    // line.
    const int32_t walk = properties.GetInt("WalkDistance", 0);
    const int32_t run = properties.GetInt("RunDistance", 0);
    if (const int32_t health = properties.GetInt("HitPoints", 0); health != 0)
        lines.Add("utility_property_health", Signed(health));
    if (walk != 0)
        lines.Add("utility_property_move", Signed(walk));
    // A run bonus equal to the walk bonus is covered by the move line: 50 and 50 give one line, 50
    // and 80 give two.
    if (run != 0 && run != walk)
        lines.Add("utility_property_run", Signed(run));
    if (const int32_t shrug = properties.GetInt("DamageShrug", 0); shrug != 0)
        lines.Add("utility_property_mend", Signed(shrug));
    // Unlike its neighbours, this line has no number, and a negative value adds nothing.
    if (properties.GetInt("JumpHeight", 0) > 0)
        lines.Add("utility_property_jump_height");
    if (const float dodge = properties.GetFloat("DodgeMelee", 0.0f); dodge != 0.0f)
        lines.Add("utility_property_dodge_melee", SignedPercent(Percent(dodge)));
    if (const int32_t back = properties.GetInt("MeleeReturnDamage", 0); back != 0)
        lines.Add("utility_property_return_melee_damage", Signed(back));

    const auto shooting = utility.ActionChanges.Damage.find(DefaultDamageKey());
    if (shooting != utility.ActionChanges.Damage.end()) {
        const DamageInfo& damage = shooting->second;
        if (damage.Amount != 0)
            lines.Add("utility_property_shoot_damage", Signed(damage.Amount));
        if (damage.CritAmount != 0)
            lines.Add("utility_property_shoot_crit_damage", Signed(damage.CritAmount));
        // A factor of 1 stands for no bonus, unlike the weapon text, which measures from 0.5. A
        // factor of 0.75 gives 1 - 0.75 = 0.25, shown as "+25".
        if (damage.CritFactor < 1.0f)
            lines.Add("utility_property_shoot_crit_chance",
                      SignedPercent(Percent(1.0 - static_cast<double>(damage.CritFactor))));
        AddOnHitLines(lines, damage, "utility_property_shoot_cripple", "utility_property_shoot_stun");
    }
    // Melee changes have their own entry and keys. Critical values in this entry produce no lines.
    const auto melee = utility.ActionChanges.Damage.find(MeleeDamageKey());
    if (melee != utility.ActionChanges.Damage.end()) {
        const DamageInfo& damage = melee->second;
        if (damage.Amount != 0)
            lines.Add("utility_property_melee_damage", Signed(damage.Amount));
        AddOnHitLines(lines, damage, "utility_property_melee_cripple", "utility_property_melee_stun");
    }
    for (const mapped_const_string_ref& name : utility.ActionChanges.Actions) {
        const ActionDefinition* action = ActionDefinition::Find(name.c_str());
        // A name that finds no action is passed over without a line.
        if (action == nullptr)
            continue;
        lines.Add(action->Free ? "utility_property_add_action_free" : "utility_property_add_action",
                  Localize(action->LocalizedNameId.c_str()));
    }
    return lines.Text();
}

std::string BreakOnceToFit(const std::string& text, const std::string& separator,
                           const std::function<bool(const std::string&)>& fits)
{
    std::vector<size_t> cuts;
    // An empty separator would match at the same position for ever, since the search advances by
    // its length.
    if (!separator.empty()) {
        for (size_t at = text.find(separator); at != std::string::npos;
             at = text.find(separator, at + separator.size()))
            cuts.push_back(at);
    }
    // Cuts are tried from the last to the first, which keeps the first line as long as possible:
    // "a - b - c" is tried as "a - b" over "c", then as "a" over "b - c". Counting k down to 1 and
    // indexing with k - 1 keeps the unsigned index from wrapping.
    for (size_t k = cuts.size(); k > 0; --k) {
        const size_t at = cuts[k - 1];
        const std::string broken = text.substr(0, at) + "\n" + text.substr(at + separator.size());
        // Only broken texts are put to fits, so a text that fits whole is still broken if a broken
        // form fits; the caller has to test the whole text first.
        if (fits(broken))
            return broken;
    }
    return text;
}

} // namespace qrn
