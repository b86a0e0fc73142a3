#pragma once
// The two definition kinds of the achievements file: counters that game code
// raises by name, and achievements defined over counter targets.
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

// How long a counter's value lives; any other word is Profile.
#define QRN_COUNTER_TRACK_SPAN_WORDS(X)                                                                                \
    X(Global, 0, "global")                                                                                             \
    X(Profile, 1, "profile")                                                                                           \
    X(Encounter, 2, "encounter")                                                                                       \
    X(Character, 3, "character")                                                                                       \
    X(Attack, 4, "attack")
QRN_VOCABULARY(CounterTrackSpan, int32_t, QRN_COUNTER_TRACK_SPAN_WORDS)

// How a counter takes a new value; any other word adds.
#define QRN_COUNTER_OPERATION_WORDS(X)                                                                                 \
    X(Add, 0, nullptr)                                                                                                 \
    X(Max, 1, "max")
QRN_VOCABULARY(CounterOperation, int32_t, QRN_COUNTER_OPERATION_WORDS)

CounterTrackSpan ParseCounterTrackSpan(const char* text);

class AchievementCounterDefinition : public DefinitionBase_AutoDecl<AchievementCounterDefinition>
{
public:
    using enum CounterOperation;

    CounterTrackSpan TrackSpan = CounterTrackSpan::Global;
    CounterOperation Op = CounterOperation::Add;
    int32_t MaxValue = std::numeric_limits<int32_t>::max();

    void Read(pugi::xml_node element) override;
};

class AchievementDefinition : public DefinitionBase_AutoDecl<AchievementDefinition>
{
public:
    int32_t PsId = -1;
    // (counter name, target); reading appends, so templates' lists grow.
    std::vector<std::pair<mapped_const_string_ref, int32_t>> Counters;
    bool Hidden = false;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(AchievementCounterDefinition);
QRN_DECLARE_DEFINITION_TABLE(AchievementDefinition);

// Gives the catalogue the persistence layer's tables (the achievements
// file); must run before RegisterDefinitionCatalogue.
void BindPersistenceTables();

} // namespace qrn
