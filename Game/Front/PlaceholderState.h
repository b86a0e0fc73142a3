#pragma once

#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"

namespace qrn {

class AssetHandler;
class FontSet;

// Stands in for the game's first state until the real states exist: clears the view and
// draws a grey panel and a green filled circle through the shared primitive batch; each
// "menu_accept" switches the panel between grey and amber, so a key press shows on screen.
// On the panel it plays the test card, the sprite set "UI/testcard", when it has an asset
// handler to load it from. Below the panel it writes the game's name in "ingame_small" and
// the build version in "debug_small", laid out again whenever the fonts change.
class PlaceholderState : public StateSurface
{
public:
    explicit PlaceholderState(StateSwitchCallback callback, AssetHandler* assets = nullptr, FontSet* fonts = nullptr);

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    const SpritePtr& GetTestCard() const { return testCard_; }
    const TextLayout* GetTitle() const { return title_.get(); }
    const TextLayout* GetVersion() const { return version_.get(); }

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
    static constexpr fpRect kTitleRect{120.0f, 560.0f, 600.0f, 40.0f};
    static constexpr fpRect kVersionRect{120.0f, 610.0f, 600.0f, 30.0f};
    static constexpr PackedColor kTextColor{255, 255, 255, 255};

private:
    void LayOutTexts();

    StateSwitchCallback callback_;
    bool accepted_ = false;
    SpritePtr testCard_;
    AssetHandler* assets_;
    FontSet* fonts_;
    boost::intrusive_ptr<TextLayout> title_;
    boost::intrusive_ptr<TextLayout> version_;
    EventConnection fontsChanged_;
};

std::unique_ptr<StateSurface> CreatePlaceholderState(const StateSwitchCallback& callback, SystemComponents* components);

} // namespace qrn
