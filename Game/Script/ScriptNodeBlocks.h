#pragma once
// The class blocks that game script nodes write behind the base block: a varint version, then the
// fields. Layouts that several classes share have one writer and one reader here.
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

// The version and one 4-byte word: a target id, or an int as it is stored.
void WriteWordBlock(OutputArchive& archive, std::uint32_t word);
std::uint32_t ReadWordBlock(InputArchive& archive);
// The version and one text.
void WriteTextBlock(OutputArchive& archive, const std::string& text);
void ReadTextBlock(InputArchive& archive, std::string& text);
// The version, a 4-byte id, one flag byte.
void WriteIdFlagBlock(OutputArchive& archive, ScriptTargetId id, bool flag);
void ReadIdFlagBlock(InputArchive& archive, ScriptTargetId& id, bool& flag);
// The version, one text, one flag byte.
void WriteTextFlagBlock(OutputArchive& archive, const std::string& text, bool flag);
void ReadTextFlagBlock(InputArchive& archive, std::string& text, bool& flag);

// Single fields inside a class's own block.
void WriteTargetId(OutputArchive& archive, ScriptTargetId id);
ScriptTargetId ReadTargetId(InputArchive& archive);
// States and easing types are held in 32 bits and saved as one byte.
void WriteEnumByteValue(OutputArchive& archive, std::int32_t number);
std::int32_t ReadEnumByteValue(InputArchive& archive);

} // namespace qrn
