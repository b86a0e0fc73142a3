#include "Framework/Code/Common/Graphics/GLEntryPoints.h"

#include <GL/glew.h>

namespace qrn {

bool GLEntryPointsLoaded()
{
    // GLEW fills this pointer only in glewInit with a context current.
    return glCreateProgram != nullptr;
}

} // namespace qrn
