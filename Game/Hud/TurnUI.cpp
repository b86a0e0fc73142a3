#include "Game/Hud/TurnUI.h"

#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Hud/GameUIComponents.h"

namespace qrn {

namespace {
fpRect FirstViewRect()
{
    const std::vector<ScreenView>& views = GetScreenViews();
    if (views.empty())
        return fpRect(0.0f, 0.0f, 0.0f, 0.0f);
    return fpRect(0.0f, 0.0f, views[0].virtualWidth, views[0].virtualHeight);
}
} // namespace

TurnUI::TurnUI(MenuItem* parent_, GameUIComponents* components_, const SpriteRef& sprite_)
    : MenuItem(FirstViewRect(), components_, parent_, MenuItemDescription(), sprite_),
      world(components_ != nullptr ? components_->world : nullptr)
{
    turnLabel = dynamic_cast<Label*>(FindChild("label_turn"));
    iconPanel = FindChild("panel_turn_icon");
}

TurnUI::~TurnUI() = default;

void TurnUI::ShowTurn(std::string_view factionName)
{
    requestedFaction = factionName;
    if (requestedFaction.empty())
        return;
    shownFaction = requestedFaction;
    bannerTimer = 0.0f;
}

void TurnUI::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    const std::string segment = GetAnimationName();
    if (segmentPlaying && segment != "idle")
        return;
    bannerTimer += params.step;
    if (requestedFaction.empty()) {
        if (segment != "outro" && HasAnimation("outro"))
            PlaySegment(false, "outro");
    } else if (segment != "idle" && HasAnimation("intro")) {
        PlaySegment(false, "intro");
    }
}

void TurnUI::OnAction(const std::string& name)
{
    MenuItem::OnAction(name);
    if (name == "intro" && HasAnimation("idle"))
        PlaySegment(true, "idle");
}

} // namespace qrn
