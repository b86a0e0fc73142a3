#include "Framework/Code/Common/UI/MenuComponents.h"

namespace qrn {

namespace {
bool g_builtinTypes = false;
}

void MenuItem::RegisterBuiltinTypes()
{
    g_builtinTypes = true;
}

bool MenuItem::AreBuiltinTypesRegistered()
{
    return g_builtinTypes;
}

} // namespace qrn
