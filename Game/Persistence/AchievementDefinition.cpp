/*
 * Fills achievement and counter definitions from XML and offers their tables to the definition
 * catalogue. Plain values go through field readers, while an achievement's counter list is walked
 * by hand because its elements repeat.
 */
#include "Game/Persistence/AchievementDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(AchievementCounterDefinition)
QRN_DEFINE_DEFINITION_TABLE(AchievementDefinition)

namespace {

// The target of an achievement counter that names none.
constexpr int32_t kDefaultCounterTarget = 1;

const FieldRow<AchievementCounterDefinition> kCounterFields[] = {
    Field<&AchievementCounterDefinition::TrackSpan>("TrackSpan").Otherwise(CounterTrackSpan::Profile),
    Field<&AchievementCounterDefinition::Op>("Op"),
    Field<&AchievementCounterDefinition::MaxValue>("MaxValue"),
};

} // namespace

CounterTrackSpan ParseCounterTrackSpan(const char* text)
{
    return ParseWord<CounterTrackSpan>(text, CounterTrackSpan::Profile);
}

void AchievementCounterDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kCounterFields);
}

void AchievementDefinition::Read(pugi::xml_node element)
{
    ReadField(element, "PsId", nullptr, PsId);
    const pugi::xml_node counters = element.child("Counters");
    for (pugi::xml_node counter = counters.child("Counter"); counter; counter = counter.next_sibling("Counter")) {
        mapped_const_string_ref name;
        ReadField(counter, nullptr, nullptr, name);
        // Declared inside the loop so that one counter's target can't leak into the next: a
        // Counter without a Target is stored as (name, 1) even after one with 50.
        int32_t target = kDefaultCounterTarget;
        ReadField(counter, nullptr, "Target", target);
        Counters.emplace_back(name, target);
    }
    ReadField(element, "Hidden", nullptr, Hidden);
}

namespace {

// Gives each table getter the same signature, returning the base class, so that one binding
// function can take them all.
template <class T>
DefinitionTableBase& TableBase()
{
    return TableOf<T>();
}

} // namespace

void BindPersistenceTables()
{
    // Passes the getter's address rather than the table, so binding itself fetches no table.
    BindCatalogueTable("AchievementDefinition", &TableBase<AchievementDefinition>);
    BindCatalogueTable("AchievementCounterDefinition", &TableBase<AchievementCounterDefinition>);
}

} // namespace qrn
