#pragma once
// The saved form of the World's sequence queue. The steps and their readers belong to the battle
// library above the world, so the World reaches them through this interface, which the battle
// implements and its Simulator hands to the World.
#include <memory>
#include <vector>

namespace qrn {

class InputArchive;
class OutputArchive;
class Sequence;

class SequenceArchivePort
{
public:
    virtual ~SequenceArchivePort();

    virtual void Write(OutputArchive& archive, const std::vector<std::shared_ptr<Sequence>>& queue) const = 0;
    // Replaces the queue's content; throws InputArchive::CorruptData.
    virtual void Read(InputArchive& archive, std::vector<std::shared_ptr<Sequence>>& queue) const = 0;
};

} // namespace qrn
