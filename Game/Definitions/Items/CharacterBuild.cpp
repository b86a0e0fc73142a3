/*
 * Builds the definition a character fights with. ComposeCharacterDefinition copies the base actor,
 * appends perk and utility sources to the caller's list, folds that list into the copy and then
 * scales hit points for the difficulty. The list must be complete before it is applied, because
 * nothing goes back to a source added later. Each source may point to a change set, whose
 * properties are summed, multiplied or collected by name. Unknown perk, utility and difficulty
 * names are reported and skipped.
 */
#include "Game/Definitions/Items/CharacterBuild.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/NameIdTable.h"
#include "Game/Definitions/Base/NamedValueList.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"

namespace qrn {
namespace {

// Held in a function so the log exists on first use, whatever the order in which other statics are
// initialised.
std::function<void(const std::string&)>& BuildLog()
{
    static std::function<void(const std::string&)> log;
    return log;
}

void Report(const std::string& line)
{
    if (BuildLog()) {
        BuildLog()(line);
    } else {
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning, line);
    }
}

// A source without a change set acts like one that lacks the property.
const Variant* FindProperty(const StatSource& source, const char* name)
{
    return source.Set ? source.Set->Properties.Find(name) : nullptr;
}

double SumFloat(const StatSourceList& sources, const char* name)
{
    double sum = 0.0;
    for (const StatSource& source : sources) {
        if (const Variant* value = FindProperty(source, name))
            sum += value->ToFloat();
    }
    return sum;
}

double Product(const StatSourceList& sources, const char* name)
{
    double product = 1.0;
    for (const StatSource& source : sources) {
        if (const Variant* value = FindProperty(source, name))
            product *= value->ToFloat();
    }
    return product;
}

void AddFloat(float& field, const StatSourceList& sources, const char* name)
{
    // The sum is kept in double and narrowed once, after the field is added.
    field = static_cast<float>(field + SumFloat(sources, name));
}

void Multiply(float& field, const StatSourceList& sources, const char* name)
{
    field = static_cast<float>(field * Product(sources, name));
}

// Adds the integer sum; results below 1 become 0.
void AddCount(int32_t& field, const StatSourceList& sources, const char* name)
{
    // A field of 2 with sources summing to -3 reaches -1 and is stored as 0.
    field += SumSourceIntProperty(sources, name);
    if (field < 1)
        field = 0;
}

int32_t PerDifficulty(const std::vector<int32_t>& list, std::size_t k)
{
    // A difficulty past the end takes the last value: for {10, 20}, k = 3 gives 20. The list must
    // not be empty, because size() - 1 would wrap around.
    return list[std::min(k, list.size() - 1)];
}

void AddPerkSources(const CharacterBuildRequest& request, StatSourceList& sources)
{
    std::vector<std::string> names;
    // A unit's own perk list wins over the request's; a character absent from the latter simply
    // has no perks.
    if (request.Unit) {
        names = request.Unit->PerkNames();
    } else if (request.Perks) {
        const auto found = request.Perks->find(request.CharacterName);
        if (found != request.Perks->end())
            names = found->second;
    }
    for (const std::string& name : names) {
        const PerkDefinition* perk = TableOf<PerkDefinition>().Find(name);
        if (!perk) {
            Report("Character build: unknown perk '" + name + "' of '" + request.CharacterName + "' skipped");
            continue;
        }
        if (perk->Manual)
            continue;
        const StatSource source{perk->LocalizedNameId, &perk->ActionChanges};
        // A perk tied to a modifier counts once per active instance, so 3 instances of a +2
        // HitPoints perk add 6. Without a unit there are no instances to count and the perk adds
        // nothing.
        if (perk->UseModifier.empty()) {
            sources.push_back(source);
        } else if (request.Unit) {
            const int instances = request.Unit->ActiveModifierInstances(perk->UseModifier.c_str());
            for (int i = 0; i < instances; ++i)
                sources.push_back(source);
        }
    }
}

void AddUtilitySources(const CharacterBuildRequest& request, StatSourceList& sources)
{
    if (!request.Roster.Records)
        return;
    const NamedValue* record = request.Roster.Records->Find(request.CharacterName);
    if (!record)
        return;
    // The two utility slots of the record; an id of 0 is an empty slot.
    for (const uint32_t id : {record->Values[1], record->Values[2]}) {
        if (id == 0)
            continue;
        const std::string name = request.Roster.UtilityNames ? request.Roster.UtilityNames->GetName(id) : "";
        const UtilityDefinition* utility = TableOf<UtilityDefinition>().Find(name);
        if (!utility) {
            Report("Character build: unknown utility '" + name + "' of '" + request.CharacterName + "' skipped");
            continue;
        }
        sources.push_back({utility->LocalizedNameId, &utility->ActionChanges});
    }
}

void ApplySources(const StatSourceList& sources, ActorDefinition& actor)
{
    // Changes can be negative, so the total is held at 1 or more.
    actor.HitPoints = std::max(actor.HitPoints + SumSourceIntProperty(sources, "HitPoints"), 1);
    Multiply(actor.ExpMultiplier, sources, "ExpMultiplier");
    AddCount(actor.DamageShrug, sources, "DamageShrug");
    Multiply(actor.HurtMultiplier, sources, "HurtMultiplier");
    AddCount(actor.JumpHeight, sources, "JumpHeight");
    AddFloat(actor.RunDistance, sources, "RunDistance");
    AddFloat(actor.WalkDistance, sources, "WalkDistance");
    AddFloat(actor.DodgeMelee, sources, "DodgeMelee");
    AddCount(actor.MeleeReturnDamage, sources, "MeleeReturnDamage");
    Multiply(actor.AimShakeAmplitude, sources, "AimShakeAmplitude");
    AddFloat(actor.WalkSpeed, sources, "WalkSpeed");
    CollectItemStringProperty(sources, "ImmuneTo", actor.ImmuneTo);
    for (const StatSource& source : sources) {
        if (source.Set) {
            // Appended without removing duplicates, so a source listed twice adds its classes
            // twice.
            actor.WeaponClasses.insert(actor.WeaponClasses.end(), source.Set->WeaponClasses.begin(),
                                       source.Set->WeaponClasses.end());
        }
    }
}

void ApplyDifficulty(const CharacterBuildRequest& request, ActorDefinition& actor)
{
    const auto& table = TableOf<DifficultyDefinition>();
    const std::ptrdiff_t position = table.FindIndex(request.DifficultyName);
    if (position < 0) {
        Report("Character build: unknown difficulty '" + request.DifficultyName + "' skipped");
        return;
    }
    // The position in the difficulty table doubles as the index into the per-difficulty lists, so
    // reordering that table changes which values are picked.
    const std::size_t k = static_cast<std::size_t>(position);
    const DifficultyDefinition& difficulty = table.At(k);
    if (!actor.HitPointsList.empty())
        actor.HitPoints = PerDifficulty(actor.HitPointsList, k);
    if (!actor.WeaponDamageOverride.empty())
        actor.WeaponDamageOverrideValue = PerDifficulty(actor.WeaponDamageOverride, k);
    if (!actor.MeleeDamageOverride.empty())
        actor.MeleeDamageOverrideValue = PerDifficulty(actor.MeleeDamageOverride, k);

    // Single precision, so 1.1 x 10 gives 11 and not 12 when rounded up.
    const float hitPoints = static_cast<float>(actor.HitPoints);
    // Fractions go down for the player and up for enemies: 10 hit points at 1.25 make 12.5, stored
    // as 12 or 13.
    const float scaled = request.ForPlayer ? std::trunc(difficulty.PlayerHealthMultiplier * hitPoints)
                                           : std::ceil(difficulty.EnemyHealthMultiplier * hitPoints);
    // Keeps at least 1 hit point, even with a multiplier of 0.
    actor.HitPoints = scaled <= 1.0f ? 1 : static_cast<int32_t>(scaled);
}

} // namespace

std::shared_ptr<ActorDefinition> ComposeCharacterDefinition(const CharacterBuildRequest& request,
                                                            StatSourceList& sources)
{
    const ActorDefinition* base = TableOf<ActorDefinition>().Find(request.CharacterName);
    if (!base)
        return {};
    auto actor = std::make_shared<ActorDefinition>(*base);
    // SkipPerks leaves out perks alone; utilities still apply. Perks go into the list ahead of
    // utilities.
    if (!request.SkipPerks)
        AddPerkSources(request, sources);
    AddUtilitySources(request, sources);
    ApplySources(sources, *actor);
    ApplyDifficulty(request, *actor);
    return actor;
}

int SumSourceIntProperty(const StatSourceList& sources, const char* name)
{
    int sum = 0;
    for (const StatSource& source : sources) {
        if (const Variant* value = FindProperty(source, name))
            sum += value->ToInt();
    }
    return sum;
}

void CollectItemStringProperty(const StatSourceList& sources, const char* name, std::unordered_set<std::string>& values)
{
    for (const StatSource& source : sources) {
        const Variant* value = FindProperty(source, name);
        if (!value)
            continue;
        // The set holds a text once, however many sources give it.
        std::string text = value->ToString();
        if (!text.empty())
            values.insert(std::move(text));
    }
}

bool AnySourceTrueProperty(const StatSourceList& sources, const char* name)
{
    for (const StatSource& source : sources) {
        const Variant* value = FindProperty(source, name);
        // One true value decides; a false from another source can't cancel it.
        if (value && value->ToBool())
            return true;
    }
    return false;
}

void SetCharacterBuildLog(std::function<void(const std::string&)> log)
{
    BuildLog() = std::move(log);
}

} // namespace qrn
