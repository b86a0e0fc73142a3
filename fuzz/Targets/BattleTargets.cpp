// The battle's saved blocks: the sequence queue with its steps and event entries.
#include <cstdlib>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceTypes.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

std::vector<std::uint8_t> QueueWritten(const SequenceQueue& queue)
{
    OutputArchive archive(256);
    WriteSequenceQueue(archive, queue);
    return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
}

} // namespace

FuzzOutcome FuzzSequence(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    // Registration keeps the first creators, so calling it per input changes nothing.
    RegisterSequenceTypes();
    const SharedBytes bytes = ExactCopy(data, size);
    return Refusing<InputArchive::CorruptData>::Run([&] {
        InputArchive input(bytes, static_cast<std::uint32_t>(size));
        SequenceQueue queue;
        ReadSequenceQueue(input, queue);
        // What was read writes, reads back and writes again to the same bytes.
        const std::vector<std::uint8_t> first = QueueWritten(queue);
        SequenceQueue again;
        InputArchive reread(first);
        ReadSequenceQueue(reread, again);
        if (reread.GetRemaining() != 0 || QueueWritten(again) != first)
            std::abort();
    });
}

} // namespace qrn::fuzz
