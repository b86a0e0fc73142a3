/*
 * Pairs each game node key with a function that creates its node class and passes the pairs to the
 * engine's node factory. The table is a compile-time constant whose order is checked during the
 * build, so a forgotten, doubled or misplaced key stops compilation. At start-up
 * RegisterGameScriptNodes walks it from top to bottom. The check reads only the keys, so that a
 * key stands beside the right class rests on the row itself.
 */
#include "Game/Script/GameScriptNodes.h"

#include <array>
#include <utility>

#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"
#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameScriptNodeKeys.h"
#include "Game/Script/GameStagedNodes.h"

namespace qrn {

namespace {

using Key = GameScriptNodeKey;

// The array length comes from the key list, not from the rows written here. One row too many does
// not compile; one too few leaves a zero-filled last entry, whose key number 0 then fails the
// order check against index 39.
constexpr std::array<std::pair<Key, ScriptNodeFactory::Creator>, kGameScriptNodeKeyCount> kCreators{{
    {Key::OnActivate, &CreateScriptNode<ScriptNodeOnActivate>},
    {Key::OnEnter, &CreateScriptNode<ScriptNodeOnEnter>},
    {Key::Activate, &CreateScriptNode<ScriptNodeActivate>},
    {Key::Enable, &CreateScriptNode<ScriptNodeEnable>},
    {Key::Disable, &CreateScriptNode<ScriptNodeDisable>},
    {Key::SetActivationBlock, &CreateScriptNode<ScriptNodeSetActivationBlock>},
    {Key::Alarm, &CreateScriptNode<ScriptNodeAlarm>},
    {Key::Conversation, &CreateScriptNode<ScriptNodeConversation>},
    {Key::Crew, &CreateScriptNode<ScriptNodeCrew>},
    {Key::EndTurn, &CreateScriptNode<ScriptNodeEndTurn>},
    {Key::Spawn, &CreateScriptNode<ScriptNodeSpawn>},
    {Key::Speak, &CreateScriptNode<ScriptNodeSpeak>},
    {Key::MoveTo, &CreateScriptNode<ScriptNodeMoveTo>},
    {Key::Tutorial, &CreateScriptNode<ScriptNodeTutorial>},
    {Key::TutorialButtons, &CreateScriptNode<ScriptNodeTutorialButtons>},
    {Key::TutorialLocator, &CreateScriptNode<ScriptNodeTutorialLocator>},
    {Key::SkipIntro, &CreateScriptNode<ScriptNodeSkipIntro>},
    {Key::ShowIndicator, &CreateScriptNode<ScriptNodeShowIndicator>},
    {Key::ShowCard, &CreateScriptNode<ScriptNodeShowCard>},
    {Key::ShowBanner, &CreateScriptNode<ScriptNodeShowBanner>},
    {Key::CameraTarget, &CreateScriptNode<ScriptNodeCameraTarget>},
    {Key::CameraReturn, &CreateScriptNode<ScriptNodeCameraReturn>},
    {Key::CameraShake, &CreateScriptNode<ScriptNodeCameraShake>},
    {Key::SuppressAction, &CreateScriptNode<ScriptNodeSuppressAction>},
    {Key::ForceMove, &CreateScriptNode<ScriptNodeForceMove>},
    {Key::Sound, &CreateScriptNode<ScriptNodeSound>},
    {Key::Music, &CreateScriptNode<ScriptNodeMusic>},
    {Key::FreezeInput, &CreateScriptNode<ScriptNodeFreezeInput>},
    {Key::UnfreezeInput, &CreateScriptNode<ScriptNodeUnfreezeInput>},
    {Key::OnScreen, &CreateScriptNode<ScriptNodeOnScreen>},
    {Key::OnDamaged, &CreateScriptNode<ScriptNodeOnDamaged>},
    {Key::SetAnimation, &CreateScriptNode<ScriptNodeSetAnimation>},
    {Key::ObjectiveDone, &CreateScriptNode<ScriptNodeObjectiveDone>},
    {Key::IsAiming, &CreateScriptNode<ScriptNodeIsAiming>},
    {Key::IsFacing, &CreateScriptNode<ScriptNodeIsFacing>},
    {Key::IsTouchOrMouse, &CreateScriptNode<ScriptNodeIsTouchOrMouse>},
    {Key::HasRecruited, &CreateScriptNode<ScriptNodeHasRecruited>},
    {Key::IsInputFrozen, &CreateScriptNode<ScriptNodeIsInputFrozen>},
    {Key::AwaitControl, &CreateScriptNode<ScriptNodeAwaitControl>},
    {Key::OnNewRound, &CreateScriptNode<ScriptNodeOnNewRound>},
}};

// The table is in key order, so the simulator's tables and this one cannot drift apart.
constexpr bool CreatorsInKeyOrder()
{
    for (std::size_t i = 0; i < kCreators.size(); ++i) {
        // Row 12 must hold MoveTo, whose number is 12. A doubled key fails at one of its two rows,
        // since one number cannot equal two indexes.
        if (ToNumber(kCreators[i].first) != static_cast<std::int32_t>(i))
            return false;
    }
    return true;
}
static_assert(CreatorsInKeyOrder());

} // namespace

void RegisterGameScriptNodes()
{
    // The factory is given the key's word, not its number, so renumbering keys leaves the
    // registered names as they were.
    for (const auto& [key, creator] : kCreators)
        RegisterScriptNodeType(WordOf(key), creator);
}

} // namespace qrn
