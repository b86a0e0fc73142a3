#pragma once

namespace qrn {

// True once GLEW has loaded the OpenGL 2.1 entry points for a current context. Without
// them (programs and tests that open no window) the renderer keeps its bookkeeping and
// makes no GL call.
bool GLEntryPointsLoaded();

} // namespace qrn
