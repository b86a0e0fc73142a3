#include "Framework/Code/Common/UI/Indicator.h"

#include "Framework/Code/Common/Services/SystemEvents.h"

namespace qrn {

Indicator::Indicator(MenuComponents* components, std::string action, std::string text, float scale, bool)
    : components_(components), action_(std::move(action)), text_(std::move(text)), scale_(scale)
{
    if (SystemEvents* events = SystemEvents::GetInstance())
        controlsChanged_ = events->ControlsChanged.Connect([this] { Layout(scale_); });
}

fpRect Indicator::GetBounds() const
{
    return fpRect{0.0f, 0.0f, kBaseSizePixels * scale_, kBaseSizePixels * scale_};
}

void Indicator::Layout(float scale)
{
    scale_ = scale;
}

void Indicator::Update(const FrameParams&)
{
    ++updates_;
}

} // namespace qrn
