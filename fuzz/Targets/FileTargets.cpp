// The file layer's packed forms. Both readers answer with a flag and never
// throw, so every exception is a finding.
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

// Reads every byte a reader claims to have produced, so a short buffer is a
// sanitizer report here instead of in some later user.
void TouchAll(const SharedBytes& bytes, std::size_t size)
{
    volatile std::uint32_t sink = Crc32(size, size > 0 ? bytes.get() : nullptr);
    (void)sink;
}

} // namespace

FuzzOutcome FuzzZip(const std::uint8_t* data, std::size_t size)
{
    auto source = std::make_shared<ZipFileSourceMemory>("fuzz.impak", ExactCopy(data, size), size);
    ZipFile zip;
    std::vector<ZipEntry> members;
    if (!zip.ReadCentralDirectory(members, source))
        return FuzzOutcome::Refused;
    bool every = true;
    for (const ZipEntry& member : members) {
        SharedBytes bytes;
        if (ZipFile::ReadEntry(member, zip, bytes))
            TouchAll(bytes, member.uncompressedSize);
        else
            every = false;
        // A record made elsewhere locates its data on its own.
        ZipEntry unlocated = member;
        unlocated.dataOffset = -1;
        SharedBytes again;
        if (ZipFile::ReadEntry(unlocated, zip, again))
            TouchAll(again, unlocated.uncompressedSize);
        else
            every = false;
    }
    return every ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
}

FuzzOutcome FuzzZFile(const std::uint8_t* data, std::size_t size)
{
    const SharedBytes input = ExactCopy(data, size);
    SharedBytes out;
    std::size_t outSize = 0;
    if (!InflateZFile(out, outSize, input.get(), size))
        return FuzzOutcome::Refused;
    TouchAll(out, outSize);
    return FuzzOutcome::Accepted;
}

} // namespace qrn::fuzz
