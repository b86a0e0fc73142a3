/*
 * Answers questions about the battle's step queue and turns it into its saved form and back. Some
 * finders look only at the first unfinished step, others search the whole queue, and both pass
 * over steps that are done but not yet removed. The action gate, the cinematic level and the idle
 * test are built on these finders. In an archive each step's key stands before its data, because
 * reading needs the key to create the right class before that class can load itself.
 */
#include "Game/Battle/SequenceQueue.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

constexpr std::uint32_t kQueueVersion = 0;
// A key (at least its length byte) and a base block (version, two flags, a label length).
constexpr std::uint32_t kMinimumStepBytes = 5;

// Unit actions go on while a step of these kinds is first.
constexpr const char* kKeysThatLetUnitsAct[] = {"projectile", "conversation", "actorEffect", "teleport"};

// Gives null for a null step and for a step of another class, so the typed finders can pass a
// finder's result straight in.
template <class Step>
Step* AsKind(Sequence* step)
{
    return dynamic_cast<Step*>(step);
}

} // namespace

// With a finished "wait" ahead of an "evac", asking for "evac" finds it; with the "wait"
// unfinished the answer is null.
Sequence* FindFrontStep(const SequenceQueue& queue, const std::string& key)
{
    Sequence* first = FindFirstUnfinishedStep(queue);
    return first != nullptr && first->key == key ? first : nullptr;
}

Sequence* FindUnfinishedStep(const SequenceQueue& queue, const std::string& key)
{
    for (const std::shared_ptr<Sequence>& step : queue) {
        if (!step->done && step->key == key)
            return step.get();
    }
    return nullptr;
}

Sequence* FindCurrentEvacStep(const SequenceQueue& queue)
{
    return FindFrontStep(queue, "evac");
}

Sequence* FindEvacStep(const SequenceQueue& queue)
{
    return FindUnfinishedStep(queue, "evac");
}

Sequence* FindPendingVictoryStep(const SequenceQueue& queue)
{
    return FindUnfinishedStep(queue, "victory");
}

Sequence* FindFirstUnfinishedStep(const SequenceQueue& queue)
{
    for (const std::shared_ptr<Sequence>& step : queue) {
        if (!step->done)
            return step.get();
    }
    return nullptr;
}

bool HasUnfinishedStep(const SequenceQueue& queue)
{
    return FindFirstUnfinishedStep(queue) != nullptr;
}

bool CrewOrdersHeld(const World& world)
{
    return HasUnfinishedStep(world.sequenceQueue) || world.inputFreeze != 0;
}

SequenceConversation* FindActiveConversation(const SequenceQueue& queue)
{
    return AsKind<SequenceConversation>(FindFrontStep(queue, "conversation"));
}

SequenceProjectile* FindActiveProjectileStep(const SequenceQueue& queue)
{
    return AsKind<SequenceProjectile>(FindFrontStep(queue, "projectile"));
}

// Searches the whole queue, unlike the conversation, projectile and intro finders, so a "hurt"
// step is found even behind other unfinished steps.
SequenceHurt* FindActiveHurtStep(const SequenceQueue& queue)
{
    return AsKind<SequenceHurt>(FindUnfinishedStep(queue, "hurt"));
}

SequenceEnemyIntro* FindActiveEnemyIntro(const SequenceQueue& queue)
{
    return AsKind<SequenceEnemyIntro>(FindFrontStep(queue, "enemyIntro"));
}

// With nothing unfinished both flags keep their default of true. A "projectile" first with a
// "turn" behind it gives driveAction true and checkTurnEnd false; a "camera" first gives false for
// both.
UnitActionGate GetUnitActionGate(const SequenceQueue& queue)
{
    UnitActionGate gate;
    if (const Sequence* first = FindFirstUnfinishedStep(queue)) {
        gate.driveAction = std::any_of(std::begin(kKeysThatLetUnitsAct), std::end(kKeysThatLetUnitsAct),
                                       [&](const char* key) { return first->key == key; });
    }
    gate.checkTurnEnd = gate.driveAction && FindUnfinishedStep(queue, "turn") == nullptr;
    return gate;
}

int GetCinematicLevel(const SequenceQueue& queue)
{
    Sequence* first = FindFirstUnfinishedStep(queue);
    if (first == nullptr)
        return 0;
    // A step may have no move, as a game object effect with noCamera set, hence the null test
    // before cinematic is read.
    const CameraMove* move = first->GetCameraMove();
    if ((move != nullptr && move->cinematic) || first->key == "evac" || first->key == "alarm")
        return kCinematicLevel;
    return 0;
}

bool IsSequenceQueueIdle(const SequenceQueue& queue)
{
    return FindUnfinishedStep(queue, "spawn") == nullptr && FindUnfinishedStep(queue, "triggerTrap") == nullptr;
}

void WriteSequenceQueue(OutputArchive& archive, const SequenceQueue& queue)
{
    archive.WriteVarUInt(kQueueVersion);
    archive.WriteVarUInt(static_cast<std::uint32_t>(queue.size()));
    for (const std::shared_ptr<Sequence>& step : queue) {
        archive.WriteString(step->key);
        step->Save(archive);
    }
}

void ReadSequenceQueue(InputArchive& archive, SequenceQueue& queue)
{
    std::uint32_t version = kQueueVersion;
    archive.ReadVersion(version);
    queue.clear();
    const std::uint32_t count = archive.ReadVarUInt();
    // Tests the count against the smallest size a step can have before any step is created.
    archive.CheckCount(count, kMinimumStepBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string key = archive.ReadString();
        std::unique_ptr<Sequence> created = Sequence::Create(key);
        // Has to come before Load, since an unknown key leaves created null.
        archive.Check(created != nullptr, "Invalid Sequence type.");
        created->Load(archive);
        // Queued only once Load has returned, so a step that fails halfway never enters the queue.
        queue.push_back(Sequence::Wrap(std::move(created)));
    }
}

} // namespace qrn
