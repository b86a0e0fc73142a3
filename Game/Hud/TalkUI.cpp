#include "Game/Hud/TalkUI.h"

#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/GameUIComponents.h"

namespace qrn {

TalkUI::TalkUI(GameUIComponents* components_)
    : Menu(components_, "UI/ui_talk", "talkui_talkarea"), world(components_ != nullptr ? components_->world : nullptr)
{
    dialogBackground = FindChild("panel_dialog_bg");
    nametag = dynamic_cast<Label*>(FindChild("label_nametag"));
    readMore = FindChild("panel_readmore");
    speakerArrow = FindChild("panel_speaker_arrow");
}

TalkUI::~TalkUI() = default;

void TalkUI::Reset()
{
    shownEntry = -1;
    shownLine = -1;
    revealing = false;
}

void TalkUI::Continue()
{
    response.Raise(0);
}

void TalkUI::Skip()
{
    ITalkUI::closed.Raise();
}

} // namespace qrn
