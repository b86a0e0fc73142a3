#pragma once

// The System's access to its state, shared by its source files only.

#include "Framework/Code/Common/Engine/ProgramServices.h"

namespace qrn {

struct SystemHooks;

namespace detail {

// The current owner; there must be one (QRN_ASSERT).
ProgramServices& State();
SystemHooks& Hooks();

} // namespace detail

} // namespace qrn
