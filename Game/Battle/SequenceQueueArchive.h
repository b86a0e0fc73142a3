#pragma once
// The World's way to the sequence queue's saved form (WriteSequenceQueue, ReadSequenceQueue).
#include "Game/World/SequenceArchivePort.h"

namespace qrn {

class SequenceQueueArchive final : public SequenceArchivePort
{
public:
    void Write(OutputArchive& archive, const std::vector<std::shared_ptr<Sequence>>& queue) const override;
    void Read(InputArchive& archive, std::vector<std::shared_ptr<Sequence>>& queue) const override;
};

} // namespace qrn
