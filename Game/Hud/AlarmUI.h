#pragma once
// The alarm meter. A shell for now: it is built from its layout and finds its children; the
// countdown and the threat icons are not shown yet.

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class GameUIComponents;
class Label;
class World;

class AlarmUI : public Menu
{
public:
    explicit AlarmUI(GameUIComponents* components);
    ~AlarmUI() override;

    World* world = nullptr;
    Label* turnsLabel = nullptr; // children, not owned
    MenuItem* iconPanel = nullptr;
    MenuItem* glowPanel = nullptr;
};

} // namespace qrn
