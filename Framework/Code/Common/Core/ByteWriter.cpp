/*
 * Appends floats as their raw bits, and texts and counts behind a 16-bit size, throwing before
 * anything is written if the size does not fit.
 */
#include "Framework/Code/Common/Core/ByteWriter.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"

#include <bit>
#include <limits>

namespace qrn {

void ByteWriter::Write(float value)
{
    // 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
    WriteLittle(std::bit_cast<uint32_t>(value));
}

void ByteWriter::Write(const std::string& text)
{
    if (text.size() > std::numeric_limits<uint16_t>::max())
        ThrowAssertReleaseError(errorPrefix_ + "text '" + text.substr(0, 32) + "...' is longer than 65535 bytes");
    Write(static_cast<uint16_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
}

void ByteWriter::WriteCount(size_t count, const std::string& what)
{
    if (count > std::numeric_limits<uint16_t>::max())
        ThrowAssertReleaseError(errorPrefix_ + what + " has more than 65535 entries");
    Write(static_cast<uint16_t>(count));
}

} // namespace qrn
