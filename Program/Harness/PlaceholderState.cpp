/*
 * Runs a small menu screen whose parts are all optional. The constructor lays out the version
 * text, builds the menu, starts the sparkle and the music, in that order; what can't be made stays
 * null, and Update, HandleInput and Draw skip it. Closing runs through the menu: cancel input or
 * the back prompt calls RequestClose, and the menu's close callback then sends one quit request
 * through callback_. Menu callbacks hold plain pointers to the state, the menu and its items, so
 * the menu must not outlive the state.
 */
#include "Program/Harness/PlaceholderState.h"

#include <GL/glew.h>

#include <cstdio>
#include <iterator>

#include "Framework/Code/Common/Audio/IMusicPlayer.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/FocusNavigator.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Notification.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Definitions/Base/Constants.h"

namespace qrn {

// Without components there are no assets or fonts, hence no menu, version text, sparkle or music,
// and Draw has only the clear colour to show. menuComponents_ has to be made before BuildMenu,
// which hands it to the menu.
PlaceholderState::PlaceholderState(StateSwitchCallback callback, SystemComponents* components)
    : callback_(std::move(callback))
{
    if (components != nullptr) {
        assets_ = components->assetHandler;
        fonts_ = components->fontSet;
        menuComponents_ = std::make_unique<MenuComponents>(assets_, components->inputHandler, components->soundPlayer,
                                                           fonts_, "menu_ok", "menu_cancel");
        // Takes the options from the program's own menu components, so that this menu follows the
        // same ones.
        if (components->menuComponents != nullptr)
            menuComponents_->options = components->menuComponents->options;
    }
    LayOutVersion();
    // The version text was laid out with the old font, so it's made anew when the fonts change.
    // The lambda holds this, so the connection is kept as a member and must not outlive the state.
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        fontsChanged_ = localization->FontsChanged.Connect([this] { LayOutVersion(); });
    BuildMenu();
    StartSparkle(components);
    if (components != nullptr)
        PlayMenuTrack(components->musicPlayer0);
}

// The effect goes before its manager, whose definitions it reads.
PlaceholderState::~PlaceholderState()
{
    // Members are destroyed in reverse order of declaration, which would give the same sequence;
    // the explicit resets keep it right if the declarations are reordered.
    sparkle_.reset();
    particles_.reset();
}

void PlaceholderState::StartSparkle(SystemComponents* components)
{
    // The test of assets_ also covers components, which is used below without a test: assets_ is
    // set only when components isn't null.
    if (assets_ == nullptr || !FileHandler::FileExists(FileHandler::ContentRoot, kParticleFile))
        return;
    particles_ = std::make_unique<ParticleManager>(assets_, kParticleFile, components->particleQualityLevel);
    sparkle_ = particles_->CreateEffect(kSparkleEffect);
    if (sparkle_)
        sparkle_->SetPosition(kSparklePosition);
}

void PlaceholderState::PlayMenuTrack(IMusicPlayer* music)
{
    if (music == nullptr)
        return;
    // The tuning values come with the front end's definitions, which the first state loads.
    DefinitionLoader::LoadRegisteredOnce(kMenuDefinitionGroup);
    // Without a "default" record or a track name the player is left as it is.
    const Constants* constants = TableOf<Constants>().Find("default");
    if (constants == nullptr || constants->MusicMainMenu.empty())
        return;
    music->PlayTrack(constants->MusicMainMenu.str(), kLoopMusic, constants->FadeIn);
}

void PlaceholderState::BuildMenu()
{
    // Without the layout folder menu_ stays null, which the other methods test for.
    if (assets_ == nullptr || !SpriteManager::IsSpriteSetFolder(kLayout))
        return;
    menu_ = std::make_shared<Menu>(menuComponents_.get(), kLayout, kRootSprite);
    // The flag is set before the callback runs, so a second close, even one from inside the
    // callback, can't send another quit request.
    menu_->onCloseCallback = [this] {
        if (!quitRequested_) {
            quitRequested_ = true;
            callback_(StateRequest{StateRequestQuit, 0});
        }
    };
    // dynamic_cast gives null for a null child as well as for one of another type, so one test at
    // each use covers both.
    Label* status = dynamic_cast<Label*>(menu_->FindChild("label_status"));
    Bar* bar = dynamic_cast<Bar*>(menu_->FindChild(kBar));
    if (bar != nullptr) {
        // A progress bar across the screen: it fills from the left.
        bar->endcapMode = true;
        bar->SetValue(0.0f);
    }
    if (auto* prompts = dynamic_cast<IndicatorBar*>(menu_->FindChild(kPrompts))) {
        // The callbacks are held by an item of this menu, so capturing the shared_ptr would form a
        // cycle that keeps the menu alive for good; a plain pointer avoids that.
        Menu* menu = menu_.get();
        prompts->entries.emplace_back("menu_accept", "prompt_accept", [menu] {
            if (const std::shared_ptr<MenuItem> focused = menu->GetNavigator().GetFocused())
                focused->OnActivate();
        });
        prompts->entries.emplace_back("menu_cancel", "prompt_back", [menu] { menu->RequestClose(); });
    }
    // kButtons and kBarValues are matched by index and must have the same length. For i = 1 the
    // button is "button_b", the bar goes to 0.5, the status reads "activated button_b" and the
    // notification shows, as 1 is kNotifyingButton. A button missing from the layout is skipped
    // and the others still work.
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        Button* button = dynamic_cast<Button*>(menu_->FindChild(kButtons[i]));
        if (button == nullptr)
            continue;
        // The items belong to the menu, which lives as long as the state.
        button->onActivate = [status, bar, value = kBarValues[i], text = std::string("activated ") + kButtons[i],
                              notifies = i == kNotifyingButton] {
            if (status != nullptr)
                status->SetText(text);
            if (bar != nullptr)
                bar->SetValue(value);
            if (notifies)
                ShowSavedNotification();
        };
    }
}

void PlaceholderState::ShowSavedNotification()
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    // Without a localization handler the string id itself is shown.
    Notification::ShowText(localization != nullptr ? localization->GetString(kNotification) : kNotification, 0);
}

void PlaceholderState::LayOutVersion()
{
    // The font is looked up on each call instead of being stored, because this also runs after a
    // font change.
    const Font* font = fonts_ != nullptr ? fonts_->FindFont("debug_small") : nullptr;
    // Plain text: the texture handler only serves pictures of mark-up.
    TextureHandler* textures = assets_ != nullptr ? dynamic_cast<TextureHandler*>(assets_->GetTextureCache()) : nullptr;
    // Assigning releases the earlier layout; without the font the text is dropped, and Draw leaves
    // it out.
    version_ = font != nullptr
                   ? TextLayout::CreateLines(System::GetBuildVersionText(), textures, font, kVersionRect, 0, 0)
                   : nullptr;
}

std::vector<std::string> PlaceholderState::DumpUi() const
{
    return menu_ ? DumpUiTree(*menu_, kRootSprite) : std::vector<std::string>{};
}

void PlaceholderState::Update(const FrameParams& params)
{
    if (menu_)
        menu_->Update(params);
    if (sparkle_)
        sparkle_->Update(params.step);
    // Comes after the menu's update, so the dump shows the items as they stand in this frame.
    if (TakeUiDumpRequest())
        PrintUiDump(DumpUi());
}

bool PlaceholderState::HandleInput(UserInput& input)
{
    if (!menu_)
        return false;
    // Cancel is taken before the menu sees the input. Once the menu is closing, the press is left
    // to the menu's own handling and no second close is requested.
    if (!menu_->IsClosing() && input.ConsumePressed("menu_cancel")) {
        menu_->RequestClose();
        return true;
    }
    return menu_->HandleInput(input);
}

void PlaceholderState::Draw(RenderContext& context)
{
    // The clear depends on the GL entry points and the rest on the quad batch, so either can be
    // absent without the other being skipped.
    if (GLEntryPointsLoaded()) {
        glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    QuadBatch* quads = context.quadBatch;
    if (quads == nullptr)
        return;
    // Particle colours are premultiplied, as the alpha mode draws.
    quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    // Drawn from back to front: sparkle, menu, then the version text on top. Changing the order
    // changes what covers what.
    if (sparkle_)
        sparkle_->Draw(*quads, Matrix4::Identity());
    if (menu_)
        menu_->Draw(context);
    if (version_)
        TextLayout::Draw(*version_, *quads, kTextColor, Matrix4::Identity());
    // Sends out what is still gathered in the batch, so it has to follow the last draw.
    quads->Flush();
}

// Takes the same arguments as CreateHarnessFirstState, which passes its own straight on;
// components may be null.
std::unique_ptr<StateSurface> CreatePlaceholderState(const StateSwitchCallback& callback, SystemComponents* components)
{
    return std::make_unique<PlaceholderState>(callback, components);
}

} // namespace qrn
