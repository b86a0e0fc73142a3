#pragma once
// The loading indicator: a spinner in the middle of a black screen with an optional line of text
// below it, both fading in and out. Its own sprite set is requested on the worker thread, so the
// spinner appears once that request has come back; until then only the black and the text show.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class AssetHandler;
class FontSet;
class IWorkQueue;
class Sprite;
class SpriteManager;
class SystemComponents;
class TextLayout;
struct RenderContext;

class LoadingMenu : public std::enable_shared_from_this<LoadingMenu>
{
public:
    LoadingMenu(AssetHandler* assets, FontSet* fonts);
    ~LoadingMenu();
    LoadingMenu(const LoadingMenu&) = delete;
    LoadingMenu& operator=(const LoadingMenu&) = delete;

    // Requests the spinner's sprite set; the completion comes back through the main-thread queue
    // and keeps this object alive until then. Throws bad_weak_ptr unless a shared pointer owns it.
    void Initialize();
    // The spinner from the loaded set; an empty set leaves the indicator without one.
    void OnLoaded(const std::shared_ptr<SpriteManager>& sprites);
    // Restarts the fade-in from transparent and replaces the text (empty: none). The only place
    // the text is laid out.
    void SetText(const std::string& text);
    // Starts the fade-out; a second call changes nothing.
    void Close();
    void Update(float step);
    void Draw(RenderContext& context);

    bool IsClosing() const { return closing_; }
    float GetFadeTimer() const { return fadeTimer_; }
    // The fade-out has run its course.
    bool HasClosed() const;
    // The current opacity, 0..1, in steps of the colour byte.
    float GetAlpha() const { return static_cast<float>(textColor_.value & 0xFFu) / 255.0f; }
    PackedColor GetTextColor() const { return textColor_; }
    Sprite* GetSpinner() const { return spinner_.get(); }
    const TextLayout* GetText() const { return text_.get(); }
    // The rectangle the text is laid out in, below the spinner.
    static fpRect TextRect();

    static constexpr const char* kSpriteSet = "Menus/loader";
    static constexpr const char* kSprite = "loader";
    static constexpr const char* kFont = "ingame_small";
    static constexpr float kFadeSeconds = 0.15f;
    static constexpr float kTextOffsetBelowCentre = 150.0f;
    static constexpr float kTextHeight = 200.0f;
    // Top centre.
    static constexpr int32_t kTextAlignment = 1;

private:
    AssetHandler* assets_;
    FontSet* fonts_;
    float fadeTimer_ = 0.0f;
    boost::intrusive_ptr<Sprite> spinner_;
    boost::intrusive_ptr<TextLayout> text_;
    PackedColor textColor_;
    bool closing_ = false;
};

// Every owner makes its indicator this way: the components' asset handler and font set, nothing
// else set yet, not initialised.
std::shared_ptr<LoadingMenu> CreateLoadingMenu(const SystemComponents& components);

// The sprite set when it loads, else empty: a failed load is logged and leaves the caller without
// it (a worker that let the error through would stop for good).
std::shared_ptr<SpriteManager> GetLoadedSpriteManager(AssetHandler& assets, const std::string& name);

// Gets the sprite set on the worker thread (loading it there when it is not cached) and hands it,
// or an empty pointer when it did not load, to the completion through the queue.
void RequestSpriteManagerAsync(AssetHandler& assets, const std::string& name,
                               std::function<void(std::shared_ptr<SpriteManager>)> completion,
                               IWorkQueue& completionQueue);

} // namespace qrn
