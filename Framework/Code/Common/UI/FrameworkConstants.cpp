/*
 * Reads the engine's tuning entries from their definitions file and hands them out by name, with
 * built-in values for a name the table lacks. The table is created on first use, and both the
 * lookups and the catalogue accessor go through that one object. Pointer input takes its four
 * limits from the "default" entry as a plain copy, while a separate process-wide flag holds the
 * small-screen choice.
 */
#include "Framework/Code/Common/UI/FrameworkConstants.h"

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Services/LogHandler.h"

#include <pugixml.hpp>

namespace qrn {

namespace {

using F = FrameworkConstants;

const FieldRow<F> kFields[] = {
    Field<&F::MouseTapMaximumDistance>("MouseTapMaximumDistance"),
    Field<&F::MouseSlideDistance>("MouseSlideDistance"),
    Field<&F::TapTimeLimit>("TapTimeLimit"),
    Field<&F::DoubleTapTimeLimit>("DoubleTapTimeLimit"),
};

constexpr std::size_t kOverrideBuckets = 11;

} // namespace

FrameworkConstants::FrameworkConstants() : IndicatorButtonOverrides(kOverrideBuckets)
{
    IndicatorButtonOverrides.max_load_factor(1.0f);
}

void FrameworkConstants::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    const pugi::xml_node overrides = element.child("IndicatorButtonOverrides");
    for (const pugi::xml_node entry : overrides.children("Override")) {
        auto from = RequiredField<std::string>(entry, nullptr, "From");
        auto to = RequiredField<std::string>(entry, nullptr, "To");
        // An entry with either side empty is skipped. When a From name is repeated the last To
        // wins, because operator[] overwrites the earlier value.
        if (!from.empty() && !to.empty())
            IndicatorButtonOverrides[std::move(from)] = std::move(to);
    }
}

FrameworkConstantsTableType& FrameworkConstants::Table()
{
    static FrameworkConstantsTableType table("FrameworkConstants", "Settings", "Name",
                                             "Definitions/framework_constants.xml", 0);
    return table;
}

std::shared_ptr<const FrameworkConstants> FrameworkConstants::Get(std::string_view name)
{
    FrameworkConstantsTableType& table = Table();
    if (std::shared_ptr<const FrameworkConstants> entry = table.GetShared(name))
        return entry;
    // Inserting into the reported set doubles as the test, so a name reaches the log on its first
    // miss only.
    if (table.MarkReported(name))
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "FrameworkConstants: " + table.File + ": no entry '" + std::string(name) +
                    "'; the built-in values are used");
    // Built on the first miss and shared by later ones, so callers get a usable entry rather than
    // null.
    static const auto defaults = std::make_shared<const FrameworkConstants>();
    return defaults;
}

DefinitionTableBase& FrameworkConstantsTable()
{
    return FrameworkConstants::Table();
}

PointerThresholds GetPointerThresholds()
{
    // The initialiser below is positional, so its order must follow the members of
    // PointerThresholds.
    const std::shared_ptr<const FrameworkConstants> constants = FrameworkConstants::Get("default");
    return PointerThresholds{constants->MouseTapMaximumDistance, constants->MouseSlideDistance, constants->TapTimeLimit,
                             constants->DoubleTapTimeLimit};
}

namespace {
bool g_smallScreenLayout = false;
} // namespace

bool IsSmallScreenLayout()
{
    return g_smallScreenLayout;
}

void SetSmallScreenLayout(bool on)
{
    g_smallScreenLayout = on;
}

} // namespace qrn
