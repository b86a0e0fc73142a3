/*
 * Runs the full-screen animations that come before the front end. Logos plays a list of sprites
 * one after another, while InformationScreen shows one picture with a text, and GamepadInfo and
 * SaveInfo supply it with their kind. In both, HandleInput just sets a flag and the next Update
 * sends the state request through the callback. Logos leads to GamepadInfo, then SaveInfo, then
 * the intro, or straight to the menus when the skip setting is on. The sprite sets are loaded in
 * the constructors, on the calling thread.
 */
#include "Game/Front/Logos.h"

#include <utility>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/ViewFill.h"

namespace qrn {

namespace {

// Loaded on the calling thread; null when the handler is missing or the set did not load.
std::shared_ptr<SpriteManager> LoadSpriteSet(SystemComponents* components, const char* name)
{
    if (components == nullptr || components->assetHandler == nullptr)
        return nullptr;
    std::shared_ptr<SpriteManager> sprites =
        components->assetHandler->Get<SpriteManager>(mapped_const_string_ref::Intern(name));
    if (sprites && sprites->GetState() != AssetLoaded)
        return nullptr;
    return sprites;
}

// Centred on the first view and played once from its first frame.
boost::intrusive_ptr<Sprite> StartCentred(SpriteManager* sprites, const char* name)
{
    boost::intrusive_ptr<Sprite> sprite = sprites != nullptr ? sprites->CreateSprite(name) : nullptr;
    if (sprite) {
        const fpVector2 centre = FirstViewCentre();
        sprite->SetPosition(centre.x, centre.y);
        sprite->GotoAndPlay(0, true);
    }
    return sprite;
}

// Treating null as ended keeps callers from waiting for an animation that does not exist.
bool HasEnded(const Sprite* sprite)
{
    return sprite == nullptr || sprite->finished;
}

void Request(const StateSwitchCallback& callback, int32_t stateId)
{
    if (callback)
        callback(StateRequest{StateRequestSwitch, stateId});
}

// The sprite on the first view with the identity transform; the quad batch is flushed after.
void DrawOnFirstView(RenderContext& context, Sprite* sprite, const TextLayout* text, PackedColor textColor)
{
    // Other views keep just the fill that the caller has already drawn.
    if (context.viewIndex != 0 || context.quadBatch == nullptr)
        return;
    QuadBatch& quads = *context.quadBatch;
    quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    if (sprite != nullptr)
        sprite->Draw(quads);
    if (text != nullptr)
        TextLayout::Draw(*text, quads, textColor, Matrix4::Identity());
    quads.Flush();
}

} // namespace

Logos::Logos(StateSwitchCallback callback, SystemComponents* components)
    : StateSurface(ViewVisibleArea(0)), components_(components), callback_(std::move(callback)),
      sprites_(LoadSpriteSet(components, kSpriteSet)), logoNames_{"logos"}
{
    ShowNextLogo();
}

Logos::~Logos() = default;

std::unique_ptr<StateSurface> Logos::Create(const StateSwitchCallback& callback, SystemComponents* components)
{
    return std::make_unique<Logos>(callback, components);
}

bool Logos::ShowNextLogo()
{
    // Returning before logo_ is touched leaves the last logo on screen while the next state is
    // being requested.
    if (nextLogo_ >= static_cast<int32_t>(logoNames_.size()))
        return false;
    logo_ = StartCentred(sprites_.get(), logoNames_[static_cast<size_t>(nextLogo_)].c_str());
    // The index moves on even when no sprite could be made, so a missing logo is passed over and
    // the loop in Update comes to an end. With the single entry "logos" it is 1 after the
    // constructor, and the next call returns false.
    ++nextLogo_;
    return true;
}

bool Logos::HandleInput(UserInput& input)
{
    if (input.NothingPressed())
        return false;
    skip_ = true;
    return true;
}

void Logos::Update(const FrameParams& params)
{
    if (logo_)
        logo_->Update(params.step, false, true);
    // A press ends the whole list and not just the logo on screen: done starts as true and the
    // loop is not entered.
    bool done = skip_;
    // A missing logo is one that has ended, so the list moves on.
    while (!done && HasEnded(logo_.get()))
        done = !ShowNextLogo();
    if (!done)
        return;
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    // A setting that does not exist counts as false. When true it passes over both information
    // screens as well as the intro.
    const bool skipIntro =
        settings != nullptr && settings->HasSetting(kSkipIntroSetting) && settings->GetBool(kSkipIntroSetting);
    Request(callback_, StateIdOf(skipIntro ? GameStateId::Menus : GameStateId::GamepadInfo));
}

void Logos::Draw(RenderContext& context)
{
    FillViewArea(context, context.viewIndex == 0 ? kOpaqueWhite : kOpaqueBlack);
    if (logo_)
        DrawOnFirstView(context, logo_.get(), nullptr, PackedColor());
}

// The kind is kept as a reference and must outlive the screen, which the static kKind objects do.
InformationScreen::InformationScreen(const InformationScreenKind& kind, StateSwitchCallback callback,
                                     SystemComponents* components)
    : StateSurface(ViewVisibleArea(0)), kind_(kind), components_(components), callback_(std::move(callback))
{
    if (components != nullptr && components->fontSet != nullptr)
        font_ = &components->fontSet->GetFont(kFont);
    sprites_ = LoadSpriteSet(components, kind.spriteSet);
    picture_ = StartCentred(sprites_.get(), kind.sprite);
    if (!picture_)
        return;
    // Lays out the children, so the text area is where the first frame puts it.
    picture_->Update(0.0f, false, true);
    fpRect area;
    // A picture without this area still plays, but has no text.
    if (!picture_->GetShapeBounds(kTextArea, area))
        return;
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    // Without a localization handler the key itself is shown.
    const std::string text = localization != nullptr ? localization->GetString(kind.textKey) : kind.textKey;
    // components cannot be null here: there is a picture only if LoadSpriteSet found an asset
    // handler in them.
    TextureHandler* textures = components->assetHandler != nullptr
                                   ? dynamic_cast<TextureHandler*>(components->assetHandler->GetTextureCache())
                                   : nullptr;
    text_ = TextLayout::CreateWrapped(textures, font_, text, area, 0, 0, nullptr, nullptr);
}

InformationScreen::~InformationScreen() = default;

bool InformationScreen::HandleInput(UserInput& input)
{
    if (input.NothingPressed())
        return false;
    skip_ = true;
    return true;
}

void InformationScreen::Update(const FrameParams& params)
{
    if (picture_)
        picture_->Update(params.step, false, true);
    if (skip_ || HasEnded(picture_.get()))
        Request(callback_, kind_.nextState);
}

void InformationScreen::Draw(RenderContext& context)
{
    FillViewArea(context, kOpaqueBlack);
    if (!picture_)
        return;
    // The text is white unless the picture supplies a colour for the area. It is looked up again
    // at each draw, because the animation can change it from frame to frame.
    Color4 color(1.0f, 1.0f, 1.0f, 1.0f);
    if (text_)
        picture_->GetColorByName(kTextArea, color, true, true);
    DrawOnFirstView(context, picture_.get(), text_.get(), color.ToPremultipliedRGBA8());
}

const InformationScreenKind GamepadInfo::kKind{"Menus/gamepad_info", "gamepad_info", "menu_gamepad_info",
                                               StateIdOf(GameStateId::SaveInfo)};

GamepadInfo::GamepadInfo(StateSwitchCallback callback, SystemComponents* components)
    : InformationScreen(kKind, std::move(callback), components)
{}

std::unique_ptr<StateSurface> GamepadInfo::Create(const StateSwitchCallback& callback, SystemComponents* components)
{
    return std::make_unique<GamepadInfo>(callback, components);
}

const InformationScreenKind SaveInfo::kKind{"Menus/save_info", "save_info", "menu_save_info",
                                            StateIdOf(GameStateId::Intro)};

SaveInfo::SaveInfo(StateSwitchCallback callback, SystemComponents* components)
    : InformationScreen(kKind, std::move(callback), components)
{}

std::unique_ptr<StateSurface> SaveInfo::Create(const StateSwitchCallback& callback, SystemComponents* components)
{
    return std::make_unique<SaveInfo>(callback, components);
}

} // namespace qrn
