/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "Game/Hud/Menus/BriefingMap.h"

namespace qrn {

BriefingMap::~BriefingMap() = default;

} // namespace qrn
