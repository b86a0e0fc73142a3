#pragma once

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class MenuComponents;
struct FrameParams;

// A button prompt for an input action. Until the widgets exist it has a fixed size and
// counts its updates.
class Indicator
{
public:
    Indicator(MenuComponents* components, std::string action, std::string text, float scale, bool flag);
    virtual ~Indicator() = default;

    fpRect GetBounds() const;
    void Layout(float scale);
    void Update(const FrameParams& params);

    const std::string& GetAction() const { return action_; }
    float GetScale() const { return scale_; }
    int32_t GetUpdateCount() const { return updates_; }

    static constexpr float kBaseSizePixels = 32.0f;

private:
    MenuComponents* components_;
    std::string action_;
    std::string text_;
    float scale_;
    int32_t updates_ = 0;
    EventConnection controlsChanged_;
};

} // namespace qrn
