/*
 * Pins the saved byte format of the game script nodes. Make builds a node with a fixed name and
 * rectangle, SaveNode turns it into bytes, and BaseBlockLength tells where the part written by the
 * concrete class begins. The table test changes the fields, saves, loads into a fresh node and
 * saves again, expecting identical bytes. The other tests compare exact layouts, overwrite single
 * bytes to see which values loading rejects, and cut the data short.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameStagedNodes.h"
#include "tests/Game/Script/ScriptNodeTestSupport.h"

namespace qrn {
namespace {

using test::As;
using test::SaveNode;
using Bytes = std::vector<std::uint8_t>;

// The fixed name and rectangle give the nodes made here base blocks of one length, which the
// offsets in this file depend on. Registration happens here too, so call Make before creating a
// node directly by its key.
std::unique_ptr<ScriptNode> Make(const char* key)
{
    test::RegisterGameNodesOnce();
    std::unique_ptr<ScriptNode> node = CreateScriptNodeByType(key);
    EXPECT_NE(node, nullptr) << key;
    node->SetName("node");
    node->SetRect({1.0f, 2.0f, 3.0f, 4.0f});
    return node;
}

// The bytes of the base block alone, from a class that writes nothing after it.
std::size_t BaseBlockLength()
{
    // Alarm is the yardstick, so its own row of 0 bytes holds by construction; the other rows with
    // 0 are measured against it.
    return SaveNode(*Make("Alarm")).size();
}

// Works only for nodes from Make that keep their name: the length cut off is that of a base block
// holding that name.
Bytes ClassBlock(const ScriptNode& node)
{
    Bytes bytes = SaveNode(node);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(BaseBlockLength()), bytes.end());
}

// Leaves the new node unnamed, so a name found on it afterwards must have come from the bytes.
std::unique_ptr<ScriptNode> Reload(const char* key, const Bytes& bytes)
{
    std::unique_ptr<ScriptNode> loaded = CreateScriptNodeByType(key);
    InputArchive archive(bytes);
    loaded->Load(archive);
    // Catches a Load that reads less than Save wrote, which would shift whatever follows the node
    // in a larger archive.
    EXPECT_EQ(archive.GetRemaining(), 0u) << key;
    return loaded;
}

struct SaveCase
{
    const char* key;
    // Sets every field of the class away from its default.
    std::function<void(ScriptNode&)> mutate;
    // The class block's width: the version byte and the fields.
    std::size_t blockBytes;
};

// Four different non-zero bytes, so an id that loses part of its value on loading does not resave
// the same.
const ScriptTargetId kId{0x01020304u};

// Widths add up from 1 version byte, 4 bytes for an id, integer or float, 1 for a bool or enum,
// and 1 length byte plus the characters for these short strings. "Speak" with "line_1" is 1 + 1 +
// 6 = 8. A new class needs its own row, since this table is not compared with the key list.
const SaveCase kSaveCases[] = {
    {"OnActivate",
     [](ScriptNode& n) {
         // Three four-byte fields after the version: 1 + 4 + 4 + 4 = 13.
         auto& x = As<ScriptNodeOnActivate>(n);
         x.triggerCount = 3;
         x.target = kId;
         x.lastActivationCount = 5;
     },
     13},
    {"OnEnter",
     [](ScriptNode& n) {
         auto& x = As<ScriptNodeOnEnter>(n);
         // A negative count checks that the sign survives the round trip.
         x.triggerCount = -1;
         x.inArea = true;
         x.target = kId;
         x.entered = true;
     },
     11},
    {"Activate", [](ScriptNode& n) { As<ScriptNodeActivate>(n).target = kId; }, 5},
    {"Crew", [](ScriptNode& n) { As<ScriptNodeCrew>(n).target = kId; }, 5},
    {"SkipIntro", [](ScriptNode& n) { As<ScriptNodeSkipIntro>(n).target = kId; }, 5},
    {"IsFacing", [](ScriptNode& n) { As<ScriptNodeIsFacing>(n).target = kId; }, 5},
    {"OnNewRound", [](ScriptNode& n) { As<ScriptNodeOnNewRound>(n).lastRound = 4; }, 5},
    {"Enable",
     [](ScriptNode& n) {
         As<ScriptNodeEnable>(n).target = kId;
         As<ScriptNodeEnable>(n).silent = true;
     },
     6},
    {"Disable",
     [](ScriptNode& n) {
         As<ScriptNodeDisable>(n).target = kId;
         As<ScriptNodeDisable>(n).silent = true;
     },
     6},
    {"SetActivationBlock",
     [](ScriptNode& n) {
         As<ScriptNodeSetActivationBlock>(n).target = kId;
         As<ScriptNodeSetActivationBlock>(n).block = false;
     },
     6},
    {"Conversation",
     [](ScriptNode& n) {
         auto& x = As<ScriptNodeConversation>(n);
         x.started = true;
         x.waiting = true;
         x.conversationName = "intro";
     },
     9},
    {"Spawn",
     [](ScriptNode& n) {
         // 1 version + 4 id + (1 + 5) for "Crate" + 2 flags = 13. The flags are set to false
         // because they default to true.
         auto& x = As<ScriptNodeSpawn>(n);
         x.target = kId;
         x.type = "Crate";
         x.settle = false;
         x.alert = false;
     },
     13},
    {"Speak", [](ScriptNode& n) { As<ScriptNodeSpeak>(n).text = "line_1"; }, 8},
    {"Tutorial", [](ScriptNode& n) { As<ScriptNodeTutorial>(n).text = "tut"; }, 5},
    {"Music", [](ScriptNode& n) { As<ScriptNodeMusic>(n).text = "battle"; }, 8},
    {"ObjectiveDone", [](ScriptNode& n) { As<ScriptNodeObjectiveDone>(n).text = "obj"; }, 5},
    {"HasRecruited", [](ScriptNode& n) { As<ScriptNodeHasRecruited>(n).crew = "Ana"; }, 5},
    {"MoveTo",
     [](ScriptNode& n) {
         As<ScriptNodeMoveTo>(n).unit = kId;
         As<ScriptNodeMoveTo>(n).destination = ScriptTargetId(9);
     },
     9},
    {"TutorialButtons", [](ScriptNode&) {}, 1},
    {"TutorialLocator",
     [](ScriptNode& n) {
         As<ScriptNodeTutorialLocator>(n).tutorial = "tut";
         As<ScriptNodeTutorialLocator>(n).target = kId;
     },
     9},
    {"ShowIndicator",
     [](ScriptNode& n) {
         As<ScriptNodeShowIndicator>(n).action = "Fire";
         As<ScriptNodeShowIndicator>(n).text = "key";
     },
     10},
    {"ShowCard",
     [](ScriptNode& n) {
         As<ScriptNodeShowCard>(n).card = "ace";
         As<ScriptNodeShowCard>(n).showing = true;
     },
     6},
    {"ShowBanner",
     [](ScriptNode& n) {
         auto& x = As<ScriptNodeShowBanner>(n);
         x.header = "h";
         x.text = "t";
         x.banner = "b";
     },
     7},
    {"CameraTarget",
     [](ScriptNode& n) {
         // 1 version, 1 state, two floats, two flags, the id, the easing and the last flag: 1 + 1
         // + 8 + 2 + 4 + 1 + 1 = 18. The easing is byte 16, which the corrupt-data table below
         // relies on.
         auto& x = As<ScriptNodeCameraTarget>(n);
         x.state = CameraTargetState::Returning;
         x.duration = 2.5f;
         x.waitTime = 0.25f;
         x.returnAfter = false;
         x.triggerAtTarget = true;
         x.target = kId;
         x.movement = EasingType::Cubic;
         x.reported = true;
     },
     18},
    {"CameraReturn",
     [](ScriptNode& n) {
         auto& x = As<ScriptNodeCameraReturn>(n);
         x.state = CameraReturnState::Returning;
         x.duration = 3.0f;
         x.triggerAfter = true;
         x.movement = EasingType::Linear;
         x.reported = true;
     },
     9},
    {"CameraShake",
     [](ScriptNode& n) {
         auto& x = As<ScriptNodeCameraShake>(n);
         x.remainingTime = 0.75f;
         x.strength = 4.0f;
         x.duration = 1.0f;
         x.interpolation = EasingType::Quadratic;
     },
     14},
    {"SuppressAction",
     [](ScriptNode& n) {
         As<ScriptNodeSuppressAction>(n).action = "Move";
         As<ScriptNodeSuppressAction>(n).suppress = false;
     },
     7},
    {"ForceMove",
     [](ScriptNode& n) {
         auto& x = As<ScriptNodeForceMove>(n);
         x.state = ForceMoveState::Moving;
         x.tutorial = "go";
         x.target = kId;
     },
     9},
    {"Sound",
     [](ScriptNode& n) {
         // 1 version + (1 + 4) for "boom" + two floats + the id = 18.
         auto& x = As<ScriptNodeSound>(n);
         x.sound = "boom";
         x.volume = 0.5f;
         x.pitch = 2.0f;
         x.target = kId;
     },
     18},
    {"FreezeInput",
     [](ScriptNode& n) {
         auto& x = As<ScriptNodeFreezeInput>(n);
         x.freezeCamera = false;
         x.duration = 1.5f;
         x.active = true;
         x.remainingTime = 0.5f;
     },
     11},
    {"OnScreen",
     [](ScriptNode& n) {
         As<ScriptNodeOnScreen>(n).ignoreFog = false;
         As<ScriptNodeOnScreen>(n).target = kId;
     },
     6},
    {"OnDamaged",
     [](ScriptNode& n) {
         auto& x = As<ScriptNodeOnDamaged>(n);
         x.fired = true;
         x.target = kId;
         x.hitPointFraction = 0.5f;
     },
     10},
    {"SetAnimation",
     [](ScriptNode& n) {
         As<ScriptNodeSetAnimation>(n).target = kId;
         As<ScriptNodeSetAnimation>(n).animation = "wave";
     },
     10},
    {"AwaitControl", [](ScriptNode& n) { As<ScriptNodeAwaitControl>(n).waiting = true; }, 2},
    {"Alarm", [](ScriptNode&) {}, 0},
    {"EndTurn", [](ScriptNode&) {}, 0},
    {"UnfreezeInput", [](ScriptNode&) {}, 0},
    {"IsAiming", [](ScriptNode&) {}, 0},
    {"IsTouchOrMouse", [](ScriptNode&) {}, 0},
    {"IsInputFrozen", [](ScriptNode&) {}, 0},
};

TEST(GameScriptNodeSave, EveryClassResavesIdenticallyAfterALoad)
{
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.key);
        std::unique_ptr<ScriptNode> node = Make(c.key);
        // Taken before the mutation, to compare against afterwards.
        const Bytes defaults = SaveNode(*node);
        c.mutate(*node);
        const Bytes saved = SaveNode(*node);
        // A field that Save leaves out makes the block too short, even when the other fields make
        // the bytes differ from the defaults.
        EXPECT_EQ(saved.size(), BaseBlockLength() + c.blockBytes);
        // A block of 0 or 1 bytes holds no fields, so its bytes cannot differ from the defaults.
        if (c.blockBytes > 1) {
            EXPECT_NE(saved, defaults) << "a changed field is not saved";
        }
        std::unique_ptr<ScriptNode> loaded = Reload(c.key, saved);
        // A field that Load skips or mixes up falls back to another value and shows as a
        // difference here.
        EXPECT_EQ(SaveNode(*loaded), saved);
        EXPECT_EQ(loaded->GetName(), "node");
    }
}

TEST(GameScriptNodeSave, SpawnWithoutPropertiesWritesIdEmptyTypeAndBothFlags)
{
    std::unique_ptr<ScriptNode> spawn = Make("Spawn");
    // An empty map makes each property fall back to its default.
    spawn->ReadProperties(PropertyMap());
    // version, id 0, empty type, settle, alert
    EXPECT_EQ(ClassBlock(*spawn), (Bytes{0, 0, 0, 0, 0, 0, 1, 1}));
}

TEST(GameScriptNodeSave, SharedLayouts)
{
    // TutorialButtons has no fields but still writes its version byte, unlike Alarm, which writes
    // nothing of its own.
    EXPECT_EQ(SaveNode(*Make("TutorialButtons")).size(), SaveNode(*Make("Alarm")).size() + 1);

    std::unique_ptr<ScriptNode> enable = Make("Enable");
    std::unique_ptr<ScriptNode> disable = Make("Disable");
    for (ScriptNode* node : {enable.get(), disable.get()}) {
        // Both nodes are filled through their common base, so any difference in the blocks would
        // come from the derived classes.
        auto& x = As<ScriptNodeSetEnabled>(*node);
        x.target = kId;
        x.silent = true;
    }
    EXPECT_EQ(ClassBlock(*enable), ClassBlock(*disable));

    // A card and a suppressed action with the same text and flag share their bytes.
    std::unique_ptr<ScriptNode> card = Make("ShowCard");
    As<ScriptNodeShowCard>(*card).card = "x";
    As<ScriptNodeShowCard>(*card).showing = false;
    std::unique_ptr<ScriptNode> suppress = Make("SuppressAction");
    As<ScriptNodeSuppressAction>(*suppress).action = "x";
    // Set explicitly because suppress defaults to true. Both blocks are then four bytes: version,
    // length 1, the character and a 0 flag.
    As<ScriptNodeSuppressAction>(*suppress).suppress = false;
    EXPECT_EQ(ClassBlock(*card), ClassBlock(*suppress));
}

struct CorruptCase
{
    const char* key;
    std::size_t blockOffset; // of the byte replaced, within the class block
    std::uint8_t value;
    const char* error; // null: loads
};

TEST(GameScriptNodeSave, LoadChecksStatesVersionsAndFlags)
{
    // State rows sit on the limits where possible: CameraReturn accepts 2 and rejects 3,
    // CameraTarget accepts 3 and rejects 4. Spawn's byte 6 is its first flag, after the version,
    // four id bytes and the single byte of an empty type. Changing a field's width or order means
    // updating these offsets.
    const CorruptCase cases[] = {
        {"CameraReturn", 1, 3, "Invalid ScriptNodeCameraReturn state"},
        {"CameraReturn", 1, 2, nullptr},
        {"CameraTarget", 1, 3, nullptr},
        {"CameraTarget", 1, 4, "Invalid ScriptNodeCameraTarget state"},
        {"ForceMove", 1, 3, nullptr},
        {"ForceMove", 1, 200, "Invalid ScriptNodeForceMove state"},
        {"Spawn", 0, 1, "Invalid version"},
        {"TutorialButtons", 0, 1, "Invalid version"},
        {"Spawn", 6, 2, "Invalid bool value"},
        {"CameraTarget", 16, 11, nullptr}, // an easing byte is taken as read
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " byte " + std::to_string(c.blockOffset));
        Bytes bytes = SaveNode(*Make(c.key));
        // at() throws when an offset lies beyond the block, so a stale row fails the test instead
        // of writing outside the vector.
        bytes.at(BaseBlockLength() + c.blockOffset) = c.value;
        std::unique_ptr<ScriptNode> node = CreateScriptNodeByType(c.key);
        InputArchive archive(bytes);
        if (c.error == nullptr) {
            EXPECT_NO_THROW(node->Load(archive));
            continue;
        }
        // EXPECT_THROW would check only the type; the message is compared too, so that the load
        // fails for the expected reason.
        try {
            node->Load(archive);
            ADD_FAILURE() << "loaded";
        } catch (const InputArchive::CorruptData& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(GameScriptNodeSave, TruncatedBlockFails)
{
    // The byte removed belongs to a field in the first four, but for TutorialButtons it is the
    // version itself, so reading the version must also notice the end of the data.
    for (const char* key : {"OnActivate", "Sound", "CameraTarget", "FreezeInput", "TutorialButtons"}) {
        SCOPED_TRACE(key);
        Bytes bytes = SaveNode(*Make(key));
        bytes.pop_back();
        std::unique_ptr<ScriptNode> node = CreateScriptNodeByType(key);
        InputArchive archive(bytes);
        EXPECT_THROW(node->Load(archive), InputArchive::CorruptData);
    }
}

} // namespace
} // namespace qrn
