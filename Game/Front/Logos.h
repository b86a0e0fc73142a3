#pragma once
// The full-screen pictures a start begins with: the logo animation on white, then the screens about
// controllers and about saving, each a picture animation on black with one localized paragraph.
// Each ends when its animation has played through or when anything is pressed, and then asks for
// the next state on every update (the engine drops the repeats while it fades out). A logo or
// picture the set lacks counts as ended and draws nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Game/Front/GameStates.h"

namespace qrn {

class Font;
class Sprite;
class SpriteManager;
class TextLayout;

class Logos : public StateSurface
{
public:
    Logos(StateSwitchCallback callback, SystemComponents* components);
    ~Logos() override;

    static std::unique_ptr<StateSurface> Create(const StateSwitchCallback& callback, SystemComponents* components);

    // Shows the next logo of the list; false when none is left.
    bool ShowNextLogo();
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    Sprite* GetLogo() const { return logo_.get(); }
    bool IsSkipping() const { return skip_; }

    static constexpr const char* kSpriteSet = "Menus/logos";
    static constexpr const char* kSkipIntroSetting = kSkipIntroCutsceneSetting;

private:
    SystemComponents* components_;
    StateSwitchCallback callback_;
    std::shared_ptr<SpriteManager> sprites_;
    std::vector<std::string> logoNames_;
    int32_t nextLogo_ = 0;
    boost::intrusive_ptr<Sprite> logo_;
    bool skip_ = false;
};

// What tells the two information screens apart.
struct InformationScreenKind
{
    const char* spriteSet;
    const char* sprite;
    const char* textKey;
    int32_t nextState;
};

// A picture on black with the localized paragraph laid out in its "text_area" and drawn in that
// area's colour at the current frame, so the text fades with the picture.
class InformationScreen : public StateSurface
{
public:
    InformationScreen(const InformationScreenKind& kind, StateSwitchCallback callback, SystemComponents* components);
    ~InformationScreen() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    Sprite* GetPicture() const { return picture_.get(); }
    const TextLayout* GetText() const { return text_.get(); }
    bool IsSkipping() const { return skip_; }

    static constexpr const char* kFont = "body_large";
    static constexpr const char* kTextArea = "text_area";

private:
    const InformationScreenKind& kind_;
    SystemComponents* components_;
    StateSwitchCallback callback_;
    const Font* font_ = nullptr;
    boost::intrusive_ptr<TextLayout> text_;
    std::shared_ptr<SpriteManager> sprites_;
    boost::intrusive_ptr<Sprite> picture_;
    bool skip_ = false;
};

class GamepadInfo : public InformationScreen
{
public:
    GamepadInfo(StateSwitchCallback callback, SystemComponents* components);
    static std::unique_ptr<StateSurface> Create(const StateSwitchCallback& callback, SystemComponents* components);

    static const InformationScreenKind kKind;
};

class SaveInfo : public InformationScreen
{
public:
    SaveInfo(StateSwitchCallback callback, SystemComponents* components);
    static std::unique_ptr<StateSurface> Create(const StateSwitchCallback& callback, SystemComponents* components);

    static const InformationScreenKind kKind;
};

} // namespace qrn
