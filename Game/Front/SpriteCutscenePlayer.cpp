/*
 * Plays one animated sprite as a cutscene, from a load on the worker thread to a single finished
 * event. The constructor posts Load, whose result comes back to the main thread through Start,
 * which begins the music and the animation. Update then steps through the phases: closing
 * indicator, fade-in, playback with clock_ timing the audio and subtitle cues, fade-out, event. A
 * skip in HandleInput and the sprite's own end both lead to Finish, which sets done_ and, for a
 * timed fade, fade_. Update and Draw read these two and loading_ to tell which phase they are in.
 */
#include "Game/Front/SpriteCutscenePlayer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "Framework/Code/Common/Audio/IMusicPlayer.h"
#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Front/LoadingFlag.h"
#include "Game/Front/LoadingMenu.h"
#include "Game/Front/ViewFill.h"

namespace qrn {

namespace {

constexpr const char* kSoundVolumeSetting = "SoundVolume";
constexpr const char* kMusicVolumeSetting = "MusicVolume";
constexpr const char* kSubtitlesSetting = "Game.Subtitles";
constexpr const char* kSafeAreaSetting = "Screen.SafeAreaScale";
// DepthOffsetOf steps over this separator by a fixed two characters, so a change of its length
// must be made there as well.
constexpr const char* kAttributeSeparator = "__";
constexpr const char* kDepthAttribute = "depth";
constexpr int32_t kPlayOnce = 0;
constexpr float kPi = 3.14159265358979f;
// tan(fov / 2) = 0.5: at one unit from the eye the picture plane spans the visible width.
constexpr float kPictureDistance = 1.0f;
// The picture plane at distance 1 and a layer at depth kMaxDepth, 1 + 4 = 5 units from the eye,
// both lie between the near and far planes.
constexpr float kNearPlane = 0.5f;
constexpr float kFarPlane = 150.0f;
constexpr float kEyeSeparation = 1.0f;

const SettingsHandler* Settings()
{
    return SettingsHandler::GetInstance();
}

// The fallback serves both when there is no settings handler and when the setting is absent.
float FloatSetting(const char* name, float fallback)
{
    const SettingsHandler* settings = Settings();
    return settings != nullptr && settings->HasSetting(name) ? settings->GetFloat(name) : fallback;
}

// Without a localization handler the key itself becomes the shown text.
std::string Localized(const std::string& key)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr ? localization->GetString(key) : key;
}

// Null when there is no asset handler, no texture cache, or a cache that is not a TextureHandler.
TextureHandler* TexturesOf(AssetHandler* assets)
{
    return assets != nullptr ? dynamic_cast<TextureHandler*>(assets->GetTextureCache()) : nullptr;
}

float LineHeightOf(const Font* font)
{
    return font != nullptr ? static_cast<float>(font->GetLineHeight()) : 0.0f;
}

const Font* FindFont(FontSet* fonts)
{
    return fonts != nullptr ? fonts->FindFont(SpriteCutscenePlayer::kFont) : nullptr;
}

// Eye at the origin looking down -z at the picture plane one unit away; the half turn about x keeps
// y down, so a layer with more depth lies further away. Only x and y shrink to the view's width:
// depths stay in picture-plane distances, so a layer 2.5 deeper shows at 1 / 3.5 of its size.
Matrix4 CutsceneCamera(float visibleWidth)
{
    // With cos(pi) = -1 and sin(pi) nearly 0 this negates y and z and leaves x alone.
    Matrix4 halfTurn;
    halfTurn.m[5] = std::cos(kPi);
    halfTurn.m[6] = std::sin(kPi);
    halfTurn.m[9] = -std::sin(kPi);
    halfTurn.m[10] = std::cos(kPi);
    // A width of 1920 gives 1 / 1920, so the visible width becomes one unit. An empty view keeps
    // scale 1 instead of dividing by zero.
    const float scale = visibleWidth > 0.0f ? 1.0f / visibleWidth : 1.0f;
    return Matrix4::Translation(0.0f, 0.0f, -kPictureDistance) * halfTurn * Matrix4::Scaling(scale, scale, 1.0f);
}

} // namespace

SpriteCutscenePlayer::SpriteCutscenePlayer(SystemComponents& components, const CutsceneDefinition& definition)
    : CutscenePlayer(std::string(definition.Name.c_str())), definition_(definition), components_(&components),
      token_(std::make_shared<SpriteCutscenePlayer*>(this))
{
    loading_ = CreateLoadingMenu(components);
    loading_->Initialize();
    loading_->SetText(std::string());
    font_ = FindFont(components.fontSet);
    AssetHandler* assets = components.assetHandler;
    if (assets != nullptr) {
        // The asynchronous load needs the main thread's queue to report to, so it is left out when
        // there is none.
        if (GetMainThreadQueue() != nullptr)
            assets->LoadAsync<AssetSet>(mapped_const_string_ref::Intern(kMovieAssetSet), nullptr,
                                        *GetMainThreadQueue());
        menuComponents_ = std::make_unique<MenuComponents>(assets, components.inputHandler, components.soundPlayer,
                                                           components.fontSet, "menu_ok", "menu_cancel");
    }
    FontSet* fonts = components.fontSet;
    // The weak pointer lets the completion see that the player is gone. Capturing this instead
    // would leave a dangling pointer if the player were destroyed while the load runs.
    std::weak_ptr<SpriteCutscenePlayer*> token = token_;
    const CutsceneDefinition* played = &definition;
    // The inner lambda's capture is initialised on the worker, so Load runs there and just Start
    // runs on the main thread. The outer lambda takes plain pointers and no member, as the player
    // may die meanwhile; the definition outlives it. The shared pointer lets Start move the parts
    // out although the lambda's captures are const.
    PostToWorker([assets, fonts, played, token] {
        PostToMainThread([token, prepared = Load(assets, fonts, *played)] {
            if (std::shared_ptr<SpriteCutscenePlayer*> alive = token.lock())
                (*alive)->Start(std::move(*prepared));
        });
    });
    // The worker may run ahead of the frames until Start.
    SetLoadingInProgress(true);
    RecordWatched();
}

SpriteCutscenePlayer::~SpriteCutscenePlayer()
{
    // Gone before its load came back: the flag it set must not stay behind.
    if (!started_)
        SetLoadingInProgress(false);
    // Members are destroyed only after this body, so the sprite and its set are released by hand
    // first. Otherwise the player would still hold them when the unused assets are flushed.
    sprite_.reset();
    sprites_.reset();
    if (components_->assetHandler != nullptr)
        components_->assetHandler->FlushUnused(0);
}

// The table position is what gets recorded, so reordering the cutscene table changes what a stored
// value means. A definition outside the table or a missing setting records nothing.
void SpriteCutscenePlayer::RecordWatched() const
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    const std::ptrdiff_t position = TableOf<CutsceneDefinition>().FindIndex(definition_.Name.c_str());
    if (settings == nullptr || position < 0 || !settings->HasSetting(kPlayedSetting))
        return;
    RecordCutscenePlayed(*settings, static_cast<int32_t>(position));
}

// Does not return null: when assets, set name, manager or sprite are missing, the result has an
// empty sprite, which Start takes as the sign to finish at once. The subtitle box is set before
// those exits.
std::shared_ptr<SpriteCutscenePlayer::Prepared> SpriteCutscenePlayer::Load(AssetHandler* assets, FontSet* fonts,
                                                                           const CutsceneDefinition& definition)
{
    auto prepared = std::make_shared<Prepared>();
    const fpRect area = ViewVisibleArea(0);
    const float line = LineHeightOf(FindFont(fonts));
    // One text line along the bottom edge: a 1080 high area starting at 0 and a line height of 30
    // put the box at y = 1050. UpdateSubtitles replaces it with the first subtitle.
    prepared->subtitleBox = fpRect(area.x, area.y + area.height - line, area.width, line);
    if (assets == nullptr || definition.SpriteSet.empty())
        return prepared;
    std::shared_ptr<SpriteManager> sprites = GetLoadedSpriteManager(*assets, definition.SpriteSet);
    if (!sprites)
        return prepared;
    prepared->sprites = sprites;
    prepared->sprite = sprites->CreateSprite(definition.Sprite);
    if (prepared->sprite)
        PrepareSprite(*prepared->sprite, definition, *prepared);
    return prepared;
}

// Splits the name at each separator and reads the third part when the second is "depth".
// "cloud__depth__250" gives 250 * 0.01 = 2.5, a value of 900 is cut to 4 and a negative one to 0.
// Parts after the third are ignored.
float SpriteCutscenePlayer::DepthOffsetOf(std::string_view name)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t at = name.find(kAttributeSeparator, start);
        parts.push_back(name.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 2;
    }
    if (parts.size() < 3 || parts[1] != kDepthAttribute)
        return 0.0f;
    float value = 0.0f;
    const std::string_view number = parts[2];
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole part must be a number, so "250b" counts as no depth at all rather than as 250.
    if (error != std::errc() || end != number.data() + number.size())
        return 0.0f;
    return std::clamp(value * kDepthUnitsPerValue, 0.0f, kMaxDepth);
}

// Sets up the sprite's pose and depths, then turns frame labels into timed cues. Without a sprite
// definition there are no labels, so the cue lists stay empty and the animation plays alone.
void SpriteCutscenePlayer::PrepareSprite(Sprite& sprite, const CutsceneDefinition& definition, Prepared& out)
{
    std::vector<Sprite*> descendants;
    sprite.CollectDescendants(descendants);
    // SetInterpolation reaches the descendants only.
    sprite.interpolate = 1;
    sprite.SetInterpolation(1);
    sprite.SetScale(1.0f);
    sprite.SetPosition(0.0f, 0.0f);
    sprite.depth = 0.0f;
    // The offset is added to the depth a layer already has, so this must run just once per sprite.
    for (Sprite* descendant : descendants)
        descendant->depth += DepthOffsetOf(descendant->GetName());
    if (sprite.definition == nullptr)
        return;
    const std::map<int32_t, std::string>& markers = sprite.definition->labelsByFrame;
    const uint32_t lastFrame = sprite.definition->frameCount > 0 ? sprite.definition->frameCount - 1 : 0;
    // Walking the frames in order leaves the audio cues sorted by start time, which Start relies
    // on when it takes the first one. Labels beyond the last frame get no cue; with a frame count
    // of 0, frame 0 is still looked at.
    for (uint32_t frame = 0; frame <= lastFrame; ++frame) {
        const auto marker = markers.find(static_cast<int32_t>(frame));
        if (marker == markers.end())
            continue;
        const CutsceneEntry* entry = definition.FindEntry(marker->second);
        if (entry == nullptr)
            continue;
        // Frame 120 gives 120 / 60 = 2 seconds.
        const float at = static_cast<float>(frame) / kFramesPerSecond;
        out.audio.push_back(AudioCue{entry->Audio, at, false});
        // The texts follow one another without gaps. For a marker at 2 s, an offset of 0.5 and
        // durations of 2 and 3 s, they start at 2.5 and 4.5 s. The offset delays the texts only,
        // not the audio cue.
        float start = entry->StartOffset + at;
        for (const CutsceneText& text : entry->Texts) {
            out.subtitles.push_back(SubtitleCue{text.Name, start, text.Duration});
            start += text.Duration;
        }
    }
}

// The cues and the sprite move in here, but neither advances yet: Update holds both back until the
// indicator has closed, so clock_ and the animation set off together.
void SpriteCutscenePlayer::Start(Prepared prepared)
{
    started_ = true;
    SetLoadingInProgress(false);
    sprites_ = std::move(prepared.sprites);
    sprite_ = std::move(prepared.sprite);
    subtitles_ = std::move(prepared.subtitles);
    audio_ = std::move(prepared.audio);
    subtitleBox_ = prepared.subtitleBox;
    if (menuComponents_ && components_->fontSet != nullptr)
        prompt_ = std::make_unique<Indicator>(menuComponents_.get(), kSkipAction, Localized(kSkipText),
                                              ToNumber(Alignment::N), 0);
    // The indicator has to be dropped here: it was not told to close, and Update would go on
    // waiting for it and not reach the finished event.
    if (!sprite_) {
        // Nothing to show: no indicator to fade, the owner's fade covers the switch.
        loading_.reset();
        Finish(0.0f);
        return;
    }
    loading_->Close();
    if (IMusicPlayer* music = components_->musicPlayer0; music != nullptr && !definition_.Music.empty()) {
        music->SetTrack(definition_.Music);
        music->SetVolume(1.0f, false);
        music->Play(kPlayOnce, 0.0f);
    }
    // The old track must be silent by the time the first cue is due. A first cue at 0.4 s shortens
    // the fade to 0.4 s, one at 3 s leaves it at the 1 s limit.
    if (IMusicPlayer* tracks = components_->musicPlayer1)
        tracks->Stop(audio_.empty() ? kMaxTrackFadeSeconds : std::min(audio_.front().start, kMaxTrackFadeSeconds));
    soundVolume_ = FloatSetting(kSoundVolumeSetting, 1.0f);
    const SettingsHandler* settings = Settings();
    // Subtitles are on unless the setting exists and says otherwise.
    subtitlesOn_ =
        settings == nullptr || !settings->HasSetting(kSubtitlesSetting) || settings->GetBool(kSubtitlesSetting);
    sprite_->GotoAndPlay(0, true);
}

// Only marks the end; Update raises the event later, after the fade if there is one. With 0
// seconds the music is left to Update, which stops both players just before the event.
void SpriteCutscenePlayer::Finish(float fadeSeconds)
{
    if (fadeSeconds > 0.0f) {
        if (components_->musicPlayer0 != nullptr)
            components_->musicPlayer0->Stop(fadeSeconds);
        if (components_->musicPlayer1 != nullptr)
            components_->musicPlayer1->Stop(fadeSeconds);
        ScreenFade out;
        out.duration = fadeSeconds;
        out.toColor = 1;
        fade_ = out;
    } else {
        fade_.reset();
    }
    done_ = true;
}

// Works in two steps: the first input merely starts the prompt timer, and a skip counts only while
// that timer runs. Further input does not extend the timer.
bool SpriteCutscenePlayer::HandleInput(UserInput& input)
{
    if (loading_ || done_ || !started_)
        return false;
    if (prompt_)
        prompt_->RefreshIfNeeded(input);
    if (promptTimer_ <= 0.0f) {
        // The pointer button counts on release, not on press. If its press showed the prompt, the
        // release of the same click could land on the prompt and skip at once.
        const bool keyPressed = std::any_of(input.actions.begin(), input.actions.end(), [](const auto& entry) {
            return entry.first != kPointerAction && (entry.second.bits & ActionState::Pressed) != 0;
        });
        if (keyPressed || input.pointerReleased)
            promptTimer_ = kPromptSeconds;
        return false;
    }
    // Without menu components there is no prompt to click, but the skip action still works while
    // the timer runs.
    const bool clicked = prompt_ && input.pointerReleased &&
                         prompt_->GetBoundsWithText().Contains(fpVector2(input.pointerX, input.pointerY));
    if (input.ConsumePressed(kSkipAction) || clicked)
        Finish(kSkipFadeSeconds);
    return false;
}

// The timer runs down even without a prompt, since HandleInput uses it as the window for a skip.
void SpriteCutscenePlayer::UpdatePrompt(float step)
{
    promptTimer_ = std::max(promptTimer_ - step, 0.0f);
    if (!prompt_)
        return;
    const fpRect area = ViewVisibleArea(0);
    const ScreenView* view = FindScreenView(0);
    const float virtualHeight = view != nullptr ? view->virtualHeight : area.height;
    prompt_->SetPosition(fpVector2(area.x + area.width * 0.5f, area.y + virtualHeight * kPromptHeightShare));
    const float half = kPromptSeconds * 0.5f;
    // Fades in and out around the middle of the 3 seconds: alpha is 0 at 3 and 0 seconds left, 1
    // at 1.5, and 1 - 0.5^3 = 0.875 at 2.25 and 0.75.
    const float alpha = 1.0f - std::pow(std::abs(promptTimer_ - half) / half, 3.0f);
    prompt_->color.a = std::clamp(alpha, 0.0f, 1.0f);
    prompt_->Update(step);
}

void SpriteCutscenePlayer::Update(const FrameTime& timing)
{
    const float dt = timing.dt;
    // While the indicator exists nothing else advances. Its closing starts the fade-in, and
    // playback begins with the next Update.
    if (loading_) {
        loading_->Update(dt);
        if (loading_->HasClosed()) {
            loading_.reset();
            ScreenFade in;
            in.duration = kFadeInSeconds;
            in.toColor = 0;
            fade_ = in;
        }
        return;
    }
    if (!started_)
        return;
    if (done_ && !fade_) {
        if (finishedRaised_)
            return;
        // Set before the event, so an Update called from a handler cannot raise it again.
        finishedRaised_ = true;
        if (IMusicPlayer* music = components_->musicPlayer0)
            music->Stop(0.0f);
        // The cues set this player to the sound volume, so it is handed back at the music volume.
        if (IMusicPlayer* tracks = components_->musicPlayer1) {
            tracks->Stop(0.0f);
            tracks->SetVolume(FloatSetting(kMusicVolumeSetting, 1.0f), false);
        }
        finished.Raise();
        return;
    }
    if (fade_) {
        fade_->elapsed += dt;
        if (fade_->elapsed >= fade_->duration) {
            // The end of a fade to black leaves the rest of this step out. The next Update raises
            // the event, and a Draw in between shows plain black.
            const bool wasOut = fade_->toColor != 0;
            fade_.reset();
            if (wasOut)
                return;
        }
    }
    UpdatePrompt(dt);
    if (sprite_) {
        clock_ += dt;
        sprite_->Update(dt, false, true);
    }
    // During the fade-out the sprite still moves, but no new cue may start, as it would bring back
    // the track that Finish is fading.
    if (done_)
        return;
    // A cue starts in the first Update at or after its time, so a long frame delays it but does
    // not lose it. It is marked as played even without a second music player. Entries with no
    // track are passed over.
    for (AudioCue& cue : audio_) {
        if (cue.played || cue.track.empty() || clock_ < cue.start)
            continue;
        if (IMusicPlayer* tracks = components_->musicPlayer1) {
            tracks->SetVolume(soundVolume_, true);
            tracks->PlayTrack(cue.track, kPlayOnce, kTrackCrossfadeSeconds);
        }
        cue.played = true;
    }
    if (subtitlesOn_)
        UpdateSubtitles();
    // Waits for a running fade-in, so a very short animation is not cut to black halfway through
    // it.
    if (sprite_ && sprite_->finished && !fade_)
        Finish(kEndFadeSeconds);
}

void SpriteCutscenePlayer::UpdateSubtitles()
{
    // The end time is exclusive: with texts from 2.5 to 4.5 and from 4.5 to 7.5, exactly 4.5 picks
    // the second. Where cues overlap, the first in the list wins.
    const auto active = std::find_if(subtitles_.begin(), subtitles_.end(), [this](const SubtitleCue& cue) {
        return clock_ >= cue.start && clock_ < cue.start + cue.duration;
    });
    if (active == subtitles_.end()) {
        subtitleLayout_.reset();
        return;
    }
    // Avoids a new layout each frame. The key outlives the layout, so the layout is tested too;
    // otherwise the same key after a gap would stay invisible.
    if (active->key == shownKey_ && subtitleLayout_)
        return;
    shownKey_ = active->key;
    const fpRect area = ViewVisibleArea(0);
    // The share is split evenly between opposite edges: 0.1 on 1920 by 1080 leaves a 1728 by 972
    // area at (96, 54).
    const float s = FloatSetting(kSafeAreaSetting, 0.0f);
    const fpRect safe(area.x + area.width * s * 0.5f, area.y + area.height * s * 0.5f, area.width * (1.0f - s),
                      area.height * (1.0f - s));
    // Five lines of 30 give 150, so in that area the box starts at 54 + 972 - 20 - 150 = 856.
    const float height = std::min(kSubtitleLines * LineHeightOf(font_), safe.height);
    subtitleBox_ = fpRect(safe.x, safe.y + safe.height - kSubtitleBottomMargin - height, safe.width, height);
    subtitleLayout_ = TextLayout::CreateWrapped(TexturesOf(components_->assetHandler), font_, Localized(active->key),
                                                subtitleBox_, ToNumber(Alignment::S), 0, nullptr, nullptr);
}

// Needs a sprite, which Draw checks first. Views other than the first are just filled with black.
void SpriteCutscenePlayer::DrawCutscene(RenderContext& context)
{
    FillViewArea(context, kOpaqueBlack);
    if (context.viewIndex != 0 || context.quadBatch == nullptr)
        return;
    QuadBatch& quads = *context.quadBatch;
    const fpRect area = ViewVisibleArea(0);
    // The field of view spans one unit at distance 1, exactly the width to which CutsceneCamera
    // shrinks the view, so a layer at depth 0 keeps its normal size.
    ViewProjection::SetPerspectiveHorizontal(quads.viewProjection, context, CutsceneCamera(area.width),
                                             2.0f * std::atan(0.5f), kNearPlane, kFarPlane, kEyeSeparation);
    quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    sprite_->Draw(quads);
    quads.Flush();
    // Back to flat screen coordinates for the subtitle and for the prompt that Draw adds later.
    // The sprite's quads are flushed before this so that they keep the perspective.
    ViewProjection::SetOrthographic(area, quads.viewProjection, Matrix4::Identity(), -kScreenDepthUnits,
                                    kScreenDepthUnits, true);
    // The box is painted whether or not a subtitle is showing, after the sprite and before the
    // text, so it covers the picture but not the words.
    if (context.primitiveBatch != nullptr) {
        context.primitiveBatch->Begin(ToNumber(BlendMode::Premultiplied), Matrix4::Identity());
        context.primitiveBatch->AddFilledRect(subtitleBox_, kOpaqueBlack);
        context.primitiveBatch->Flush();
    }
    if (subtitlesOn_ && subtitleLayout_) {
        quads.Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        TextLayout::Draw(*subtitleLayout_, quads, kOpaqueWhite, Matrix4::Identity());
        quads.Flush();
    }
}

// The finished state is tested first, so the screen stays black from the end of the fade until the
// owner removes the player.
void SpriteCutscenePlayer::Draw(RenderContext& context)
{
    if (done_ && !fade_) {
        FillViewArea(context, kOpaqueBlack);
        return;
    }
    if (loading_) {
        loading_->Draw(context);
        return;
    }
    if (sprite_)
        DrawCutscene(context);
    else
        FillViewArea(context, kOpaqueBlack);
    if (fade_)
        ScreenFade::Draw(*fade_, context);
    // Drawn after the fade, so the prompt stays readable during the fade-in. It disappears as soon
    // as the player is done.
    if (!done_ && context.viewIndex == 0 && promptTimer_ > 0.0f && prompt_ && context.quadBatch != nullptr) {
        context.quadBatch->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        prompt_->Render(context);
        context.quadBatch->Flush();
    }
}

std::unique_ptr<CutscenePlayer> CreateSpriteCutscenePlayer(SystemComponents& components,
                                                           const CutsceneDefinition& definition)
{
    return std::make_unique<SpriteCutscenePlayer>(components, definition);
}

// The pointer is dereferenced at each call, so unlike in MakeSpaceGameFactory it must not be null.
// The game context is not used.
std::function<std::unique_ptr<CutscenePlayer>(GameContext&, const CutsceneDefinition&)>
MakeCutscenePlayerFactory(SystemComponents* components)
{
    return [components](GameContext&, const CutsceneDefinition& definition) {
        return CreateSpriteCutscenePlayer(*components, definition);
    };
}

} // namespace qrn
