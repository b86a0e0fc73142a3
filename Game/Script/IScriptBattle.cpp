/*
 * Defines the battle interface's virtual destructor in one translation unit.
 */
#include "Game/Script/IScriptBattle.h"

namespace qrn {

IScriptBattle::~IScriptBattle() = default;

} // namespace qrn
