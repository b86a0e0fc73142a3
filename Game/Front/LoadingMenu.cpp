/*
 * Fades a spinner and a line of text in and out over black. The worker loads the sprite set and
 * posts the result to the main-thread queue, where OnLoaded creates the spinner. SetText, Close
 * and Update drive one fade timer, which Update turns into the opacity shared by spinner and text.
 * Draw paints black on the view it is given, but the two parts on view 0 only.
 */
#include "Game/Front/LoadingMenu.h"

#include <algorithm>
#include <exception>
#include <utility>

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
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Game/Front/ViewFill.h"

namespace qrn {

namespace {

// Kept by the cache's flushes of levels 0 and 1.
constexpr AssetPersistence kSpinnerPersistence = AssetPersistence::Forever;
// Float steps that add up to the fade time may leave a residue of a few ulps.
constexpr float kFadeTolerance = 1e-5f;

} // namespace

LoadingMenu::LoadingMenu(AssetHandler* assets, FontSet* fonts) : assets_(assets), fonts_(fonts) {}

LoadingMenu::~LoadingMenu() = default;

std::shared_ptr<LoadingMenu> CreateLoadingMenu(const SystemComponents& components)
{
    return std::make_shared<LoadingMenu>(components.assetHandler, components.fontSet);
}

std::shared_ptr<SpriteManager> GetLoadedSpriteManager(AssetHandler& assets, const std::string& name)
{
    std::shared_ptr<SpriteManager> sprites;
    try {
        sprites = assets.Get<SpriteManager>(mapped_const_string_ref::InternString(name));
    } catch (const std::exception& error) {
        LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                "Sprite set " + name + " could not be loaded: " + error.what());
        return nullptr;
    }
    // A set can come back without an exception and still not be loaded; callers get the same empty
    // pointer in both cases.
    if (sprites && sprites->GetState() != AssetLoaded)
        sprites.reset();
    return sprites;
}

void RequestSpriteManagerAsync(AssetHandler& assets, const std::string& name,
                               std::function<void(std::shared_ptr<SpriteManager>)> completion,
                               IWorkQueue& completionQueue)
{
    // The asset handler and the queue are captured by reference, so both must outlive the posted
    // job; the name and the completion are held by value.
    PostToWorker([&assets, name, completion = std::move(completion), &completionQueue] {
        std::shared_ptr<SpriteManager> sprites = GetLoadedSpriteManager(assets, name);
        if (completion)
            completionQueue.Post([completion, sprites] { completion(sprites); });
    });
}

void LoadingMenu::Initialize()
{
    // Taken before the null checks, so a menu without a shared owner throws even when there is
    // nothing to request.
    std::shared_ptr<LoadingMenu> self = shared_from_this();
    PumpedWorkQueue* mainQueue = GetMainThreadQueue();
    if (assets_ == nullptr || mainQueue == nullptr)
        return;
    RequestSpriteManagerAsync(
        *assets_, kSpriteSet, [self](std::shared_ptr<SpriteManager> sprites) { self->OnLoaded(sprites); }, *mainQueue);
}

void LoadingMenu::OnLoaded(const std::shared_ptr<SpriteManager>& sprites)
{
    if (!sprites)
        return;
    // The persistence is only raised, so a set that is already kept at this level or a higher one
    // stays as it is.
    if (ToNumber(sprites->GetPersistence()) < ToNumber(kSpinnerPersistence))
        sprites->SetPersistence(kSpinnerPersistence);
    spinner_ = sprites->CreateSprite(kSprite);
    if (spinner_) {
        const fpVector2 centre = FirstViewCentre();
        spinner_->SetPosition(centre.x, centre.y);
    }
    // The empty text serves to restart the fade at the moment the spinner exists; a text set
    // earlier goes with it.
    SetText(std::string());
}

fpRect LoadingMenu::TextRect()
{
    const fpRect area = ViewVisibleArea(0);
    return fpRect(area.x, area.y + area.height * 0.5f + kTextOffsetBelowCentre, area.width, kTextHeight);
}

void LoadingMenu::SetText(const std::string& text)
{
    closing_ = false;
    fadeTimer_ = 0.0f;
    if (spinner_) {
        spinner_->GotoAndPlay(0, false);
        spinner_->RestartChildren();
    }
    if (text.empty()) {
        text_.reset();
        return;
    }
    const Font* font = fonts_ != nullptr ? fonts_->FindFont(kFont) : nullptr;
    TextureHandler* textures = assets_ != nullptr ? dynamic_cast<TextureHandler*>(assets_->GetTextureCache()) : nullptr;
    text_ = TextLayout::Create(text, textures, font, TextRect(), kTextAlignment);
    textColor_ = PackedColor();
}

void LoadingMenu::Close()
{
    if (closing_)
        return;
    closing_ = true;
    // The timer runs on past 0.15 while the menu is shown, so the fade-out has to begin from
    // exactly the full time. A fade-in cut short at 0.05 also jumps to full opacity first.
    fadeTimer_ = kFadeSeconds;
}

bool LoadingMenu::HasClosed() const
{
    return closing_ && fadeTimer_ <= kFadeTolerance;
}

void LoadingMenu::Update(float step)
{
    // A timer at 0.075 gives alpha 0.5 and level 127, and the spinner then gets 127 / 255, the
    // same opacity as the text. The clamp holds alpha at 1 once the fade-in is over.
    fadeTimer_ += closing_ ? -step : step;
    const float alpha = std::clamp(fadeTimer_ / kFadeSeconds, 0.0f, 1.0f);
    // The colour byte decides the opacity of both parts, so a fade that has run its time is
    // fully transparent whatever residue the float steps left.
    const auto level = static_cast<std::uint8_t>(alpha * 255.0f + kFadeTolerance);
    textColor_ = PackedColor(level, level, level, level);
    if (spinner_) {
        spinner_->SetAlpha(static_cast<float>(level) / 255.0f);
        spinner_->Update(step, false, true);
    }
}

void LoadingMenu::Draw(RenderContext& context)
{
    FillViewArea(context, kOpaqueBlack);
    if (context.viewIndex != 0 || context.quadBatch == nullptr || (!spinner_ && !text_))
        return;
    QuadBatch& quads = *context.quadBatch;
    quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    if (spinner_)
        spinner_->Draw(quads);
    if (text_)
        TextLayout::Draw(*text_, quads, textColor_, Matrix4::Identity());
    quads.Flush();
}

} // namespace qrn
