#pragma once

#include <memory>

#include "Framework/Code/Common/Engine/StateSwitch.h"

namespace qrn {

// Stands in for the game's first state until the real states exist: clears the view.
class PlaceholderState : public StateSurface
{
public:
    explicit PlaceholderState(StateSwitchCallback callback) : callback_(std::move(callback)) {}

    void Draw(RenderContext& context) override;

    static constexpr float kClearColor[4] = {0.10f, 0.20f, 0.40f, 1.0f};

private:
    StateSwitchCallback callback_;
};

std::unique_ptr<StateSurface> CreatePlaceholderState(const StateSwitchCallback& callback, SystemComponents* components);

} // namespace qrn
