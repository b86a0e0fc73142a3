#include "Game/Persistence/AchievementDefinition.h"

#include <pugixml.hpp>

#include <cstring>

#include "Framework/Code/Common/Core/Parse.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(AchievementCounterDefinition)
QRN_DEFINE_DEFINITION_TABLE(AchievementDefinition)

int32_t ParseCounterTrackSpan(const char* text)
{
    static const char* const kWords[] = {"global", "profile", "encounter", "character", "attack"};
    for (int32_t span = 0; span < 5; ++span) {
        if (std::strcmp(text, kWords[span]) == 0)
            return span;
    }
    return CounterTrackSpan_Profile;
}

void AchievementCounterDefinition::Read(pugi::xml_node element)
{
    if (const pugi::xml_node span = element.child("TrackSpan"))
        TrackSpan = ParseCounterTrackSpan(span.child_value());
    if (const pugi::xml_node op = element.child("Op"))
        Op = std::strcmp(op.child_value(), "max") == 0 ? Max : Add;
    ReadChildInt(element, "MaxValue", MaxValue);
}

void AchievementDefinition::Read(pugi::xml_node element)
{
    ReadChildInt(element, "PsId", PsId);
    const pugi::xml_node counters = element.child("Counters");
    for (pugi::xml_node counter = counters.child("Counter"); counter; counter = counter.next_sibling("Counter")) {
        const pugi::xml_attribute target = counter.attribute("Target");
        Counters.emplace_back(mapped_const_string_ref::Intern(counter.child_value()),
                              target ? ParseInt(target.value()) : 1);
    }
    ReadChildBool(element, "Hidden", Hidden);
}

namespace {

template <class T>
DefinitionTableBase& TableBase()
{
    return TableOf<T>();
}

}  // namespace

void BindPersistenceTables()
{
    BindCatalogueTable("AchievementDefinition", &TableBase<AchievementDefinition>);
    BindCatalogueTable("AchievementCounterDefinition", &TableBase<AchievementCounterDefinition>);
}

}  // namespace qrn
