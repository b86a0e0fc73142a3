/*
 * Runs the front end: it loads assets and definitions on the worker, then shows one menu at a time
 * over a backdrop with the logo, popups and fades. The constructor's job calls OnLoaded, which
 * builds the shared parts and posts OnEnter to the main thread, where the first menu is chosen and
 * the loading menu told to close. The Show methods build a menu, wire its callbacks to one another
 * or to a state request, and pass it to ShowMenu. That makes it current or keeps it pending until
 * Update finds the old one closed.
 */
#include "Game/Front/Menus.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Audio/IMusicPlayer.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Front/GameStates.h"
#include "Game/Front/LoadingMenu.h"
#include "Game/Front/LoadingMenuIndicator.h"
#include "Game/Front/VersionText.h"
#include "Game/Front/ViewFill.h"
#include "Game/Hud/Menus/ContactMenu.h"
#include "Game/Hud/Menus/CreditsMenu.h"
#include "Game/Hud/Menus/CutsceneMenu.h"
#include "Game/Hud/Menus/DifficultyMenu.h"
#include "Game/Hud/Menus/ExtrasMenu.h"
#include "Game/Hud/Menus/MainMenu.h"
#include "Game/Hud/Menus/OptionsMenu.h"
#include "Game/Hud/Menus/OptionsMenuModal.h"
#include "Game/Hud/Menus/PopupMenu.h"
#include "Game/Hud/Menus/PopupMenuMessage.h"
#include "Game/Hud/Menus/ProfileMenu.h"
#include "Game/Hud/Menus/RankingMenu.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "Game/Space/SpaceMapGraph.h"

namespace qrn {

namespace {

constexpr const char* kMenusAssetSets[] = {"common", "menus"};
constexpr const char* kBrokenProfileTrigger = "profiles_menu_profile_broken";
constexpr const char* kProfileCorruptText = "popup_info_profile_corrupt_text";
constexpr const char* kProfileCorruptTitle = "popup_info_profile_corrupt_title";
constexpr const char* kNewerSaveText = "popup_load_game_error_newer_text";
constexpr const char* kNewerSaveTitle = "popup_load_game_error_newer_title";
constexpr const char* kStartPopupText = "menu_difficulty_start_popup_text";
constexpr const char* kStartPopupHeader = "menu_difficulty_start_popup_header";
constexpr const char* kNewGamePlusText = "popup_new_game_plus_menu_text";
constexpr const char* kNewGamePlusTitle = "popup_new_game_plus_menu_title";
constexpr float kMenusNoCountdown = -1.0f;
constexpr float kLogoFadePerSecond = 2.0f;
// The logo keeps this far left of centre, and this much room from the view's centre.
constexpr float kLogoMaxOffset = 500.0f;
constexpr float kLogoMinClearance = 600.0f;
constexpr float kLogoOffsetShare = 0.33f;
constexpr PackedColor kMenusWhite{255, 255, 255, 255};

// The program's flag; a state driven without the program's owner has none.
void MenusSetLoading(bool loading)
{
    if (ProgramServices::GetCurrent() != nullptr)
        System::SetLoading(loading);
}

void MenusLog(const std::string& text)
{
    LogLine(LogCategory::General, LogHandler::LevelNotice, text);
}

std::string MenusLocalized(const std::string& key)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr ? localization->GetString(key) : key;
}

// Returns null when there is no popup queue, so a caller that waits for an answer needs another
// way to go on.
std::shared_ptr<BasicPopup> MenusPopup(const char* text, const char* title)
{
    // The queue shows what it is given: titles and texts go in already in the player's language.
    PopupQueue* queue = PopupQueue::GetGlobal();
    return queue != nullptr ? queue->ShowPopupMessage(MenusLocalized(text), MenusLocalized(title), kMenusNoCountdown)
                            : nullptr;
}

Texture MenusTexture(AssetHandler* assets, const std::string& name)
{
    // An empty Texture stands for no picture; the drawing code tests physical before it uses one.
    if (assets == nullptr || name.empty())
        return Texture();
    return GetTextureHandler(*assets).GetTexture(name);
}

void MenusReleaseTexture(AssetHandler* assets, Texture& texture)
{
    if (assets != nullptr && texture.physical)
        GetTextureHandler(*assets).ReleaseTexture(texture);
    // The caller's handle is reset too, so that the same texture is not given back twice.
    texture = Texture();
}

} // namespace

Menus::Menus(StateSwitchCallback callback, SystemComponents* components)
    : callback_(std::move(callback)), components_(components), token_(std::make_shared<Menus*>(this))
{
    // A state created without components makes its own, so the methods below can use components_
    // without testing it.
    if (components_ == nullptr) {
        ownComponents_ = std::make_unique<SystemComponents>();
        components_ = ownComponents_.get();
    }
    menuComponents_ =
        std::make_unique<MenuComponents>(components_->assetHandler, components_->inputHandler, components_->soundPlayer,
                                         components_->fontSet, "menu_ok", "menu_cancel");
    if (components_->menuComponents != nullptr)
        menuComponents_->options = components_->menuComponents->options;
    loadingMenu_ = CreateLoadingMenu(*components_);
    loadingMenu_->Initialize();
    // Posted jobs hold the token weakly and call the state only if it still locks. A job that runs
    // after the destructor has reset the token leaves the state alone.
    std::weak_ptr<Menus*> token = token_;
    // Copied out so that the job can load assets without touching the state, which may be gone by
    // then.
    AssetHandler* assets = components_->assetHandler;
    // In order on the worker: the asset sets, the front end's definitions, then the state's part.
    PostToWorker([token, assets] {
        if (assets != nullptr)
            for (const char* set : kMenusAssetSets)
                if (AssetSetDefinition::Find(set) != nullptr)
                    assets->Get<AssetSet>(mapped_const_string_ref::InternString(set));
        DefinitionLoader::LoadRegisteredOnce(kMenuDefinitionGroup);
        // Locked only after the loading, so a state destroyed in the meantime merely misses
        // OnLoaded; the assets and definitions are loaded either way.
        if (const std::shared_ptr<Menus*> state = token.lock())
            (*state)->OnLoaded();
    });
    // OnEnter lowers the flag again once the first menu has been chosen.
    MenusSetLoading(true);
}

Menus::~Menus()
{
    // Reset first, so that jobs still waiting no longer find the state while its parts are taken
    // down.
    token_.reset();
    if (components_->musicPlayer0 != nullptr)
        components_->musicPlayer0->Stop(kMusicStopFadeSeconds);
    // The menus were built with a pointer to menuComponents_, as was popupMenu_, so all of them
    // are dropped before it. Their callbacks also capture this.
    current_.reset();
    pending_.reset();
    AssetHandler* assets = components_->assetHandler;
    MenusReleaseTexture(assets, logo_);
    MenusReleaseTexture(assets, menuBackground_);
    MenusReleaseTexture(assets, secondaryBackground_);
    // The backdrop draws the effects' particles: it goes first.
    backdrop_.reset();
    effects_.reset();
    popupMenu_.reset();
    menuComponents_.reset();
    loadingMenu_.reset();
    answerConnection_ = EventConnection();
}

std::unique_ptr<StateSurface> Menus::Create(const StateSwitchCallback& callback, SystemComponents* components)
{
    return std::make_unique<Menus>(callback, components);
}

// Null when there are no saves or they are of another type, so callers have to test the result.
ProfileSaves* Menus::Profiles() const
{
    return dynamic_cast<ProfileSaves*>(components_->profileSaves);
}

// Called from the worker's job. Until OnEnter has run, HandleInput refuses input and both Update
// and Draw stop at the loading menu, so the main thread does not use the parts while they are
// being built here. OnEnter is therefore posted last, when the popup menu, textures, effects and
// backdrop are in place.
void Menus::OnLoaded()
{
    popupMenu_ = std::make_shared<PopupMenu>(menuComponents_.get());
    AssetHandler* assets = components_->assetHandler;
    const MenuDefinition& definition = MenuDefinition::GetDefault();
    menuBackground_ = MenusTexture(assets, definition.BackgroundBottom.str());
    secondaryBackground_ = MenusTexture(assets, definition.BackgroundBottomSecondary.str());
    UpdateLogo();
    if (assets != nullptr)
        effects_ = std::make_unique<IngameEffects>(*assets, components_->particleQualityLevel);
    ProfileSaves* profiles = Profiles();
    if (profiles != nullptr)
        ScanProfileSaves(*profiles);
    // The slots are read now: a campaign in progress shows the scenery of where it has got to.
    backdrop_ = std::make_unique<DynamicBackdrop>(assets, effects_.get());
    backdrop_->SetBackdrop(ChooseBackdrop(profiles));
    backdropView_ = definition.BackdropScreenIndex;
    std::weak_ptr<Menus*> token = token_;
    PostToMainThread([token] {
        if (const std::shared_ptr<Menus*> state = token.lock())
            (*state)->OnEnter();
    });
}

// Gives the default scenery when there is no valid slot, when the campaign is new or when the
// territory index lies outside the table. Both indices are signed and are tested for negative
// values before the cast to size_t, which would turn -1 into a huge number.
std::string Menus::ChooseBackdrop(const ProfileSaves* profiles)
{
    const std::string fallback = MenuDefinition::GetDefault().DefaultBackdrop.str();
    if (profiles == nullptr || profiles->CurrentSlot < 0 ||
        static_cast<size_t>(profiles->CurrentSlot) >= profiles->Slots.size())
        return fallback;
    const SaveSummary& summary = profiles->Slots[static_cast<size_t>(profiles->CurrentSlot)].Summary;
    const auto& territories = TableOf<TerritoryDefinition>();
    if (summary.NewCampaign || summary.HighestTerritoryIndex < 0 ||
        static_cast<size_t>(summary.HighestTerritoryIndex) >= territories.size())
        return fallback;
    // A territory that names no scenery would leave the front end with none at all.
    const mapped_const_string_ref territoryBackdrop =
        territories.At(static_cast<size_t>(summary.HighestTerritoryIndex)).Backdrop;
    return territoryBackdrop.empty() ? fallback : territoryBackdrop.str();
}

// A missing or empty trigger means the main menu. A trigger that matches neither known name gives
// None, and then no menu is opened at all.
Menus::EntryMenu Menus::TakeEntryMenu(SettingsHandler& settings)
{
    if (!settings.HasSetting(kTriggerMenuSetting))
        return EntryMenu::Main;
    const std::string trigger = settings.GetStringNotify(kTriggerMenuSetting);
    if (trigger.empty())
        return EntryMenu::Main;
    if (trigger == kBrokenProfileTrigger)
        return EntryMenu::BrokenProfile;
    if (trigger == kCutsceneMenu)
        return EntryMenu::Cutscenes;
    return EntryMenu::None;
}

namespace {

// OnEnter, ShowCreditsMenu and OnCreditsClosed each ask this in turn, so the setting must keep its
// value from the start of the credits until the ranking follows them.
bool MenusEndGame()
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr && settings->HasSetting(kEndGameSetting) && settings->GetInt(kEndGameSetting) != 0;
}

// An empty track name leaves the music as it is.
void MenusPlayTrack(IMusicPlayer* music, mapped_const_string_ref track, int mode)
{
    if (music != nullptr && !track.empty())
        music->PlayTrack(track.str(), mode, 0.0f);
}

} // namespace

void Menus::OnEnter()
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (MenusEndGame()) {
        // At 1 the logo is fully transparent, so the credits open without the logo fading out over
        // them first.
        logoFade_ = 1.0f;
        ShowCreditsMenu();
    } else {
        EnterFrontMenu(settings);
    }
    // Update and Draw stay with the loading menu until its fade-out is over, so the menu chosen
    // above is seen only after that.
    if (loadingMenu_ && !loadingMenu_->IsClosing())
        loadingMenu_->Close();
    // Input is accepted from here on, already during the loading menu's fade-out.
    active_ = true;
    MenusSetLoading(false);
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        answerConnection_ = localization->LanguageChanged.Connect([this] { UpdateLogo(); });
}

void Menus::EnterFrontMenu(SettingsHandler* settings)
{
    // Without settings there is no trigger to read and the main menu opens.
    switch (settings != nullptr ? TakeEntryMenu(*settings) : EntryMenu::Main) {
    case EntryMenu::Main:
        ShowMainMenu();
        break;
    case EntryMenu::BrokenProfile:
        ShowProfileMenu();
        MenusPopup(kProfileCorruptText, kProfileCorruptTitle);
        break;
    case EntryMenu::Cutscenes:
        ShowCutsceneMenu();
        break;
    case EntryMenu::None:
        break;
    }
    // The menu music starts whichever case was taken, including None.
    if (const Constants* constants = TableOf<Constants>().Find("default"))
        MenusPlayTrack(components_->musicPlayer0, constants->MusicMainMenu, kLoopMusic);
}

// At most one menu can wait. While pending_ is set, further requests are dropped; with no current
// menu the new one takes its place at once; otherwise it waits while the current one is asked to
// close, and Update completes the switch.
void Menus::ShowMenu(std::shared_ptr<Menu> menu, std::string_view layoutSprite, bool blurred)
{
    // A dropped request leaves the waiting menu's blur as it was.
    if (pending_)
        return;
    // Kept apart from blur_, so that the old menu keeps its own blur while it closes; MakeCurrent
    // takes the value over together with the menu.
    nextBlur_ = blurred;
    if (!current_) {
        MakeCurrent(std::move(menu), layoutSprite);
        return;
    }
    pending_ = std::move(menu);
    pendingName_ = layoutSprite;
    switchTimer_ = 0.0f;
    switchKind_ = 1;
    current_->RequestClose();
}

void Menus::MakeCurrent(std::shared_ptr<Menu> menu, std::string_view layoutSprite)
{
    current_ = std::move(menu);
    currentName_ = layoutSprite;
    blur_ = nextBlur_;
    MenusLog("Menu " + std::string(layoutSprite) + " shown");
}

void Menus::ShowMainMenu()
{
    auto menu = std::make_shared<MainMenu>(menuComponents_.get());
    // These callbacks hold a plain this, so the menu must not be used after the state is gone. The
    // same goes for the other Show methods.
    menu->onStart = [this] { ShowProfileMenu(); };
    menu->onExtras = [this] { ShowExtrasMenu(); };
    menu->onOptions = [this] { ShowOptionsMenu(); };
    menu->onExit = [this] { Quit(); };
    ShowMenu(std::move(menu), MainMenu::kRootSprite, false);
}

void Menus::ShowProfileMenu()
{
    auto menu = std::make_shared<ProfileMenu>(menuComponents_.get(), &logoHidden_, components_);
    // A chosen profile does not start a game directly: PlayProfile first checks the slot and may
    // open the difficulty menu or a popup instead.
    menu->chosen = [this] { PlayProfile(); };
    menu->back = [this] { ShowMainMenu(); };
    ShowMenu(std::move(menu), ProfileMenu::kRoot, false);
}

void Menus::ShowExtrasMenu()
{
    auto menu = std::make_shared<ExtrasMenu>(menuComponents_.get());
    menu->onCutscenes = [this] { ShowCutsceneMenu(); };
    menu->onContact = [this] { ShowContactMenu(); };
    menu->onCredits = [this] { ShowCreditsMenu(); };
    menu->onBack = [this] { ShowMainMenu(); };
    ShowMenu(std::move(menu), ExtrasMenu::kLayout, false);
}

void Menus::ShowCutsceneMenu()
{
    auto menu = std::make_shared<CutsceneMenu>(components_, menuComponents_.get());
    menu->onCutsceneChosen = [this](const std::string& name) { PlayCutscene(name); };
    // Back leads to the extras menu even when the trigger setting opened this menu directly.
    menu->onBack = [this] { ShowExtrasMenu(); };
    ShowMenu(std::move(menu), CutsceneMenu::kLayout, false);
}

void Menus::ShowContactMenu()
{
    auto menu = std::make_shared<ContactMenu>(menuComponents_.get());
    menu->onBack = [this] { ShowExtrasMenu(); };
    ShowMenu(std::move(menu), ContactMenu::kLayout, true);
}

void Menus::ShowCreditsMenu()
{
    if (MenusEndGame()) {
        // The credits track is played once. When it has ended, Update counts this delay down and
        // then starts the looping menu music.
        musicDelay_ = kMainMenuMusicDelaySeconds;
        if (const Constants* constants = TableOf<Constants>().Find("default"))
            MenusPlayTrack(components_->musicPlayer0, constants->MusicCredits, kPlayMusicOnce);
    }
    auto menu = std::make_shared<CreditsMenu>(menuComponents_.get(), &logoHidden_);
    menu->onCloseCallback = [this] { OnCreditsClosed(); };
    ShowMenu(std::move(menu), CreditsMenu::kLayout, false);
}

// After the end of a game the credits lead on to the ranking; otherwise they return to the extras
// menu they were opened from.
void Menus::OnCreditsClosed()
{
    if (MenusEndGame())
        ShowRankingMenu();
    else
        ShowExtrasMenu();
}

void Menus::ShowRankingMenu()
{
    const ProfileSaves* profiles = Profiles();
    // Without profiles or with a slot index out of range the ranking opens with a default summary.
    // The summary is a copy, so later changes to the slot do not reach it.
    const SaveSummary summary = profiles != nullptr && profiles->CurrentSlot >= 0 &&
                                        static_cast<size_t>(profiles->CurrentSlot) < profiles->Slots.size()
                                    ? profiles->Slots[static_cast<size_t>(profiles->CurrentSlot)].Summary
                                    : SaveSummary();
    AssetHandler* assets = components_->assetHandler;
    RankingMenu::TerritoryGraphLoader loader;
    // The loader captures the asset handler and not the state. Without a handler it stays empty
    // and is passed on like that.
    if (assets != nullptr)
        loader = [assets](const TerritoryDefinition& territory, SpaceMapState& map) {
            SpaceMapGraph::LoadTerritory(map, territory.Map.str(), *assets);
        };
    auto menu = std::make_shared<RankingMenu>(menuComponents_.get(), &logoHidden_, summary, loader);
    menu->onCloseCallback = [this] { OnRankingClosed(); };
    ShowMenu(std::move(menu), RankingMenu::kLayout, true);
}

void Menus::OnRankingClosed()
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    const bool endGame =
        settings != nullptr && settings->HasSetting(kEndGameSetting) && settings->GetIntNotify(kEndGameSetting) != 0;
    if (!endGame) {
        ShowMainMenu();
        return;
    }
    // The main menu waits for the popup's answer, whatever that is. When no popup can be shown it
    // follows at once, so the player is not left without a menu.
    if (const std::shared_ptr<BasicPopup> popup = MenusPopup(kNewGamePlusText, kNewGamePlusTitle))
        answerConnection_ = popup->answer.Connect([this](int) { ShowMainMenu(); });
    else
        ShowMainMenu();
}

void Menus::ShowDifficultyMenu()
{
    auto menu = std::make_shared<DifficultyMenu>(menuComponents_.get(), true, 0,
                                                 Constants::GetDefault().DefaultDifficulty.str());
    menu->chosen = [this](const std::string& name) { ConfirmDifficulty(name); };
    // Going back returns to the profile choice, since this menu is reached from PlayProfile.
    menu->back = [this] { ShowProfileMenu(); };
    ShowMenu(std::move(menu), DifficultyMenu::kRoot, true);
}

// Compares the lowest seven digits of the saved version with parts 1 to 3 of the program's; part 0
// takes no share in it. For example, 12030405 splits into 203, 4 and 5, which make 2030405. A
// program with 203, 4 and 4 gives 2030404, so that save is newer, while an equal version is not.
// The 64-bit type keeps the products from overflowing.
bool Menus::IsSaveNewer(int32_t saveVersion)
{
    const int64_t v = saveVersion;
    const int64_t a = (v % 10000000) / 10000;
    const int64_t b = (v % 10000) / 100;
    const int64_t c = v % 100;
    const BuildVersion program = GetBuildVersion();
    return 10000 * a + 100 * b + c > 10000 * int64_t{program[1]} + 100 * int64_t{program[2]} + program[3];
}

// The order of the tests matters. An unreadable slot is refused before its summary is used, the
// version is compared only for a campaign in progress, and a new campaign goes to the difficulty
// menu. Only a slot that passes all three is requested as a saved game.
void Menus::PlayProfile()
{
    ProfileSaves* profiles = Profiles();
    if (profiles == nullptr)
        return;
    // CurrentSlot must already name an existing slot when this is called.
    const ProfileSaveSlot& slot = profiles->Slots[static_cast<size_t>(profiles->CurrentSlot)];
    if (!slot.Readable) {
        MenusPopup(kProfileCorruptText, kProfileCorruptTitle);
        return;
    }
    if (!slot.Summary.NewCampaign && IsSaveNewer(slot.Summary.ProgramVersion)) {
        MenusPopup(kNewerSaveText, kNewerSaveTitle);
        return;
    }
    if (slot.Summary.NewCampaign) {
        ShowDifficultyMenu();
        return;
    }
    // From here on HandleInput swallows everything, so the player cannot start anything else while
    // the state is being left.
    startingGame_ = true;
    RequestSavedGame(callback_);
}

void Menus::ConfirmDifficulty(const std::string& difficulty)
{
    const DifficultyDefinition& definition = TableOf<DifficultyDefinition>().Get(difficulty);
    // The two texts are joined without a separator, so any space between them has to come from the
    // localized header.
    const std::string title = MenusLocalized(kStartPopupHeader) + MenusLocalized(definition.LocalizedNameId);
    PopupQueue* queue = PopupQueue::GetGlobal();
    if (queue == nullptr)
        return;
    const std::shared_ptr<BasicPopup> popup =
        queue->ShowPopupMessage(MenusLocalized(kStartPopupText), title, kMenusNoCountdown);
    // The value of the answer is ignored: any answer starts the game. The difficulty is captured
    // by value, because the string passed in need not live until the popup is answered.
    answerConnection_ = popup->answer.Connect([this, difficulty](int) { StartNewGame(difficulty); });
}

void Menus::StartNewGame(const std::string& difficulty)
{
    if (ProfileSaves* profiles = Profiles()) {
        SaveSummary& summary = profiles->Slots[static_cast<size_t>(profiles->CurrentSlot)].Summary;
        summary.DifficultyName = difficulty;
        // The lowest difficulty played, compared unsigned as the save keeps it.
        const auto position = static_cast<uint32_t>(TableOf<DifficultyDefinition>().FindIndex(difficulty));
        // As an unsigned number a stored -1 is 4294967295 and loses to any real position: -1 and
        // position 2 give 2, a later 1 gives 1, and a 3 after that leaves it at 1.
        summary.DifficultyIndex =
            static_cast<int32_t>(std::min(static_cast<uint32_t>(summary.DifficultyIndex), position));
    }
    startingGame_ = true;
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        RequestNewGame(callback_, *settings);
    // With no current menu, Draw leaves the backdrop view to the scenery and fills the other views
    // with black.
    current_.reset();
}

void Menus::PlayCutscene(const std::string& cutscene)
{
    // The replay request needs the settings, so without them nothing happens and the cutscene menu
    // stays.
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        RequestCutsceneReplay(callback_, *settings, cutscene);
}

void Menus::Quit()
{
    RequestQuit(callback_);
}

// Japanese has to match "ja" exactly, while any tag that begins with "zh", such as zh-CN or zh-TW,
// takes the Chinese logo. Everything else gets the common one.
std::string Menus::LogoTextureName(std::string_view language)
{
    if (language == "ja")
        return "Textures/tolva_logo_japan";
    if (language.size() >= 2 && language.substr(0, 2) == "zh")
        return "Textures/tolva_logo_china";
    return "Textures/tolva_logo";
}

// Called from OnLoaded on the worker the first time, and through the LanguageChanged event after
// that.
void Menus::UpdateLogo()
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    logoName_ = LogoTextureName(localization != nullptr ? localization->GetLanguage() : std::string());
    // The new one first: the same picture again stays loaded.
    Texture logo = MenusTexture(components_->assetHandler, logoName_);
    MenusReleaseTexture(components_->assetHandler, logo_);
    logo_ = std::move(logo);
}

// Input goes to the first that may have it: nobody before OnEnter, nobody once a game is starting,
// then the popup, then the current menu. A menu that is closing for a pending one gets no more
// input. True means the input has been dealt with, so a starting game reports it as used.
bool Menus::HandleInput(UserInput& input)
{
    if (!active_)
        return false;
    if (startingGame_)
        return true;
    if (popupMenu_ && popupMenu_->HandleInput(input))
        return true;
    if (current_ && !pending_)
        return current_->HandleInput(input);
    return false;
}

void Menus::Update(const FrameParams& params)
{
    const float dt = params.step;
    // Cleared before the menus update, because some of them were given its address. It is read at
    // the end of this method, so the flag has to be set again in each update for as long as the
    // logo should stay hidden.
    logoHidden_ = false;
    if (loadingMenu_) {
        loadingMenu_->Update(dt);
        if (loadingMenu_->IsClosing() && loadingMenu_->HasClosed()) {
            loadingMenu_.reset();
            // The timer starts at the full fade time, so the first picture comes up out of black.
            // Until then the early return keeps backdrop, popup and menus standing still.
            switchTimer_ = kSwitchFadeSeconds;
        }
        return;
    }
    if (switchKind_ == 1) {
        // While the timer is held at 0, Draw lays no black over the menus.
        switchTimer_ = 0.0f;
        // The waiting menu takes over once the current one reports that it has closed, or at once
        // if the current one has been dropped, as StartNewGame does.
        if (pending_ && (!current_ || current_->closed)) {
            current_.reset();
            MakeCurrent(std::move(pending_), pendingName_);
            pending_.reset();
        }
    } else if (!pending_ && switchTimer_ > 0.0f) {
        // Runs only with no menu waiting. When the timer reaches 0, firstFadeIn_ is cleared, and a
        // fade after that would cover the primary view alone.
        switchTimer_ -= dt;
        if (switchTimer_ <= 0.0f) {
            switchTimer_ = 0.0f;
            firstFadeIn_ = false;
        }
    }
    if (backdrop_)
        backdrop_->Update(dt);
    if (popupMenu_)
        popupMenu_->Update(params);
    if (current_)
        current_->Update(params);
    IMusicPlayer* music = components_->musicPlayer0;
    // The delay stands still while a track is playing. Once it has passed 0 the outer test fails,
    // so the menu track is started a single time.
    if (music != nullptr && !music->IsPlaying() && musicDelay_ > 0.0f) {
        musicDelay_ -= dt;
        if (musicDelay_ <= 0.0f)
            if (const Constants* constants = TableOf<Constants>().Find("default"))
                MenusPlayTrack(music, constants->MusicMainMenu, kLoopMusic);
    }
    if (TakeUiDumpRequest())
        PrintUiDump(DumpUi());
    // Moves towards 1 while the logo is hidden and towards 0 otherwise. At 2 per second a step of
    // 0.1 changes it by 0.2, so a full fade takes half a second.
    logoFade_ = std::clamp(logoFade_ + (logoHidden_ ? kLogoFadePerSecond : -kLogoFadePerSecond) * dt, 0.0f, 1.0f);
}

std::vector<std::string> Menus::DumpUi() const
{
    std::vector<std::string> lines;
    if (current_)
        lines = DumpUiTree(*current_, currentName_);
    // The casts give null without a current menu or for another kind, so the extra lines are added
    // just for the menu that has them.
    if (const auto* options = dynamic_cast<const OptionsMenu*>(current_.get())) {
        const std::vector<std::string> modal = options->DumpModal();
        lines.insert(lines.end(), modal.begin(), modal.end());
    }
    if (const auto* credits = dynamic_cast<const CreditsMenu*>(current_.get()))
        lines.push_back(credits->Dump());
    if (const auto* ranking = dynamic_cast<const RankingMenu*>(current_.get())) {
        const std::vector<std::string> medals = ranking->Dump();
        lines.insert(lines.end(), medals.begin(), medals.end());
    }
    if (popupMenu_) {
        const std::vector<std::string> popup = popupMenu_->Dump();
        lines.insert(lines.end(), popup.begin(), popup.end());
    }
    return lines;
}

void Menus::DrawLogo(RenderContext& context) const
{
    if (!logo_.physical || context.quadBatch == nullptr)
        return;
    const fpRect view = ViewVisibleArea(context.viewIndex);
    const float half = view.width / 2.0f;
    // The logo moves left by 0.33 of half the width, at most 500, and by less where that would
    // bring it closer than 600 to the view's edge. Width 1920: half is 960, d is 316.8 and 643.2
    // remain, so it stands. Width 1600: half is 800, d would be 264 and leave 536, so it becomes
    // 200. Width 1000 gives 0.
    float d = std::min(kLogoOffsetShare * half, kLogoMaxOffset);
    if (half - d < kLogoMinClearance)
        d = std::max(half - kLogoMinClearance, 0.0f);
    // Without MenuDynamicWidth the shift is multiplied by 0 and the logo stays centred.
    const float m = MenuDefinition::GetDefault().MenuDynamicWidth ? 1.0f : 0.0f;
    const fpVector2 at(std::round(view.x + half - m * d - logo_.rect.width / 2.0f),
                       std::round(view.y + (view.height - logo_.rect.height) / 2.0f));
    // A logoFade_ of 0 draws the logo opaque, 0.5 gives 127 and 1 gives 0. The level goes into all
    // four channels, since the colour has to fade together with the alpha.
    const auto alpha = static_cast<uint8_t>(std::clamp(255.0f - 255.0f * logoFade_, 0.0f, 255.0f));
    context.quadBatch->Add(logo_, at, PackedColor{alpha, alpha, alpha, alpha});
}

// Uses current_ without testing it, so it may be called only while there is a menu, as Draw makes
// sure. The picture keeps its own size and is centred on the menu's rectangle.
void Menus::DrawMenuBackground(RenderContext& context) const
{
    if (!menuBackground_.physical || current_->viewIndex != context.viewIndex || context.quadBatch == nullptr)
        return;
    const fpRect& r = current_->screenRect;
    context.quadBatch->Add(menuBackground_,
                           fpVector2(r.x + (r.width - menuBackground_.rect.width) / 2.0f,
                                     r.y + (r.height - menuBackground_.rect.height) / 2.0f),
                           kMenusWhite);
}

void Menus::DrawBackdropView(RenderContext& context, bool blurred, bool popupShown)
{
    BlurScreen* blur = blurred ? BlurScreen::GetInstance() : nullptr;
    // Called before anything is drawn, so that the backdrop and the logo go into what Render blurs
    // afterwards.
    if (blur != nullptr)
        blur->PrepareTargets(context);
    if (backdrop_) {
        backdrop_->viewArea = ViewVisibleArea(context.viewIndex);
        backdrop_->DrawBack(context);
        backdrop_->DrawFront(context);
    }
    if (QuadBatch* quads = context.quadBatch) {
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        DrawLogo(context);
        // Flushed before the blur is rendered; a logo still waiting in the batch would miss it.
        quads->Flush();
    }
    // A popup blurs the menu too: its blur waits until the menu is drawn.
    if (blur != nullptr && !popupShown)
        blur->Render(context, false);
}

// Draws one view in layers from back to front: backdrop and logo, secondary background, menu
// background and menu, popup, and the black of the fade over everything.
void Menus::Draw(RenderContext& context)
{
    if (loadingMenu_) {
        loadingMenu_->Draw(context);
        return;
    }
    const bool popupShown = popupMenu_ && popupMenu_->IsShowing();
    const bool onBackdropView = context.viewIndex == backdropView_;
    // Blurring is limited to the backdrop view, and either the current menu or a shown popup can
    // ask for it.
    const bool blurred = (blur_ || popupShown) && onBackdropView;
    if (onBackdropView)
        DrawBackdropView(context, blurred, popupShown);
    else if (!current_)
        FillViewArea(context, kOpaqueBlack);
    QuadBatch* quads = context.quadBatch;
    if (quads != nullptr) {
        quads->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        if (context.viewIndex == primaryView_ && secondaryBackground_.physical)
            quads->Add(secondaryBackground_, fpVector2(secondaryBackground_.rect.x, secondaryBackground_.rect.y),
                       kMenusWhite);
        if (current_) {
            DrawMenuBackground(context);
            // With two views the popup's card takes its view alone.
            const bool popupView =
                popupShown && GetScreenViewCount() > 1 && popupMenu_->message->viewIndex == context.viewIndex;
            if (!popupView)
                current_->Draw(context);
        }
    }
    // Prepared on the backdrop view, so rendered whatever else draws: it puts the view back.
    if (blurred && popupShown)
        if (BlurScreen* blur = BlurScreen::GetInstance())
            blur->Render(context, true);
    if (quads != nullptr) {
        if (popupMenu_)
            popupMenu_->Draw(context);
        quads->Flush();
    }
    // Half the fade time left gives black with an alpha of 127, and at 0 nothing is drawn. It
    // comes after the flush so that it also covers the menu and the popup.
    if ((firstFadeIn_ || context.viewIndex == primaryView_) && switchTimer_ != 0.0f) {
        const float share = switchTimer_ / kSwitchFadeSeconds;
        const float alpha = std::clamp((pending_ ? 1.0f - share : share) * 255.0f, 0.0f, 255.0f);
        FillViewArea(context, PackedColor{0, 0, 0, static_cast<uint8_t>(alpha)});
    }
}

void Menus::ShowOptionsMenu()
{
    OptionsMenuHooks hooks;
    hooks.versionText = GetVersionDisplayText();
    OptionsMenuModalServices modal;
    modal.components = menuComponents_.get();
    modal.language.state = languageSwitch;
    modal.language.popups = PopupQueue::GetGlobal();
    // loadingMenu_ is gone by the time a menu is updated, so the language step gets a factory to
    // make an indicator of its own.
    if (components_ != nullptr)
        modal.language.makeIndicator = MakeLoadingIndicatorFactory(*components_);
    // Has to run before the hooks are moved into the menu below.
    AddModalSteps(hooks, modal);
    auto menu = std::make_shared<OptionsMenu>(menuComponents_.get(), std::move(hooks));
    menu->onCloseCallback = [this] { ShowMainMenu(); };
    ShowMenu(std::move(menu), OptionsMenu::kLayout, true);
}

} // namespace qrn
