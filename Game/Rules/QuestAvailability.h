#pragma once
#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class Persistent;

// The quest is not completed and the quest that unlocks it (if any) is. A quest without a
// definition is never available.
bool IsQuestAvailable(const Persistent& progress, mapped_const_string_ref questName);

} // namespace qrn
