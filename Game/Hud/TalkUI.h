#pragma once
// The HUD's dialogue box. A shell for now: it is built from its layout and answers the battle
// through the conversation events; the lines are not shown yet, so its fade stays 0.

#include <functional>

#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Battle/GamePresentation.h"

namespace qrn {

class ComplexLabel;
class GameUIComponents;
class Label;
class World;

class TalkUI : public Menu, public ITalkUI
{
public:
    explicit TalkUI(GameUIComponents* components);
    ~TalkUI() override;

    void Reset() override;
    // Next line; raises the battle's response with index 0.
    void Continue();
    // Ends the conversation; raises the battle's closed event.
    void Skip();

    World* world = nullptr;
    MenuItem* dialogBackground = nullptr; // children, not owned
    Label* nametag = nullptr;
    MenuItem* readMore = nullptr;
    MenuItem* speakerArrow = nullptr;
    int32_t shownEntry = -1;
    int32_t shownLine = -1;
    bool revealing = false;
    bool shown = false;
    float fade = 0.0f; // 0..0.25; the box's alpha is 4 x fade
};

} // namespace qrn
