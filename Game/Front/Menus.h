#pragma once
// The front end (state 4). Its resources load on the worker behind the loading indicator; then
// one menu at a time shows over the moving backdrop and the logo, some over the backdrop blurred,
// with at most one waiting to replace it once the current one's outro has ended. Input goes to the
// popup layer first, then to the current menu. It owns the ways out of the front end: a profile's
// campaign (with its load errors), a new game's difficulty and opening cutscene, a cutscene replay,
// the end of the game (credits, ranking, the new-game-plus notice) and quitting.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

namespace qrn {

struct LanguageSwitchState;

class DynamicBackdrop;
class IngameEffects;
class LoadingMenu;
class Menu;
class MenuComponents;
class PopupMenu;
class ProfileSaves;
class SettingsHandler;

class Menus : public StateSurface
{
public:
    Menus(StateSwitchCallback callback, SystemComponents* components);
    ~Menus() override;

    static std::unique_ptr<StateSurface> Create(const StateSwitchCallback& callback, SystemComponents* components);

    // The run's change of language, shared with the battle's options menu; without it the options
    // show the current language only.
    std::shared_ptr<LanguageSwitchState> languageSwitch;

    // Worker thread, after the asset sets and the front end's definitions.
    void OnLoaded();
    // Main thread, after OnLoaded: the first menu, the music, and the state takes input.
    void OnEnter();
    // The only way a menu becomes current; dropped while another one waits. The layout sprite names
    // the menu in the log; blurred shows it over the blurred backdrop.
    void ShowMenu(std::shared_ptr<Menu> menu, std::string_view layoutSprite, bool blurred);

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    void ShowMainMenu();
    void ShowProfileMenu();
    void ShowExtrasMenu();
    void ShowCutsceneMenu();
    void ShowContactMenu();
    void ShowCreditsMenu();
    // The current slot's ranking, over the blurred backdrop; its close goes on to OnRankingClosed.
    void ShowRankingMenu();
    void ShowDifficultyMenu();
    void OnCreditsClosed();
    void OnRankingClosed();
    void PlayProfile();
    void ConfirmDifficulty(const std::string& difficulty);
    void StartNewGame(const std::string& difficulty);
    void PlayCutscene(const std::string& cutscene);
    void Quit();
    void UpdateLogo();
    // The settings screen; its close returns to the main menu.
    void ShowOptionsMenu();

    // What "Menus.TriggerMenu" asks of an entry; the setting goes back to its default when read.
    enum class EntryMenu : int32_t
    {
        None = 0,
        Main = 1,
        BrokenProfile = 2,
        Cutscenes = 3,
    };
    static EntryMenu TakeEntryMenu(SettingsHandler& settings);
    // A save's packed version is newer than this program's, the major number left out.
    static bool IsSaveNewer(int32_t saveVersion);
    static std::string LogoTextureName(std::string_view language);
    // The scenery behind the menus: the menu definition's, or that of the territory the current
    // slot's campaign has reached.
    static std::string ChooseBackdrop(const ProfileSaves* profiles);

    // What "Debug.DumpUi" prints at the next update: the current menu's items (and the credits'
    // skip prompt, the ranking's medals), then the popup's.
    std::vector<std::string> DumpUi() const;

    Menu* GetCurrentMenu() const { return current_.get(); }
    Menu* GetPendingMenu() const { return pending_.get(); }
    bool IsActive() const { return active_; }
    bool IsStartingGame() const { return startingGame_; }
    const std::string& GetLogoName() const { return logoName_; }
    float GetLogoFade() const { return logoFade_; }
    const LoadingMenu* GetLoadingMenu() const { return loadingMenu_.get(); }
    PopupMenu* GetPopupMenu() const { return popupMenu_.get(); }
    DynamicBackdrop* GetBackdrop() const { return backdrop_.get(); }
    int32_t GetBackdropView() const { return backdropView_; }
    bool IsBlurred() const { return blur_; }

    static constexpr float kLoaderFadeOutSeconds = 0.15f;
    static constexpr float kSwitchFadeSeconds = 0.2f;
    static constexpr float kMusicStopFadeSeconds = 0.5f;
    static constexpr int kMenuDefinitionGroup = 2;
    static constexpr int kLoopMusic = 1;
    static constexpr int kPlayMusicOnce = 0;
    static constexpr float kMainMenuMusicDelaySeconds = 3.0f;

private:
    // The menu "Menus.TriggerMenu" asks for, and the main-menu track.
    void EnterFrontMenu(SettingsHandler* settings);
    void MakeCurrent(std::shared_ptr<Menu> menu, std::string_view layoutSprite);
    void DrawBackdropView(RenderContext& context, bool blurred, bool popupShown);
    void DrawLogo(RenderContext& context) const;
    void DrawMenuBackground(RenderContext& context) const;
    ProfileSaves* Profiles() const;

    StateSwitchCallback callback_;
    // Stands in when the state is made without the program's services.
    std::unique_ptr<SystemComponents> ownComponents_;
    SystemComponents* components_;
    // Set by a menu during its own update; cleared at the start of each.
    bool logoHidden_ = false;
    float logoFade_ = 0.0f;
    EventConnection answerConnection_;
    std::shared_ptr<Menu> current_;
    std::shared_ptr<Menu> pending_;
    std::string pendingName_;
    std::string currentName_;
    float switchTimer_ = 0.0f;
    int32_t switchKind_ = 0;
    std::shared_ptr<LoadingMenu> loadingMenu_;
    bool active_ = false;
    bool firstFadeIn_ = true;
    // The view the menus' secondary background goes on.
    int32_t primaryView_ = 0;
    std::unique_ptr<MenuComponents> menuComponents_;
    std::shared_ptr<PopupMenu> popupMenu_;
    std::unique_ptr<IngameEffects> effects_;
    std::unique_ptr<DynamicBackdrop> backdrop_;
    std::string logoName_;
    Texture logo_;
    Texture menuBackground_;
    Texture secondaryBackground_;
    // The view the backdrop, the logo and the blur go on.
    int32_t backdropView_ = 0;
    // The current menu shows over the blurred backdrop; the pending one will when it takes over.
    bool blur_ = false;
    bool nextBlur_ = false;
    bool startingGame_ = false;
    // Counts down once the credits track has ended; the main-menu track starts at 0.
    float musicDelay_ = 0.0f;
    // Work that comes back to the main thread finds the state only while this lives.
    std::shared_ptr<Menus*> token_;
};

} // namespace qrn
