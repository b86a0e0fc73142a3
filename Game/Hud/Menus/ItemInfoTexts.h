#pragma once
// What the item information panels say about an item: its name with the rarity tag and bundle
// icon, its value (also what selling it pays), a weapon's damage and critical figures against
// another weapon, and the property lines of weapons and utilities. Texts carry colour and picture
// mark-up; keys without a string table show as their keys.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Game/Definitions/Items/ItemDefinition.h"

namespace qrn {

class Constants;
class ProjectileDefinition;
class UtilityDefinition;
class WeaponDefinition;

// An item's rarity as the panels colour it: a tier below 0 has no tier suffix; the type colours the
// name.
struct ItemRarity
{
    int32_t tier = -1;
    RarityType type = RarityType::Common;
};

ItemRarity ItemRarityOf(const ItemDefinition& item);

// The weapon, utility, treasure or hat of that name, tried in that order; null for none.
const ItemDefinition* FindItemDefinition(const std::string& name);

// Empty without a name key; the localized name, the default or rare tag and the bundle's icon.
std::string ItemDisplayName(const ItemDefinition& item);

// The shop cost times the sell factor of the rarity, truncated toward zero.
int32_t ItemSellPrice(const ItemDefinition& item, const Constants& constants);
// With the "default" constants, or the built-in values when there are none.
int32_t ItemSellPrice(const ItemDefinition& item);

// "3", or "3-5" for 3 and an extra 2.
std::string DamageRangeText(int32_t base, int32_t extra);
// The weapon's damage range.
std::string WeaponDamageText(const WeaponDefinition& weapon);
// "+4", or "-" without a critical bonus.
std::string WeaponCriticalText(const WeaponDefinition& weapon);

// 0 equal, 1 the shown weapon is worse, 2 it is better (index into the comparison colours).
int32_t CompareWeaponDamage(const WeaponDefinition& shown, const WeaponDefinition& other);
int32_t CompareWeaponCritical(const WeaponDefinition& shown, const WeaponDefinition& other);

// The colour mark-ups of the comparison: neutral, worse, better.
inline constexpr std::string_view kItemTextColors[3] = {"{color 0.25, 0.097, 0, 1}", "{color 0.76, 0.15, 0.18, 1}",
                                                        "{color 0.25, 0.48, 0, 1}"};

struct WeaponFigureTexts
{
    std::string damage;
    std::string critical;
};

// The damage and critical texts of the weapon panel; with another weapon, each coloured by the
// comparison and followed by the other weapon's figure in brackets.
WeaponFigureTexts WeaponFigures(const WeaponDefinition& shown, const WeaponDefinition* other);

// What separates property lines.
inline constexpr const char* kPropertySeparator = " - ";

std::string WeaponPropertyText(const WeaponDefinition& weapon, const ProjectileDefinition& projectile);
std::string UtilityPropertyText(const UtilityDefinition& utility);

// The text with at most one of its separators turned into a line break: the last one that makes
// the text fit, else none at all; the unbroken text when nothing fits.
std::string BreakOnceToFit(const std::string& text, const std::string& separator,
                           const std::function<bool(const std::string&)>& fits);

} // namespace qrn
