/*
 * Fills an options menu's hooks with lambdas that share one key capture and, when a language state
 * is supplied, one language switch. Input, update and drawing consult the language switch first
 * and fall through to the capture when it does not claim the step.
 */
#include "Game/Hud/Menus/OptionsMenuModal.h"

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/KeyBindingCapture.h"
#include "Game/Hud/Menus/OptionsKeyBinding.h"

namespace qrn {

void AddModalSteps(OptionsMenuHooks& hooks, const OptionsMenuModalServices& services)
{
    // The lambdas hold copies of this shared pointer, so the capture stays alive until the last
    // copy of the hooks is gone.
    auto capture = std::make_shared<KeyBindingCapture>(services.components, services.popups);
    std::shared_ptr<LanguageSwitch> language;
    if (services.language.state != nullptr)
        language = std::make_shared<LanguageSwitch>(services.language);

    hooks.isCurrentLanguage = IsCurrentLanguage;
    if (language != nullptr)
        hooks.languageToggle = [language](const std::string& name) { language->Toggle(name); };

    MenuComponents* components = services.components;
    hooks.addInputRows = [capture, components](OptionsMenu& menu, OptionsRowList& rows) {
        for (std::shared_ptr<OptionsMenuItem>& row : CreateKeyBindingRows(
                 components, MenuDefinition::FindDefault(), capture->MakeRequestFunction(), menu.indicatorBar))
            rows.push_back(std::move(row));
    };
    hooks.resetControls = [capture] { capture->ResetControls(); };
    hooks.saveControls = [capture] { return capture->SaveControls(); };

    hooks.handleInput = [capture, language](OptionsMenu&, UserInput& input) {
        // A switch under the loading indicator takes every input.
        if (language != nullptr && language->IsLoaderShowing())
            return true;
        return capture->HandleInput(input);
    };
    hooks.update = [capture, language](OptionsMenu& menu, const FrameParams& params) {
        if (language != nullptr) {
            // A true result ends the step here, so neither the row refresh nor the capture's
            // update runs in that frame.
            if (language->Update(params.step))
                return true;
            if (language->TakeRefreshRows())
                menu.RefreshRows();
        }
        // Combined with the old value, so a change once seen stays set in the menu even if the
        // capture's flag goes back to false.
        menu.bindingsChanged = menu.bindingsChanged || capture->bindingsChanged;
        return capture->Update(params);
    };
    hooks.draw = [capture, language](OptionsMenu&, RenderContext& context) {
        if (language != nullptr && language->IsLoaderShowing()) {
            language->Draw(context);
            return true;
        }
        return capture->Draw(context);
    };
    hooks.dump = [capture] { return capture->Dump(); };
    hooks.closing = [capture, language](OptionsMenu& menu) {
        // Collected once more, since a binding may have changed after the last update, or that
        // update may have returned early for the language switch.
        menu.bindingsChanged = menu.bindingsChanged || capture->bindingsChanged;
        if (language != nullptr)
            language->Cancel();
    };
}

} // namespace qrn
