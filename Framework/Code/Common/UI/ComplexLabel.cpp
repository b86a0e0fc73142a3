/*
 * Shows wrapped text that appears gradually, with an optional sound, and reports when a page or
 * the whole text is done. Setting a text or key starts a reveal whose duration comes from the
 * text's length. Each Update then raises the visible glyph count until FinishReveal lifts the
 * limit and raises one of two events. Relayout supplies both the glyph count and the overflow text
 * that decides between those events, and layoutDirty marks a layout that no longer matches the
 * text.
 */
#include "Framework/Code/Common/UI/ComplexLabel.h"

#include <algorithm>
#include <cmath>

#include <boost/format.hpp>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextDefinitions.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

// A two-byte letter such as C3 A9 counts once, since A9 is a continuation byte.
int32_t CountCodePoints(const std::string& text)
{
    // Every byte but the UTF-8 continuation bytes starts a code point.
    return static_cast<int32_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

} // namespace

ComplexLabel::ComplexLabel(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                           const SpriteRef& sprite_, int32_t constructionFlags_)
    : TextItem(components_, parent_, description, sprite_, constructionFlags_)
{
    const LabelStyle style = LabelStyle::Read(components, description);
    SetTextKey(style.textKey);
    font = style.font;
    alignment = style.alignment.value_or(alignment);
}

ComplexLabel::~ComplexLabel() = default;

void ComplexLabel::SetText(const std::string& text, const std::string& prefix, const std::string& marker)
{
    const std::string joined = prefix + text;
    // Setting the same joined text again leaves a running reveal alone, and also keeps the earlier
    // prefix length and marker.
    if (literalText && *literalText == joined)
        return;
    literalText = joined;
    layoutDirty = true;
    format.reset();
    BeginText(prefix, marker);
}

void ComplexLabel::SetTextKey(const std::string& key)
{
    if (ApplyTextKey(key, literalText, textKey, layoutDirty, format))
        BeginText(std::string(), std::string());
}

void ComplexLabel::BeginText(const std::string& prefix, const std::string& marker)
{
    // The prefix is visible from the first reveal step; only what follows it appears gradually.
    revealStart = CountCodePoints(prefix);
    continuationMarker = marker;
    if (layoutDirty)
        StartReveal(BuildText());
}

// A brace tag costs one character whatever its length, and so does a doubled opening brace.
// "a{b}c" counts a, the brace and c, so it lasts 3 + 1 character times. The extra one gives even
// an empty text some duration, which UpdateReveal divides by.
float ComplexLabel::RevealSeconds(const std::string& text)
{
    int32_t count = 0;
    bool inTag = false;
    for (const char c : text) {
        if ((static_cast<uint8_t>(c) & 0xC0) == 0x80)
            continue;
        if (!inTag) {
            ++count;
            inTag = c == '{';
        } else if (c == '}' || c == '{') {
            inTag = false;
        }
    }
    return static_cast<float>(count + 1) * kRevealSecondsPerCharacter;
}

void ComplexLabel::StartReveal(const std::string& text)
{
    layoutDirty = true;
    visibleLimit = 0;
    revealState = RevealState::Revealing;
    revealDuration = revealRemaining = RevealSeconds(text);
    soundTime = 0.0f;
    textLength = static_cast<int32_t>(text.size());
    // -1 means no sound has played yet; Clear and UpdateReveal test for it so that even a short
    // reveal is heard once.
    lastSoundStep = -1;
    soundDelay += kRevealSoundDelaySeconds;
}

void ComplexLabel::PlayRevealSound()
{
    if (components != nullptr && components->sound != nullptr)
        components->sound->Play(revealSound, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
}

void ComplexLabel::FinishReveal()
{
    SetVisibleCount(-1);
    if (!overflowText.empty()) {
        // The state is set before the event is raised, so a handler sees the finished state and
        // may start a new text.
        revealState = RevealState::PageFinished;
        PageFinished.Raise();
    } else {
        revealState = RevealState::Finished;
        TextFinished.Raise();
    }
}

// Ends the reveal without raising either finish event.
void ComplexLabel::Clear()
{
    // A reveal cut short still makes its sound once.
    if (revealState == RevealState::Revealing && !revealSound.empty() && lastSoundStep < 0)
        PlayRevealSound();
    literalText = std::string();
    layoutDirty = true;
    revealState = RevealState::Finished;
    format.reset();
}

void ComplexLabel::SetVisibleCount(int32_t count)
{
    if (count == visibleLimit)
        return;
    visibleLimit = count;
    // A current layout takes the new limit in place, which avoids wrapping the text again for each
    // revealed glyph. Otherwise the limit waits for Relayout.
    if (layout && !layoutDirty)
        layout->visibleCount = count;
    else
        layoutDirty = true;
}

void ComplexLabel::UpdateReveal(float step)
{
    if (revealState != RevealState::Revealing)
        return;
    // Clamping at zero makes the exact comparison below reliable.
    revealRemaining = std::max(0.0f, revealRemaining - step);
    if (revealRemaining == 0.0f) {
        if (!revealSound.empty() && lastSoundStep < 0) {
            PlayRevealSound();
            lastSoundStep = 0;
        }
        FinishReveal();
        return;
    }
    const int32_t glyphs = layout ? static_cast<int32_t>(layout->elements.size()) : 0;
    // With 25 glyphs, a prefix of 5 and half the time gone, 0.5 * 20 = 10 are added to the prefix
    // and 15 show.
    const float shown = (1.0f - revealRemaining / revealDuration) * static_cast<float>(glyphs - revealStart);
    SetVisibleCount(revealStart + static_cast<int32_t>(std::trunc(shown)));
    if (revealSound.empty())
        return;
    // A delay as long as the whole reveal is ignored, as the sound would otherwise wait past the
    // end.
    if (soundDelay <= 0.0f || soundDelay >= revealDuration) {
        soundTime += soundRate * step;
        const auto soundStep = static_cast<int32_t>(std::trunc(soundTime));
        // Plays when soundTime enters a new whole number: rate 10 and steps of 0.05 give 0.5, 1.0,
        // 1.5, so the first and second updates sound and the third does not. Several numbers
        // crossed in one step make one sound.
        if (lastSoundStep < soundStep) {
            PlayRevealSound();
            lastSoundStep = std::min(textLength, soundStep);
        }
    } else {
        soundDelay -= step;
    }
}

void ComplexLabel::Relayout(const fpRect& rect)
{
    // Refilled for each layout, so overflow from an earlier text cannot make FinishReveal report
    // another page.
    overflowText = continuationMarker;
    std::string error;
    layout =
        TextLayout::CreateWrapped(GetTextures(), font, BuildText(), rect, alignment, layoutMode, &overflowText, &error);
    // A new layout must take over the current limit, or a rewrap in mid-reveal would lose it.
    layout->visibleCount = visibleLimit;
}

void ComplexLabel::Update(const FrameParams& params)
{
    TextItem::Update(params);
    UpdateReveal(params.step);
}

void ComplexLabel::DrawText(QuadBatch& batch, PackedColor color)
{
    // Needs a layout, so Relayout must have run before.
    TextLayout::Draw(*layout, batch, color, textTransform);
}

} // namespace qrn
