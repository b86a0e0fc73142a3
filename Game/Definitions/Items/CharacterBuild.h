#pragma once
// A character's effective definition: a private copy of its base actor
// definition with the changes of perks, utility items, active modifiers and
// the campaign's difficulty applied. The tables are never changed.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class ActorDefinition;
class NameIdTable;
class NamedValueList;
struct ActionChangeSet;

// The change one perk, utility item or modifier contributes.
struct StatSource
{
    mapped_const_string_ref Label; // the contributor's LocalizedNameId
    const ActionChangeSet* Set = nullptr;
};
using StatSourceList = std::vector<StatSource>;

// The campaign's crew roster: records of (crew name, weapon, utility 1,
// utility 2, hat) ids, and the names of the item ids.
struct CrewRoster
{
    const NamedValueList* Records = nullptr;
    const NameIdTable* UtilityNames = nullptr;
};

// Character name to the names of its perks.
using PerkLists = std::unordered_map<std::string, std::vector<std::string>>;

// What the build reads of a character's actor in a battle.
class CharacterBuildUnit
{
public:
    virtual ~CharacterBuildUnit() = default;
    // Names of the perks the unit holds, in its order.
    virtual std::vector<std::string> PerkNames() const = 0;
    // Number of active instances of the named modifier on the unit.
    virtual int ActiveModifierInstances(const std::string& modifier) const = 0;
};

struct CharacterBuildRequest
{
    std::string CharacterName; // the base ActorDefinition
    CrewRoster Roster;
    std::string DifficultyName;
    const PerkLists* Perks = nullptr; // used when no unit is given
    const CharacterBuildUnit* Unit = nullptr;
    bool SkipPerks = false;
    bool ForPlayer = false; // selects the player's or the enemies' health multiplier
};

// Appends the perk and utility sources to `sources` (after the caller's own)
// and returns the composed definition; null, with nothing changed, when no
// actor definition has the name. Perk, utility and difficulty names that no
// longer exist are skipped and reported through the build log.
std::shared_ptr<ActorDefinition> ComposeCharacterDefinition(const CharacterBuildRequest& request,
                                                            StatSourceList& sources);

// Sum over the sources holding the property of its integer value.
int SumSourceIntProperty(const StatSourceList& sources, const char* name);
// Every non-empty string value of the property, each whole text one element.
void CollectItemStringProperty(const StatSourceList& sources, const char* name,
                               std::unordered_set<std::string>& values);
// Whether a source holds the property with a value that converts to true.
bool AnySourceTrueProperty(const StatSourceList& sources, const char* name);

// Where skipped names are reported; standard error by default, empty to
// restore the default.
void SetCharacterBuildLog(std::function<void(const std::string&)> log);

} // namespace qrn
