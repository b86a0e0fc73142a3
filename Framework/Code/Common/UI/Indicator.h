#pragma once

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/IIndicator.h"

namespace qrn {

class MenuComponents;
struct FrameParams;

// A button prompt for an input action. Until the widgets exist it has a fixed size, keeps
// where and in which colour texts place it, and counts its updates and draws.
class Indicator : public IIndicator
{
public:
    Indicator(MenuComponents* components, std::string action, std::string text, float scale, bool flag);
    ~Indicator() override = default;

    void Draw(ITextureBatch& batch) override;
    fpRect GetBounds() const override;
    void SetPosition(const fpVector2& position) override;
    void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    void Layout(float scale);
    void Update(const FrameParams& params);

    const std::string& GetAction() const { return action_; }
    float GetScale() const { return scale_; }
    int32_t GetUpdateCount() const { return updates_; }
    int32_t GetDrawCount() const { return draws_; }
    const fpVector2& GetPosition() const { return position_; }
    // Red, green, blue and alpha in 0..1.
    const Color4& GetColor() const { return color_; }

    static constexpr float kBaseSizePixels = 32.0f;

private:
    MenuComponents* components_;
    std::string action_;
    std::string text_;
    float scale_;
    int32_t updates_ = 0;
    int32_t draws_ = 0;
    fpVector2 position_;
    Color4 color_ = Color4::White();
    EventConnection controlsChanged_;
};

} // namespace qrn
