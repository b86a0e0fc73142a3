/*
 * Builds the dialogue box's bottom panel and turns the bar's one entry into the continuePressed
 * flag. The flag lives for a single input pass: each pass clears it, the entry's callback may set
 * it again, and a reader has to look before the next pass begins.
 */
#include "Game/Hud/TalkUISub.h"

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuComponents.h"

namespace qrn {

TalkUISub::TalkUISub(MenuComponents* components_) : Menu(components_, kLayout, kRootSprite)
{
    bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    if (bar != nullptr) {
        bar->entries.assign(1, IndicatorBarEntry(kContinueAction, kContinueTextKey, [this] { OnContinue(); }));
        bar->dirty = true;
    }
}

TalkUISub::~TalkUISub() = default;

std::shared_ptr<TalkUISub> TalkUISub::Create(MenuComponents* components)
{
    if (components == nullptr || components->assets == nullptr)
        return nullptr;
    const std::shared_ptr<SpriteManager> layout =
        components->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(kLayout));
    // Tested before construction, so no panel is built on a layout that lacks its sprite set.
    if (!layout || !layout->GetSet())
        return nullptr;
    return std::make_shared<TalkUISub>(components);
}

bool TalkUISub::HandleInput(UserInput& input)
{
    continuePressed = false;
    if (bar != nullptr && !bar->hidden)
        bar->HandleInput(input);
    return Menu::HandleInput(input);
}

} // namespace qrn
