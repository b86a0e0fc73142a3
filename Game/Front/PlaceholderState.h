#pragma once

#include <memory>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/Sprite.h"

namespace qrn {

class AssetHandler;

// Stands in for the game's first state until the real states exist: clears the view and
// draws a grey panel and a green filled circle through the shared primitive batch; each
// "menu_accept" switches the panel between grey and amber, so a key press shows on screen.
// On the panel it plays the test card, the sprite set "UI/testcard", when it has an asset
// handler to load it from.
class PlaceholderState : public StateSurface
{
public:
    explicit PlaceholderState(StateSwitchCallback callback, AssetHandler* assets = nullptr);

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    const SpriteRef& GetTestCard() const { return testCard_; }

    static constexpr float kClearColor[4] = {0.10f, 0.20f, 0.40f, 1.0f};
    // In virtual units of the 1920 by 1080 design screen.
    static constexpr fpRect kPanelRect{120.0f, 120.0f, 600.0f, 400.0f};
    static constexpr fpVector3 kCircle{1500.0f, 800.0f, 150.0f}; // x, y, radius
    static constexpr PackedColor kPanelColor{96, 96, 96, 255};
    static constexpr PackedColor kAcceptedPanelColor{200, 140, 40, 255};
    static constexpr PackedColor kCircleColor{0, 200, 0, 255};
    // The card's top left on the panel, and its 32-unit squares drawn four times as large.
    static constexpr fpVector2 kTestCardPosition{160.0f, 160.0f};
    static constexpr float kTestCardScale = 4.0f;

private:
    StateSwitchCallback callback_;
    bool accepted_ = false;
    SpriteRef testCard_;
};

std::unique_ptr<StateSurface> CreatePlaceholderState(const StateSwitchCallback& callback, SystemComponents* components);

} // namespace qrn
