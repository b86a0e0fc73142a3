#pragma once
// The engine's one loading flag, which lets the worker run ahead of the frames while something
// loads behind an indicator. A state or player driven without the program (a test's) has none.

namespace qrn {

void SetLoadingInProgress(bool loading);

} // namespace qrn
