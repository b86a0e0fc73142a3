#pragma once

#include <memory>

#include "Framework/Code/Common/Engine/StateSwitch.h"

namespace qrn {

// The blank state a fatal problem leaves the game in: shows nothing, takes no input.
class ErrorState : public StateSurface
{
public:
    ErrorState(StateSwitchCallback callback, const fpRect& rect) : StateSurface(rect), callback_(std::move(callback)) {}

    bool HandleInput(UserInput&) override { return false; }
    void Update(const FrameParams&) override {}
    void Draw(RenderContext&) override {}
    void PreRender(RenderContext&) override {}

private:
    StateSwitchCallback callback_;
};

// Factory of state id 6: an ErrorState covering the first view's virtual screen.
std::unique_ptr<StateSurface> CreateErrorState(const StateSwitchCallback& callback, SystemComponents* components);

} // namespace qrn
