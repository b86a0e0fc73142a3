/*
 * Checks the registry of game script nodes: a key word must create the class listed for it, a word
 * already taken keeps its first creator, and a near-miss spelling creates nothing. The first test
 * walks kCases, creates a node through the word of each key and compares its runtime type and
 * bases with the row. Registration has to come before creation, so each test starts with it and
 * none depends on another having run.
 */
#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameScriptNodeKeys.h"
#include "Game/Script/GameStagedNodes.h"
#include "tests/Game/Script/ScriptNodeTestSupport.h"

namespace qrn {
namespace {

struct KeyCase
{
    GameScriptNodeKey key;
    // std::type_info cannot be copied, so the row holds a std::type_index.
    std::type_index type;
    // Which of the two shared rules the class inherits, if any.
    bool anyTrueInputRule;
    bool alwaysRule;
};

// Both flags are computed from the class at compile time, so a row cannot disagree with the class
// declaration. T must be a complete type here.
template <class T>
KeyCase Row(GameScriptNodeKey key)
{
    return {key, typeid(T), std::is_base_of_v<ScriptNode_CallbackOnAnyTrueInput, T>,
            std::is_base_of_v<ScriptNode_CallbackAlways, T>};
}

// A new key needs a row here, because the first test compares the row count with the key list.
// Only totals are compared, so list a key once: a duplicate could hide a missing one.
const KeyCase kCases[] = {
    Row<ScriptNodeOnActivate>(GameScriptNodeKey::OnActivate),
    Row<ScriptNodeOnEnter>(GameScriptNodeKey::OnEnter),
    Row<ScriptNodeActivate>(GameScriptNodeKey::Activate),
    Row<ScriptNodeEnable>(GameScriptNodeKey::Enable),
    Row<ScriptNodeDisable>(GameScriptNodeKey::Disable),
    Row<ScriptNodeSetActivationBlock>(GameScriptNodeKey::SetActivationBlock),
    Row<ScriptNodeAlarm>(GameScriptNodeKey::Alarm),
    Row<ScriptNodeConversation>(GameScriptNodeKey::Conversation),
    Row<ScriptNodeCrew>(GameScriptNodeKey::Crew),
    Row<ScriptNodeEndTurn>(GameScriptNodeKey::EndTurn),
    Row<ScriptNodeSpawn>(GameScriptNodeKey::Spawn),
    Row<ScriptNodeSpeak>(GameScriptNodeKey::Speak),
    Row<ScriptNodeMoveTo>(GameScriptNodeKey::MoveTo),
    Row<ScriptNodeTutorial>(GameScriptNodeKey::Tutorial),
    Row<ScriptNodeTutorialButtons>(GameScriptNodeKey::TutorialButtons),
    Row<ScriptNodeTutorialLocator>(GameScriptNodeKey::TutorialLocator),
    Row<ScriptNodeSkipIntro>(GameScriptNodeKey::SkipIntro),
    Row<ScriptNodeShowIndicator>(GameScriptNodeKey::ShowIndicator),
    Row<ScriptNodeShowCard>(GameScriptNodeKey::ShowCard),
    Row<ScriptNodeShowBanner>(GameScriptNodeKey::ShowBanner),
    Row<ScriptNodeCameraTarget>(GameScriptNodeKey::CameraTarget),
    Row<ScriptNodeCameraReturn>(GameScriptNodeKey::CameraReturn),
    Row<ScriptNodeCameraShake>(GameScriptNodeKey::CameraShake),
    Row<ScriptNodeSuppressAction>(GameScriptNodeKey::SuppressAction),
    Row<ScriptNodeForceMove>(GameScriptNodeKey::ForceMove),
    Row<ScriptNodeSound>(GameScriptNodeKey::Sound),
    Row<ScriptNodeMusic>(GameScriptNodeKey::Music),
    Row<ScriptNodeFreezeInput>(GameScriptNodeKey::FreezeInput),
    Row<ScriptNodeUnfreezeInput>(GameScriptNodeKey::UnfreezeInput),
    Row<ScriptNodeOnScreen>(GameScriptNodeKey::OnScreen),
    Row<ScriptNodeOnDamaged>(GameScriptNodeKey::OnDamaged),
    Row<ScriptNodeSetAnimation>(GameScriptNodeKey::SetAnimation),
    Row<ScriptNodeObjectiveDone>(GameScriptNodeKey::ObjectiveDone),
    Row<ScriptNodeIsAiming>(GameScriptNodeKey::IsAiming),
    Row<ScriptNodeIsFacing>(GameScriptNodeKey::IsFacing),
    Row<ScriptNodeIsTouchOrMouse>(GameScriptNodeKey::IsTouchOrMouse),
    Row<ScriptNodeHasRecruited>(GameScriptNodeKey::HasRecruited),
    Row<ScriptNodeIsInputFrozen>(GameScriptNodeKey::IsInputFrozen),
    Row<ScriptNodeAwaitControl>(GameScriptNodeKey::AwaitControl),
    Row<ScriptNodeOnNewRound>(GameScriptNodeKey::OnNewRound),
};

TEST(GameScriptNodeRegistry, EveryKeyCreatesItsOwnClass)
{
    test::RegisterGameNodesOnce();
    ASSERT_EQ(std::size(kCases), kGameScriptNodeKeyWords.size());
    for (const KeyCase& c : kCases) {
        const char* key = WordOf(c.key);
        SCOPED_TRACE(key);
        std::unique_ptr<ScriptNode> node = CreateScriptNodeByType(key);
        // Fatal, because the checks below dereference the node.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(std::type_index(typeid(*node)), c.type);
        // ScriptNodeSetEnabled is the base shared by the Enable and Disable nodes; neither word
        // may create the bare base.
        EXPECT_NE(std::type_index(typeid(*node)), std::type_index(typeid(ScriptNodeSetEnabled)));
        EXPECT_NE(dynamic_cast<ScriptNode_WithCallback*>(node.get()), nullptr);
        // std::is_base_of also accepts a private or ambiguous base, while this cast needs a
        // public, unambiguous one, so the rule must be reachable from a ScriptNode pointer.
        EXPECT_EQ(dynamic_cast<ScriptNode_CallbackOnAnyTrueInput*>(node.get()) != nullptr, c.anyTrueInputRule);
        EXPECT_EQ(dynamic_cast<ScriptNode_CallbackAlways*>(node.get()) != nullptr, c.alwaysRule);
    }
}

TEST(GameScriptNodeRegistry, SecondRegistrationKeepsTheFirstCreator)
{
    test::RegisterGameNodesOnce();
    // The word is taken, so the call must return false. Had it replaced the creator, the last
    // check would find a ScriptNodeAlarm.
    EXPECT_FALSE(RegisterScriptNodeType("Spawn", &CreateScriptNode<ScriptNodeAlarm>));
    RegisterGameScriptNodes(); // all keys again: nothing changes
    std::unique_ptr<ScriptNode> node = CreateScriptNodeByType("Spawn");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::type_index(typeid(*node)), std::type_index(typeid(ScriptNodeSpawn)));
}

TEST(GameScriptNodeRegistry, KeysAreExactWords)
{
    test::RegisterGameNodesOnce();
    // Case and spaces count, and SetEnabled names a shared base class, not a key. An unknown word
    // gives null, not an exception.
    for (const char* key : {"spawn", "SetEnabled", "On Activate", ""})
        EXPECT_EQ(CreateScriptNodeByType(key), nullptr) << key;
}

} // namespace
} // namespace qrn
