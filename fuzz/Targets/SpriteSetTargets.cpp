/*
 * Reads bytes as a sprite set, links it, and holds a complete one to a stable round trip through
 * the writer. Only a failed link refuses the input; a mismatch after rewriting throws
 * std::logic_error, which reports a fault in the reader or writer.
 */
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

#include <stdexcept>

namespace qrn::fuzz {

FuzzOutcome FuzzSpriteSet(const std::uint8_t* data, std::size_t size)
{
    const SharedBytes input = ExactCopy(data, size);
    SpriteSet set;
    ReadSpriteSetData(input.get(), size, set);
    if (Refusing<AssertReleaseError>::Run([&] { LinkSpriteSet(set, "fuzz"); }) == FuzzOutcome::Refused)
        return FuzzOutcome::Refused;
    // A cut set has to link too, but is not held to the round trip.
    if (set.cut)
        return FuzzOutcome::Accepted;
    // A whole set that links writes again, and what is written reads and writes the same.
    const std::vector<std::uint8_t> written = WriteSpriteSetData(set, "fuzz");
    SpriteSet again;
    ReadSpriteSetData(written.data(), written.size(), again);
    if (again.cut || WriteSpriteSetData(again, "fuzz") != written)
        throw std::logic_error("a written sprite set does not read back to the same bytes");
    return FuzzOutcome::Accepted;
}

} // namespace qrn::fuzz
