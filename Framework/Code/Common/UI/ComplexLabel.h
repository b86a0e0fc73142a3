#pragma once
// A word-wrapped text with mark-up, revealed glyph by glyph like a typewriter, one page at a
// time: what does not fit is kept as overflow for the next page and the page ends with a
// continuation marker. The owner waits on the two events to show the next page or close.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/TextItem.h"

namespace qrn {

class Font;

// Seconds per revealed character.
inline constexpr float kRevealSecondsPerCharacter = 0.011f;
// Added to the wait before the first reveal sound by every reveal.
inline constexpr float kRevealSoundDelaySeconds = 0.15f;

enum class RevealState : int32_t
{
    Revealing = 0,
    PageFinished = 1, // overflow is left for another page
    Finished = 2,
};

class ComplexLabel : public TextItem
{
public:
    // Reads "text" (a key, revealed at once), "font", "textalign" and "settings" (its font only).
    ComplexLabel(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                 const SpriteRef& sprite, int32_t constructionFlags = kMenuItemNeverFocus);
    ~ComplexLabel() override;

    // The text's update, then the reveal's.
    void Update(const FrameParams& params) override;

    // Reveals prefix + text; the prefix shows at once and the marker ends a page that overflows.
    // The same text again does not restart the reveal.
    void SetText(const std::string& text, const std::string& prefix = std::string(),
                 const std::string& continuationMarker = std::string());
    void SetTextKey(const std::string& key);
    // Shows every glyph and raises the event of the outcome.
    void FinishReveal();
    // An empty, finished label; raises nothing.
    void Clear();
    void StartReveal(const std::string& text);
    void UpdateReveal(float step);
    void SetVisibleCount(int32_t count);

    // The seconds a reveal of the text takes: one step per character outside mark-up tags and
    // per tag, and one more.
    static float RevealSeconds(const std::string& text);

    Event<> PageFinished;
    Event<> TextFinished;
    int32_t visibleLimit = -1; // glyphs shown; negative shows all
    RevealState revealState = RevealState::Finished;
    int32_t revealStart = 0; // glyphs of the prefix
    float revealRemaining = 0.0f;
    float revealDuration = kRevealSecondsPerCharacter;
    std::string overflowText;
    std::string continuationMarker;
    float soundTime = 0.0f;
    float soundDelay = 0.0f;
    int32_t lastSoundStep = -1;
    int32_t textLength = 0;
    std::string revealSound; // empty plays none
    float soundRate = 0.0f;  // sound steps per second

protected:
    // A reflow: the page's overflow depends on the rectangle.
    bool ShiftsOnMove() const override { return false; }
    void Relayout(const fpRect& rect) override;
    void DrawText(QuadBatch& batch, PackedColor color) override;

private:
    void BeginText(const std::string& prefix, const std::string& marker);
    void PlayRevealSound();
};

} // namespace qrn
