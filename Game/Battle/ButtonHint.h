#pragma once
// One prompt of the HUD's button strip: a localized text and the input actions whose glyphs go with it.
#include <cstdint>
#include <string>
#include <utility>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct ButtonHint
{
    // The usual prompt: glyphs end at the point, the text follows on their right.
    static constexpr std::int32_t kPromptAlignment = static_cast<std::int32_t>(Alignment::E);

    // Fills text, actions and scale with the usual alignment; the point is the caller's.
    void Set(std::string hintText, std::string actionNames, float hintScale)
    {
        text = std::move(hintText);
        actions = std::move(actionNames);
        scale = hintScale;
        alignment = kPromptAlignment;
    }

    std::string text;
    // One input action name, or several joined with "/" (alternatives) and "+" (pressed together).
    std::string actions;
    // An Alignment code of the prompt's glyphs and text around its position.
    std::int32_t alignment = 0;
    // The hint's own point, used when the strip places every hint at its point.
    fpVector2 position;
    float scale = 1.0f;

    bool operator==(const ButtonHint&) const = default;
};

} // namespace qrn
