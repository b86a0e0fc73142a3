#include "Framework/Code/Common/Engine/DebugCommandKey.h"

#include <utility>

namespace qrn {

DebugCommandKey::DebugCommandKey(int32_t kind_, std::string category_, std::string name_)
    : kind(kind_), category(std::move(category_)), name(std::move(name_))
{}

} // namespace qrn
