/*
 * Shows the World's money and a status text whose colour swings between its authored one and red.
 * The constructor finds the labels and the World; after that Update refreshes the money and the
 * pulse, while SetStatus changes the text and its animation when called.
 */
#include "Game/Hud/StatusBar.h"

#include <cmath>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/World/World.h"

namespace qrn {

namespace {
// The info label's pulse towards red, in radians per second.
constexpr double kInfoPulseRadiansPerSecond = 18.0;
constexpr Color4 kInfoPulseColor(1.0f, 0.0f, 0.0f, 1.0f);
} // namespace

StatusBar::StatusBar(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                     const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus)
{
    unselectable = true;
    gameComponents = dynamic_cast<GameUIComponents*>(components);
    world = gameComponents != nullptr ? gameComponents->world : nullptr;
    // Money belongs to a running game; elsewhere the strip stays out of sight.
    hidden = world == nullptr;
    labelMoney = dynamic_cast<Label*>(FindChild("label_money"));
    labelInfo = dynamic_cast<Label*>(FindChild("label_info"));
    // Read before the first pulse overwrites the sprite's colour, since each later blend starts
    // from this one.
    if (labelInfo != nullptr && labelInfo->sprite)
        infoBaseColor = labelInfo->sprite.sprite->color;
    UpdateMoney();
}

StatusBar::~StatusBar() = default;

void StatusBar::UpdateMoney()
{
    if (world == nullptr)
        return;
    const int32_t money = world->displayedMoney;
    // Rebuilds the text only on a change; the initial -1 lets a starting balance of 0 through.
    if (money == shownMoney)
        return;
    shownMoney = money;
    if (labelMoney != nullptr)
        labelMoney->SetArgument(0, std::to_string(money));
}

void StatusBar::SetStatus(const std::string& status)
{
    // Setting the same text again must not restart the animation.
    if (status == text)
        return;
    text = status;
    if (labelInfo != nullptr)
        labelInfo->SetText(text);
    if (text.empty()) {
        if (HasAnimation("idle"))
            PlaySegment(true, "idle");
        return;
    }
    if (HasAnimation("active"))
        PlaySegment(false, "active");
    if (sprite)
        sprite.sprite->RestartChildren();
}

void StatusBar::Update(const FrameParams& params)
{
    MenuItem::Update(params);
    UpdateMoney();
    if (!pulseInfo || labelInfo == nullptr || !labelInfo->sprite)
        return;
    // Zero means the pulse has not begun; the first update with a usable label sets its start.
    if (pulseStart <= 0.0)
        pulseStart = params.runningTime;
    // Maps the sine from -1..1 to 0..1. The pulse starts at 0.5, halfway to red, reaches full red
    // after about 0.09 s and repeats about every 0.35 s.
    const auto t =
        static_cast<float>((std::sin(kInfoPulseRadiansPerSecond * (params.runningTime - pulseStart)) + 1.0) / 2.0);
    const Color4& base = infoBaseColor;
    const Color4& red = kInfoPulseColor;
    labelInfo->sprite.sprite->SetColor(base.r * (1 - t) + red.r * t, base.g * (1 - t) + red.g * t,
                                       base.b * (1 - t) + red.b * t, base.a * (1 - t) + red.a * t);
}

} // namespace qrn
