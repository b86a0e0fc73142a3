/*
 * Lets the World save and load its sequence queue through a port, registered for the binding's
 * lifetime.
 */
#include "Game/Battle/SequenceQueueArchive.h"

#include "Game/Battle/SequenceQueue.h"
#include "Game/World/World.h"

namespace qrn {

void SequenceQueueArchive::Write(OutputArchive& archive, const std::vector<std::shared_ptr<Sequence>>& queue) const
{
    WriteSequenceQueue(archive, queue);
}

void SequenceQueueArchive::Read(InputArchive& archive, std::vector<std::shared_ptr<Sequence>>& queue) const
{
    ReadSequenceQueue(archive, queue);
}

SequenceArchiveBinding::SequenceArchiveBinding(World& world) : world_(&world)
{
    world.sequenceArchive = &archive_;
}

SequenceArchiveBinding::~SequenceArchiveBinding()
{
    // Clears the pointer only while it still names this archive, so one registered later stays in
    // place.
    if (world_->sequenceArchive == &archive_)
        world_->sequenceArchive = nullptr;
}

} // namespace qrn
