#pragma once
// The cutscene player of the front end and of a running game: one animated sprite of a sprite set,
// drawn in perspective, with music, timed tracks on the second music player and timed subtitles.
// The sprite set loads on the worker behind the loading indicator; a skip needs a first input that
// shows the prompt and then "menu_cancel" (or a click on the prompt). The finished event comes once,
// after the end or the skip and its fade-out.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/ScreenFade.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Front/GameStates.h"

namespace qrn {

class Font;
class FontSet;
class Indicator;
class LoadingMenu;
class MenuComponents;
class Sprite;
class SpriteManager;
class SystemComponents;
class TextLayout;
struct GameContext;

class SpriteCutscenePlayer : public CutscenePlayer
{
public:
    struct SubtitleCue
    {
        std::string key;
        float start = 0.0f;
        float duration = 0.0f;
    };
    struct AudioCue
    {
        std::string track;
        float start = 0.0f;
        bool played = false;
    };
    // What the worker prepares; the main thread takes it over in Start.
    struct Prepared
    {
        std::shared_ptr<SpriteManager> sprites;
        boost::intrusive_ptr<Sprite> sprite;
        std::vector<SubtitleCue> subtitles;
        std::vector<AudioCue> audio;
        fpRect subtitleBox;
    };

    // Shows the loading indicator and posts the load to the worker; records the cutscene as watched.
    SpriteCutscenePlayer(SystemComponents& components, const CutsceneDefinition& definition);
    ~SpriteCutscenePlayer() override;

    // Worker thread: the sprite set, the prepared sprite and its cues. Touches no player.
    static std::shared_ptr<Prepared> Load(AssetHandler* assets, FontSet* fonts, const CutsceneDefinition& definition);
    // Interpolated, at the origin, layers pushed back by their depth attribute, and the cues of
    // the markers that have an entry.
    static void PrepareSprite(Sprite& sprite, const CutsceneDefinition& definition, Prepared& out);
    // The z offset a descendant's name asks for ("<name>__depth__<hundredths>"), 0 when none.
    static float DepthOffsetOf(std::string_view name);
    // Main thread: takes the prepared parts, fades the indicator out and starts the music and the
    // animation; without a sprite the player finishes at once.
    void Start(Prepared prepared);
    // Stops the music and fades to black over that time (none when 0); the player is done.
    void Finish(float fadeSeconds);
    void UpdateSubtitles();

    void Update(const FrameTime& timing) override;
    void Draw(RenderContext& context) override;
    // Never takes the input from its owner.
    bool HandleInput(UserInput& input) override;

    bool IsLoading() const { return loading_ != nullptr; }
    const LoadingMenu* GetLoadingMenu() const { return loading_.get(); }
    bool IsStarted() const { return started_; }
    bool IsDone() const { return done_; }
    bool HasRaisedFinished() const { return finishedRaised_; }
    float GetPromptTimer() const { return promptTimer_; }
    float GetClock() const { return clock_; }
    const std::optional<ScreenFade>& GetFade() const { return fade_; }
    const std::vector<SubtitleCue>& GetSubtitleCues() const { return subtitles_; }
    const std::vector<AudioCue>& GetAudioCues() const { return audio_; }
    const std::string& GetShownSubtitle() const { return shownKey_; }
    const TextLayout* GetSubtitleLayout() const { return subtitleLayout_.get(); }
    const fpRect& GetSubtitleBox() const { return subtitleBox_; }
    Sprite* GetSprite() const { return sprite_.get(); }

    static constexpr const char* kMovieAssetSet = "movie_player";
    static constexpr const char* kFont = "body_medium";
    static constexpr const char* kSkipAction = "menu_cancel";
    static constexpr const char* kPointerAction = "mouse_left";
    static constexpr const char* kSkipText = "skip";
    static constexpr const char* kPlayedSetting = kCutscenesPlayedSetting;
    static constexpr float kPromptSeconds = 3.0f;
    static constexpr float kSkipFadeSeconds = 0.2f;
    static constexpr float kEndFadeSeconds = 1.0f;
    static constexpr float kFadeInSeconds = 1.0f;
    static constexpr float kMaxTrackFadeSeconds = 1.0f;
    static constexpr float kTrackCrossfadeSeconds = 0.1f;
    static constexpr float kFramesPerSecond = 60.0f;
    static constexpr float kMaxDepth = 4.0f;
    static constexpr float kDepthUnitsPerValue = 0.01f;
    static constexpr float kSubtitleLines = 5.0f;
    static constexpr float kSubtitleBottomMargin = 20.0f;
    static constexpr float kPromptHeightShare = 0.15f;

private:
    // Raises the "Game.CutscenesPlayed" high-water mark to this cutscene's table position.
    void RecordWatched() const;
    void UpdatePrompt(float step);
    void DrawCutscene(RenderContext& context);

    // Definitions live for the whole run.
    const CutsceneDefinition& definition_;
    std::vector<SubtitleCue> subtitles_;
    std::vector<AudioCue> audio_;
    SystemComponents* components_;
    std::shared_ptr<LoadingMenu> loading_;
    std::optional<ScreenFade> fade_;
    std::unique_ptr<MenuComponents> menuComponents_;
    std::unique_ptr<Indicator> prompt_;
    float clock_ = 0.0f;
    float promptTimer_ = 0.0f;
    float soundVolume_ = 1.0f;
    bool subtitlesOn_ = true;
    std::string shownKey_;
    const Font* font_ = nullptr;
    boost::intrusive_ptr<TextLayout> subtitleLayout_;
    fpRect subtitleBox_;
    std::shared_ptr<SpriteManager> sprites_;
    boost::intrusive_ptr<Sprite> sprite_;
    bool started_ = false;
    bool done_ = false;
    bool finishedRaised_ = false;
    // The worker's completion reaches the player only while this lives; both run on the main thread.
    std::shared_ptr<SpriteCutscenePlayer*> token_;
};

std::unique_ptr<CutscenePlayer> CreateSpriteCutscenePlayer(SystemComponents& components,
                                                           const CutsceneDefinition& definition);
// The Game's maker of cutscene players over these components (which outlive the Game).
std::function<std::unique_ptr<CutscenePlayer>(GameContext&, const CutsceneDefinition&)>
MakeCutscenePlayerFactory(SystemComponents* components);

} // namespace qrn
