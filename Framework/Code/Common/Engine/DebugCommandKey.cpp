/*
 * Stores the kind as a plain number; the enum constructor casts its kind and delegates, so both
 * ways build the same key.
 */
#include "Framework/Code/Common/Engine/DebugCommandKey.h"

#include <utility>

namespace qrn {

DebugCommandKey::DebugCommandKey(int32_t kind_, std::string category_, std::string name_)
    : kind(kind_), category(std::move(category_)), name(std::move(name_))
{}

DebugCommandKey::DebugCommandKey(DebugKeyKind kind_, std::string category_, std::string name_)
    : DebugCommandKey(static_cast<int32_t>(kind_), std::move(category_), std::move(name_))
{}

} // namespace qrn
