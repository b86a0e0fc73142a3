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

void Indicator::Draw(ITextureBatch&)
{
    // No prompt art yet: the draw is only counted.
    ++draws_;
}

void Indicator::SetPosition(const fpVector2& position)
{
    position_ = position;
}

void Indicator::SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    constexpr float kByte = 255.0f;
    color_ = Color4(r / kByte, g / kByte, b / kByte, a / kByte);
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
