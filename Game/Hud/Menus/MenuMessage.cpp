#include "Game/Hud/Menus/MenuMessage.h"

#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/UI/Label.h"

namespace qrn {

namespace {

// Card pieces a popup never uses: it shows one page.
constexpr const char* kMenuMessageUnused[] = {"label_slidenumber", "slidearrow_previous", "slidearrow_next"};

} // namespace

MenuMessage::MenuMessage(MenuComponents* components_, const std::string& title, const std::string& text)
    : Menu(components_, kLayout, kRoot)
{
    MenuItem* card = FindChild(kCard);
    if (card == nullptr)
        return;
    if (Label* header = FindCardLabel(kHeader))
        header->SetText(title);
    Label* medium = FindCardLabel(kMediumText);
    if (medium != nullptr) {
        medium->SetText(text);
        // Laid out now, not at the first update: whether it fits decides which label shows it.
        medium->layoutDirty = true;
        medium->UpdateTextLayout();
        if (medium->layout != nullptr && medium->layout->overflow)
            medium->hidden = true;
    }
    if (medium == nullptr || medium->hidden) {
        if (Label* small = FindCardLabel(kSmallText))
            small->SetText(text);
    }
    for (const char* name : kMenuMessageUnused) {
        if (MenuItem* item = card->FindChild(name))
            item->hidden = true;
    }
}

MenuMessage::~MenuMessage() = default;

Label* MenuMessage::FindCardLabel(const char* name) const
{
    MenuItem* card = FindChild(kCard);
    return card != nullptr ? dynamic_cast<Label*>(card->FindChild(name)) : nullptr;
}

} // namespace qrn
