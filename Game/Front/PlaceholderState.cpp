/*
 * Draws a simple screen: a clear colour, a panel and circle, a test card if one is found, and two
 * lines of text. The constructor prepares the card and the texts up front, and a piece that could
 * not be made stays null and is skipped by Update and Draw. Input only flips accepted_, which Draw
 * reads to choose the panel's colour.
 */
#include "Game/Front/PlaceholderState.h"

#include <GL/glew.h>

#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/Platform/Paths.h"

namespace qrn {

PlaceholderState::PlaceholderState(StateSwitchCallback callback, AssetHandler* assets, FontSet* fonts)
    : callback_(std::move(callback)), assets_(assets), fonts_(fonts)
{
    LayOutTexts();
    // The handler captures a bare this, so it must not run once this object is gone; the
    // connection is kept in a member for that reason.
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        fontsChanged_ = localization->FontsChanged.Connect([this] { LayOutTexts(); });
    // The texts are already laid out here, so the early returns below cost only the card.
    if (assets == nullptr || !SpriteManager::IsSpriteSetFolder("UI/testcard"))
        return;
    const std::shared_ptr<SpriteManager> card =
        assets->Get<SpriteManager>(mapped_const_string_ref::Intern("UI/testcard"));
    // The constructor doesn't wait or try again: a set that is still loading at this moment leaves
    // the screen without its card.
    if (!card || card->GetState() != AssetLoaded)
        return;
    testCard_ = card->CreateSpriteAt("_root", kTestCardPosition);
    if (testCard_) {
        testCard_->SetScale(kTestCardScale);
        testCard_->Restart();
    }
}

// Runs at construction and again on every font change, looking the fonts up afresh by name and
// replacing both layouts. A missing font set or font gives a null layout.
void PlaceholderState::LayOutTexts()
{
    const Font* title = fonts_ != nullptr ? fonts_->FindFont("ingame_small") : nullptr;
    const Font* version = fonts_ != nullptr ? fonts_->FindFont("debug_small") : nullptr;
    // Plain texts: the texture handler only serves pictures of mark-up.
    TextureHandler* textures = assets_ != nullptr ? dynamic_cast<TextureHandler*>(assets_->GetTextureCache()) : nullptr;
    title_ = title != nullptr ? TextLayout::CreateLines(GetGameTitle(), textures, title, kTitleRect, 0, 0) : nullptr;
    version_ = version != nullptr
                   ? TextLayout::CreateLines(System::GetBuildVersionText(), textures, version, kVersionRect, 0, 0)
                   : nullptr;
}

void PlaceholderState::Update(const FrameParams& params)
{
    if (testCard_)
        testCard_->Update(params.step, false, true);
}

bool PlaceholderState::HandleInput(UserInput& input)
{
    if (!input.ConsumePressed("menu_accept"))
        return false;
    accepted_ = !accepted_;
    return true;
}

void PlaceholderState::Draw(RenderContext& context)
{
    // Only the direct GL calls depend on the entry points; the batches below run either way.
    if (GLEntryPointsLoaded()) {
        glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (PrimitiveBatch* batch = context.primitiveBatch) {
        batch->Begin(ToNumber(BlendMode::Alpha), Matrix4::Identity());
        batch->AddFilledRect(kPanelRect, accepted_ ? kAcceptedPanelColor : kPanelColor);
        batch->AddFilledCircle(kCircle, kCircleColor);
        // Flushed before the quads begin, so that the card and then the texts blend over the
        // panel.
        batch->Flush();
    }
    QuadBatch* quads = context.quadBatch;
    if (quads == nullptr)
        return;
    if (testCard_) {
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        testCard_->Draw(*quads);
        quads->Flush();
    }
    if (title_ || version_) {
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        // One layout may be missing: with "ingame_small" found but not "debug_small", version_ is
        // null and only the title is drawn.
        for (const TextLayout* text : {title_.get(), version_.get()}) {
            if (text != nullptr)
                TextLayout::Draw(*text, *quads, kTextColor, Matrix4::Identity());
        }
        quads->Flush();
    }
}

std::unique_ptr<StateSurface> CreatePlaceholderState(const StateSwitchCallback& callback, SystemComponents* components)
{
    if (components == nullptr)
        return std::make_unique<PlaceholderState>(callback);
    return std::make_unique<PlaceholderState>(callback, components->assetHandler, components->fontSet);
}

} // namespace qrn
