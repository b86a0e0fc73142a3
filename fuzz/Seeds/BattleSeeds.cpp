// Seeds of the battle's readers: saved sequence queues.
#include <string>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/SequenceTypes.h"
#include "fuzz/Seeds/Seeds.h"

namespace qrn::fuzz {

namespace {

Bytes SavedQueue(const SequenceQueue& queue)
{
    OutputArchive archive(256);
    WriteSequenceQueue(archive, queue);
    return Bytes(archive.GetData(), archive.GetData() + archive.GetLength());
}

} // namespace

void WriteBattleSeeds(const SeedWriter& seeds)
{
    RegisterSequenceTypes();
    SequenceQueue all;
    for (const std::string& key : SequenceFactory::Keys()) {
        std::shared_ptr<Sequence> step = Sequence::Wrap(Sequence::Create(key));
        step->label = key;
        if (auto* event = dynamic_cast<SequenceEvent*>(step.get())) {
            event->entry.type = EventType::ShowBanner;
            event->entry.text1 = mapped_const_string_ref::Intern("banner");
        }
        seeds.Write("sequence", key, SavedQueue({step}), true);
        all.push_back(step);
    }
    seeds.Write("sequence", "all-kinds", SavedQueue(all), true);
}

} // namespace qrn::fuzz
