/*
 * Runs one banner's life from its first frame to its request to close. The constructor fills the
 * labels and sets the time, and Update counts that time down. BannerQueue also writes time from
 * outside, to extend the stay or cut it short.
 */
#include "Game/Hud/BannerUI.h"

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/BannerDefinition.h"

namespace qrn {

namespace {

void SetLabelText(MenuItem& root, const char* child, const std::string& text)
{
    // A missing child and a child that is not a Label both give null here and are skipped.
    if (auto* label = dynamic_cast<Label*>(root.FindChild(child)))
        label->SetText(text);
}

} // namespace

BannerUI::BannerUI(MenuComponents* components, const BannerDefinition& definition, const std::string& header,
                   const std::string& text)
    : Menu(components, kLayout, definition.Sprite), name(definition.Name.str()), time(definition.Life)
{
    // Every part starts from its first frame together with the banner's intro.
    if (sprite)
        sprite.sprite->Restart();
    SetLabelText(*this, "label_header", header);
    SetLabelText(*this, "label_text", text);
}

BannerUI::~BannerUI() = default;

void BannerUI::Update(const FrameParams& params)
{
    Menu::Update(params);
    if (GetAnimationName() != "idle")
        return;
    // Intro and outro frames never get here, so they cost no time. A Life of 2 with steps of 0.5
    // closes on the fourth idle update.
    time -= params.step;
    if (time <= 0.0f)
        RequestClose();
}

} // namespace qrn
