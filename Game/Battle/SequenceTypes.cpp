/*
 * Ties each step key to the class that it creates, so that the SequenceFactory can make a step
 * from its key alone. A new step kind needs its own line in the list here.
 */
#include "Game/Battle/SequenceTypes.h"

#include <memory>

#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSteps.h"

namespace qrn {
namespace {

template <class Step>
void RegisterKind(const char* key)
{
    // make_unique yields a pointer to the concrete step; converting it to a Sequence pointer
    // inside the lambda gives every creator the same return type. The step starts with its field
    // defaults, and the caller owns it.
    SequenceFactory::Register(key, [] { return std::unique_ptr<Sequence>(std::make_unique<Step>()); });
}

} // namespace

void RegisterSequenceTypes()
{
    RegisterKind<SequenceWait>("wait");
    RegisterKind<SequenceActorEffect>("actorEffect");
    RegisterKind<SequenceTurn>("turn");
    RegisterKind<SequenceCamera>("camera");
    RegisterKind<SequenceEnemyIntro>("enemyIntro");
    RegisterKind<SequenceEvacIntro>("evacIntro");
    RegisterKind<SequenceSpawn>("spawn");
    RegisterKind<SequenceEvac>("evac");
    RegisterKind<SequenceProjectile>("projectile");
    RegisterKind<SequenceBoard>("board");
    RegisterKind<SequenceConversation>("conversation");
    RegisterKind<SequenceObjective>("objective");
    RegisterKind<SequenceAlarm>("alarm");
    RegisterKind<SequenceGameObjectEffect>("gameObjectEffect");
    RegisterKind<SequenceTeleport>("teleport");
    RegisterKind<SequenceTriggerTrap>("triggerTrap");
    RegisterKind<SequenceEndGame>("endGame");
    RegisterKind<SequenceNewGamePlus>("newGamePlus");
    RegisterKind<SequenceEvent>("event");
    RegisterKind<SequenceHurt>("hurt");
    RegisterKind<SequenceVictory>("victory");
    RegisterKind<SequenceSelfDestruct>("selfDestruct");
}

} // namespace qrn
