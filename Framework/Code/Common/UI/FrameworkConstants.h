#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

class FrameworkConstantsTableType;

// Tuning of the engine's own behaviour from "Definitions/framework_constants.xml".
class FrameworkConstants : public DefinitionBase_AutoDecl<FrameworkConstants>
{
public:
    FrameworkConstants();

    void Read(pugi::xml_node element) override;

    static FrameworkConstantsTableType& Table();
    // The entry of that name. A name the table lacks gives an entry with the built-in values, and
    // the gap is logged once per name: the pointer and the prompts keep working on thin content.
    static std::shared_ptr<const FrameworkConstants> Get(std::string_view name);

    int32_t MouseTapMaximumDistance = 10;
    int32_t MouseSlideDistance = 20;
    float TapTimeLimit = 2.0f / 3.0f;
    float DoubleTapTimeLimit = 2.0f / 3.0f;
    // A button-prompt name (key) shown as another one (value).
    std::unordered_map<std::string, std::string> IndicatorButtonOverrides;
};

// The table, with the names it was asked for and did not hold, so that each is reported once.
class FrameworkConstantsTableType : public DefinitionTable<FrameworkConstants>
{
public:
    using DefinitionTable<FrameworkConstants>::DefinitionTable;

    // False when the name was already reported.
    bool MarkReported(std::string_view name) { return reportedMissing_.emplace(name).second; }

private:
    std::unordered_set<std::string> reportedMissing_;
};

// For the definition catalogue.
DefinitionTableBase& FrameworkConstantsTable();

// The pointer limits of the entry "default".
PointerThresholds GetPointerThresholds();

// The small-screen layout: the menus take the small-screen values of their definitions. Off
// unless the platform turns it on; read and set on the main thread.
bool IsSmallScreenLayout();
void SetSmallScreenLayout(bool on);

} // namespace qrn
