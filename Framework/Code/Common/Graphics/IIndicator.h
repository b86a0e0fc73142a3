#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class ITextureBatch;

// A button prompt as texts embed it: the UI's indicator implements it.
class IIndicator
{
public:
    virtual ~IIndicator() = default;
    virtual void Draw(ITextureBatch& batch) = 0;
    // At the current scale; texts read only the width and height.
    virtual fpRect GetBounds() const = 0;
    virtual void SetPosition(const fpVector2& position) = 0;
    // Bytes; the implementation divides each by 255.
    virtual void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
};

// Makes the prompt of an input action at a height in pixels; null when it cannot.
using IndicatorFactory = std::function<std::shared_ptr<IIndicator>(const std::string& action, int32_t pixelSize)>;

// The factory the text mark-up asks for prompts. Its owner (the program's services) makes it
// known for its own lifetime and withdraws it with null; null or an empty factory means
// "indicator" tags add nothing.
void SetTextIndicatorFactory(const IndicatorFactory* factory);
const IndicatorFactory* GetTextIndicatorFactory();

} // namespace qrn
