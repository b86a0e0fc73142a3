#pragma once
// "spriteset.dat": the reader, the checks a loaded set must pass, and the writer, which
// refuses what the checks refuse.

#include "Framework/Code/Common/Core/ByteReader.h"
#include "Framework/Code/Common/Graphics/SpriteSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qrn {

// Fixed header bytes before the first definition record.
constexpr size_t kSpriteSetHeaderBytes = 26;
constexpr size_t kSpriteKeyframeBytes = 33;
// A tree may hold at most this many nodes below its root.
constexpr int64_t kMaxSpriteSubtreeSize = 65536;

// Reads the header and the definition records. A cut file keeps what was read whole and
// sets the set's cut flag; the tables grow from what is read, never from the header's
// totals.
void ReadSpriteSetData(const uint8_t* data, size_t size, SpriteSet& set);
// One definition record with its elements, labels and shapes.
void ReadSpriteRecord(ByteReader& reader, SpriteDefinition& definition, SpriteSet& set);
// The label ranges from the label records: each label runs to the frame before the next,
// the last to the end of the definition; "bottom_screen" gets -1..-1 and splits nothing.
void BuildSpriteLabelRanges(SpriteDefinition& definition);

// Links the root and every element to its definition and computes the subtree sizes.
// Throws AssertReleaseError "Invalid sprite set <folder>: <reason>" for frames per second
// of 0, an element whose symbol no definition has (in a whole file; a cut file keeps
// such elements unlinked), a definition that contains itself and a tree of more than
// kMaxSpriteSubtreeSize nodes.
void LinkSpriteSet(SpriteSet& set, const std::string& folder);

// The file bytes of a set whose elements name existing symbols. Throws as LinkSpriteSet
// for what a reader would refuse, and for text longer than 65,535 bytes.
std::vector<uint8_t> WriteSpriteSetData(const SpriteSet& set, const std::string& folder);

} // namespace qrn
