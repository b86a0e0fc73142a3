#pragma once
// The tip the battle shows now: its two texts and the typing-out state its rules keep. A tip is active
// while its text is not empty.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// Where a tip's typing-out stands.
#define QRN_TIP_PHASE_WORDS(X)                                                                                         \
    X(Waiting, 0, "waiting")                                                                                           \
    X(Prefix, 1, "prefix")                                                                                             \
    X(Body, 2, "body")                                                                                                 \
    X(Holding, 3, "holding")                                                                                           \
    X(Fading, 4, "fading")
QRN_VOCABULARY(TipPhase, std::int32_t, QRN_TIP_PHASE_WORDS)

struct TipState
{
    std::string title;
    // With colour mark-up.
    std::string text;
    TipPhase phase = TipPhase::Waiting;
    // Characters revealed so far, and up to where the current phase reveals.
    std::int32_t shownCount = 0;
    std::int32_t revealLimit = 0;
    // Glyphs of the laid-out text; the presentation writes it once it laid the text out.
    std::int32_t glyphCount = 0;
    // Seconds.
    float characterTimer = 0.0f;
    float delayTimer = 0.0f;
    float elapsed = 0.0f;
    float displayDuration = 0.0f;

    bool IsActive() const { return !text.empty(); }
    void Clear();
};

} // namespace qrn
