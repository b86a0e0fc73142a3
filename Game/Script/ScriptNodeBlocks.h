#pragma once
// The class blocks that game script nodes write behind the base block: a varint version, then the
// fields. The field tables of ScriptNodeFields.h write them with these.
#include <cstdint>
#include <string>

#include "Game/World/Entity.h"

namespace qrn {

class InputArchive;
class OutputArchive;

using ScriptTargetId = IDType<Entity>;

void WriteNodeBlockVersion(OutputArchive& archive);
// Fails with "Invalid version" above the one this build writes.
void ReadNodeBlockVersion(InputArchive& archive);

// Single fields inside a class's own block.
void WriteTargetId(OutputArchive& archive, ScriptTargetId id);
ScriptTargetId ReadTargetId(InputArchive& archive);
// States and easing types are held in 32 bits and saved as one byte.
void WriteEnumByteValue(OutputArchive& archive, std::int32_t number);
std::int32_t ReadEnumByteValue(InputArchive& archive);

} // namespace qrn
