// The credits file, read as the front end reads it: directives and texts laid out into rows over
// the sample's credits layout, then scrolled through to the end. Rows must hold together (columns
// in range, texts no more than the row's columns, each row under the last) and scrolling past the
// last row must close the menu.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Engine/EngineAssetTypes.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/CreditsMenu.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "tests/Support/DesignView.h"

namespace qrn::fuzz {

namespace {

constexpr const char* kFallbackSetting = "Language.Fallback";
// Enough steps to see rows leave one by one, few enough to stay fast on long inputs.
constexpr int kScrollSteps = 6;
constexpr float kStep = 0.1f;

// The layouts' cache, the one font under every name of the "default" set, and the components the
// menu reads them through; made once, as the program keeps them for the whole run.
struct CreditsStage
{
    CreditsStage()
    {
        RegisterEngineAssetTypes();
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        if (const FontSetDefinition* set = FontSetDefinition::Find("default")) {
            for (const FontSetDefinition::FontMatch& match : set->fontMatches)
                fonts.LoadFont(kCreditsFont, match.name);
        }
    }

    AssetHandler assets{std::make_unique<TextureHandler>()};
    FontSet fonts{&assets};
    MenuComponents components{&assets, nullptr, nullptr, &fonts, std::string(), std::string()};
};

void CheckRows(const CreditsMenu& menu)
{
    const CreditsRow* previous = nullptr;
    for (const CreditsRow& row : menu.rows) {
        if (row.columns < 1 || row.columns > CreditsMenu::kMaxColumns || row.items.empty() ||
            row.items.size() > static_cast<std::size_t>(row.columns))
            std::abort();
        if (!std::isfinite(row.y) || !std::isfinite(row.height) || row.height < 0.0f)
            std::abort();
        if (previous != nullptr && row.y != previous->y + previous->height)
            std::abort();
        for (const auto& item : row.items) {
            if (!item || !std::isfinite(item->bounds.x) || !std::isfinite(item->bounds.width))
                std::abort();
        }
        previous = &row;
    }
}

// Scrolls past the last row in a few steps: rows leave from the front only, and the menu asks to
// close once the last has gone.
void ScrollToTheEnd(CreditsMenu& menu)
{
    if (menu.rows.empty())
        return;
    const float end = menu.rows.back().y + menu.rows.back().height;
    menu.speed = (end - menu.scroll) / (kStep * kScrollSteps) + 1.0f;
    std::size_t count = menu.rows.size();
    for (int i = 0; i < kScrollSteps + 1; ++i) {
        const float lastBottom = menu.rows.empty() ? 0.0f : menu.rows.back().y;
        menu.Update(FrameParams{kStep, 0.0, false});
        if (menu.rows.size() > count || (!menu.rows.empty() && menu.rows.back().y != lastBottom))
            std::abort();
        count = menu.rows.size();
    }
    if (!menu.rows.empty() || !menu.IsClosing())
        std::abort();
}

} // namespace

FuzzOutcome FuzzCredits(const std::uint8_t* data, std::size_t size)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    static CreditsStage* const stage = new CreditsStage();
    environment.WriteContentFile(kCreditsFile, data, size);
    SettingsHandler settings;
    settings.Declare(kFallbackSetting, "", Variant(kCreditsLanguage), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    const test::DesignViewScope view;
    return Refusing<AssertReleaseError>::Run([&] {
        auto menu = std::make_shared<CreditsMenu>(&stage->components, nullptr);
        if (menu->sourceName != kCreditsFile)
            std::abort();
        CheckRows(*menu);
        ScrollToTheEnd(*menu);
    });
}

} // namespace qrn::fuzz
