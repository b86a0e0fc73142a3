#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/UI/UiDump.h"

namespace qrn {

class AssetHandler;
class IMusicPlayer;
class FontSet;
class ParticleEffect;
class ParticleManager;
class Menu;
class MenuComponents;

// Stands in for the game's first state until the real states exist: clears the view, shows
// the menu of the layout "Menus/placeholder" and writes the build version below it in
// "debug_small". Buttons a, b and c name themselves in the status line and set the bar, which
// starts empty and fills from the left, to a quarter, a half and three quarters; button b also
// shows the notification "notification_settings_saved"; "menu_cancel"
// closes the menu through its outro, and then the program quits. With "Debug.DumpUi" set, the
// next update prints the menu's items (DumpUi) between "ui-dump begin" and "ui-dump end" and
// clears the setting. Behind the menu, the effect "menu_sparkle" of "Effects/ui.pe" sparkles at the
// bottom right. The constants' main-menu track plays on the first music player, looping, faded in
// over the constants' "FadeIn"; it goes on when the state ends.
class PlaceholderState : public StateSurface
{
public:
    explicit PlaceholderState(StateSwitchCallback callback, SystemComponents* components = nullptr);
    ~PlaceholderState() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    Menu* GetMenu() const { return menu_.get(); }
    const TextLayout* GetVersion() const { return version_.get(); }
    // Null when the bundle has no such effect.
    ParticleEffect* GetSparkle() const { return sparkle_.get(); }
    // The dump of the state's menu, one line per visible item; none without a menu.
    std::vector<std::string> DumpUi() const;

    static constexpr const char* kLayout = "Menus/placeholder";
    static constexpr const char* kRootSprite = "menu_placeholder";
    static constexpr const char* kDumpSetting = kDumpUiSetting;
    static constexpr float kClearColor[4] = {0.10f, 0.20f, 0.40f, 1.0f};
    static constexpr const char* kButtons[3] = {"button_a", "button_b", "button_c"};
    static constexpr float kBarValues[3] = {0.25f, 0.5f, 0.75f};
    static constexpr size_t kNotifyingButton = 1;
    static constexpr const char* kNotification = "notification_settings_saved";
    static constexpr const char* kBar = "bar_progress";
    static constexpr const char* kPrompts = "indicatorbar_bot";
    // In virtual units of the 1920 by 1080 design screen, below the menu.
    static constexpr fpRect kVersionRect{120.0f, 1000.0f, 600.0f, 30.0f};
    static constexpr PackedColor kTextColor{255, 255, 255, 255};
    static constexpr const char* kParticleFile = "Effects/ui.pe";
    static constexpr const char* kSparkleEffect = "menu_sparkle";
    // In virtual units, clear of the menu.
    static constexpr fpVector2 kSparklePosition{1700.0f, 1060.0f};
    // The definition group of the front end, which holds the constants.
    static constexpr int kMenuDefinitionGroup = 2;
    static constexpr int kLoopMusic = 1;

private:
    void BuildMenu();
    static void ShowSavedNotification();
    void LayOutVersion();
    void StartSparkle(SystemComponents* components);
    static void PlayMenuTrack(IMusicPlayer* music);

    StateSwitchCallback callback_;
    AssetHandler* assets_ = nullptr;
    FontSet* fonts_ = nullptr;
    std::unique_ptr<MenuComponents> menuComponents_;
    std::shared_ptr<Menu> menu_;
    boost::intrusive_ptr<TextLayout> version_;
    std::unique_ptr<ParticleManager> particles_;
    std::shared_ptr<ParticleEffect> sparkle_;
    EventConnection fontsChanged_;
    bool quitRequested_ = false;
};

std::unique_ptr<StateSurface> CreatePlaceholderState(const StateSwitchCallback& callback, SystemComponents* components);

} // namespace qrn
