#pragma once
// The two definition kinds of the achievements file: counters that game code
// raises by name, and achievements defined over counter targets.
#include <cstdint>
#include <utility>
#include <vector>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

enum CounterTrackSpan : int32_t {
    CounterTrackSpan_Global = 0,
    CounterTrackSpan_Profile = 1,
    CounterTrackSpan_Encounter = 2,
    CounterTrackSpan_Character = 3,
    CounterTrackSpan_Attack = 4,
};

// Exact, case-sensitive words; any other text is profile.
int32_t ParseCounterTrackSpan(const char* text);

class AchievementCounterDefinition : public DefinitionBase_AutoDecl<AchievementCounterDefinition> {
public:
    enum Operation : int32_t { Add = 0, Max = 1 };

    int32_t TrackSpan = CounterTrackSpan_Global;
    int32_t Op = Add;
    int32_t MaxValue = 2147483647;

    void Read(pugi::xml_node element) override;
};

class AchievementDefinition : public DefinitionBase_AutoDecl<AchievementDefinition> {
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

}  // namespace qrn
