#pragma once
// One prompt of the HUD's button strip: a localized text and the input actions whose glyphs go with it.
#include <cstdint>
#include <string>
#include <utility>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

struct ButtonHint
{
    // Kind of a prompt filled by Set.
    static constexpr std::int32_t kActionKind = 3;

    // Fills text, actions and scale and sets the action kind; the position is the caller's.
    void Set(std::string hintText, std::string actionNames, float hintScale)
    {
        text = std::move(hintText);
        actions = std::move(actionNames);
        scale = hintScale;
        kind = kActionKind;
    }

    std::string text;
    // One input action name, or several joined by " / ".
    std::string actions;
    std::int32_t kind = 0;
    // World point of a prompt placed in the world.
    fpVector2 position;
    float scale = 1.0f;

    bool operator==(const ButtonHint&) const = default;
};

} // namespace qrn
