/*
 * Lowers the pointer's gesture flags in place, so later readers of the same input see none, while
 * pointerDown, held and the wheel keep their values.
 */
#include "Framework/Code/Common/Input/PointerGestures.h"

#include "Framework/Code/Common/Input/UserInput.h"

namespace qrn {

void ClearPointerGestures(UserInput& input)
{
    input.pointerActive = false;
    input.pointerPressed = false;
    input.pointerReleased = false;
    input.tapped = false;
    input.doubleTapped = false;
    input.dragging = false;
}

} // namespace qrn
