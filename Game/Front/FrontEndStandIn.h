#pragma once
// Holds the front end's place among the states until it has menus of its own: a black screen on
// which the accept action starts a game and the cancel action quits.
#include <memory>

#include "Framework/Code/Common/Engine/StateSwitch.h"

namespace qrn {

class FrontEndStandIn : public StateSurface
{
public:
    explicit FrontEndStandIn(StateSwitchCallback callback);

    static std::unique_ptr<StateSurface> Create(const StateSwitchCallback& callback, SystemComponents* components);

    bool HandleInput(UserInput& input) override;
    void Draw(RenderContext& context) override;

    static constexpr const char* kAcceptAction = "menu_accept";
    static constexpr const char* kCancelAction = "menu_cancel";

private:
    StateSwitchCallback callback_;
};

} // namespace qrn
