#pragma once
// The battle's sequence queue: finders, the rules the battle members read from it, and its saved
// form. Steps are appended at the back by the posting functions and removed only from the front.
#include <string>

#include "Game/Battle/Sequence.h"

namespace qrn {

class OutputArchive;
class InputArchive;

// The first unfinished step when its key is key; steps behind it are never returned.
Sequence* FindFrontStep(const SequenceQueue& queue, const std::string& key);
// The first unfinished step of the key, wherever it stands.
Sequence* FindUnfinishedStep(const SequenceQueue& queue, const std::string& key);
Sequence* FindFirstUnfinishedStep(const SequenceQueue& queue);
// The departure stage while it leads the queue (the first unfinished step is "evac"), or null.
Sequence* FindCurrentEvacStep(const SequenceQueue& queue);
// The first unfinished "evac" step anywhere in the queue, or null.
Sequence* FindEvacStep(const SequenceQueue& queue);
// The first unfinished "victory" step anywhere in the queue, or null.
Sequence* FindPendingVictoryStep(const SequenceQueue& queue);
bool HasUnfinishedStep(const SequenceQueue& queue);

class World;
// The crew's orders wait (a portrait click is dropped): a step of the sequence runs or the HUD is frozen.
bool CrewOrdersHeld(const World& world);

class SequenceConversation;
class SequenceProjectile;
class SequenceHurt;
class SequenceEnemyIntro;
SequenceConversation* FindActiveConversation(const SequenceQueue& queue);
SequenceProjectile* FindActiveProjectileStep(const SequenceQueue& queue);
SequenceHurt* FindActiveHurtStep(const SequenceQueue& queue);
SequenceEnemyIntro* FindActiveEnemyIntro(const SequenceQueue& queue);

// What the active unit may do this frame while the queue stages something.
struct UnitActionGate
{
    // Update the unit and drive its action: no unfinished step, or one that lets units act first.
    bool driveAction = true;
    // Check the unit's turn end: additionally no unfinished "turn" step anywhere.
    bool checkTurnEnd = true;
};
UnitActionGate GetUnitActionGate(const SequenceQueue& queue);

// The level the battle camera reports to the World: 2 while the first unfinished step's move is
// cinematic or that step is an "evac" or "alarm" step, else 0.
constexpr int kCinematicLevel = 2;
int GetCinematicLevel(const SequenceQueue& queue);

// Idle for saving: no unfinished "spawn" and no unfinished "triggerTrap" step.
bool IsSequenceQueueIdle(const SequenceQueue& queue);

void WriteSequenceQueue(OutputArchive& archive, const SequenceQueue& queue);
// Replaces the queue's content. Throws InputArchive::CorruptData ("Invalid Sequence type." for an
// unknown key), leaving the steps read so far in the queue.
void ReadSequenceQueue(InputArchive& archive, SequenceQueue& queue);

} // namespace qrn
