#pragma once
// Taking the pointer's gestures of this step away from whoever reads the input later.

namespace qrn {

class UserInput;

// Clears the press, release, taps and drag; the pointer's position stays.
void ClearPointerGestures(UserInput& input);

} // namespace qrn
