#pragma once

namespace qrn {

// Set while the font set loads, at start-up and again while a language change replaces fonts: texts are then neither
// laid out nor drawn, so nothing reads a font handle that is being re-pointed. Written and read on any thread.
bool IsTextSuspended();
void SetTextSuspended(bool suspended);

} // namespace qrn
