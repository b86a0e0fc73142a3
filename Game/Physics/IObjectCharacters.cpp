/*
 * Holds the interface's virtual destructor, defined once outside the header.
 */
#include "Game/Physics/IObjectCharacters.h"

namespace qrn {

IObjectCharacters::~IObjectCharacters() = default;

} // namespace qrn
