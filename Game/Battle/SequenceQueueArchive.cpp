#include "Game/Battle/SequenceQueueArchive.h"

#include "Game/Battle/SequenceQueue.h"

namespace qrn {

void SequenceQueueArchive::Write(OutputArchive& archive, const std::vector<std::shared_ptr<Sequence>>& queue) const
{
    WriteSequenceQueue(archive, queue);
}

void SequenceQueueArchive::Read(InputArchive& archive, std::vector<std::shared_ptr<Sequence>>& queue) const
{
    ReadSequenceQueue(archive, queue);
}

} // namespace qrn
