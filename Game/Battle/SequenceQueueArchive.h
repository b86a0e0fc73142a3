#pragma once
// The World's way to the sequence queue's saved form (WriteSequenceQueue, ReadSequenceQueue).
#include "Game/World/SequenceArchivePort.h"

namespace qrn {

class World;

class SequenceQueueArchive final : public SequenceArchivePort
{
public:
    void Write(OutputArchive& archive, const std::vector<std::shared_ptr<Sequence>>& queue) const override;
    void Read(InputArchive& archive, std::vector<std::shared_ptr<Sequence>>& queue) const override;
};

// Hands the World a sequence archive for as long as it lives; the Simulator holds one.
class SequenceArchiveBinding
{
public:
    explicit SequenceArchiveBinding(World& world);
    ~SequenceArchiveBinding();
    SequenceArchiveBinding(const SequenceArchiveBinding&) = delete;
    SequenceArchiveBinding& operator=(const SequenceArchiveBinding&) = delete;

private:
    World* world_; // not owned
    SequenceQueueArchive archive_;
};

} // namespace qrn
