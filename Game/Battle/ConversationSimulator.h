#pragma once
// Plays scripted dialogue: a conversation started by name becomes a "conversation" step of the
// sequence queue; while that step is first the member picks the dialogs whose speakers are at hand,
// follows the lines as the dialogue box answers, turns and animates the speakers, aims the camera and
// finally runs the post trigger, the follow-up modal and a save request. Outside conversations it
// marks the characters that have something to say.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class Simulator;
class World;
struct DialogDefinition;
struct ExperienceState;

class ConversationSimulator
{
public:
    // The dialogue box opens once the camera is this close to the step's target.
    static constexpr float kBoxOpenDistanceUnits = 40.0f;

    ConversationSimulator(Simulator& simulator, World& world);
    ConversationSimulator(const ConversationSimulator&) = delete;
    ConversationSimulator& operator=(const ConversationSimulator&) = delete;

    // Queues the conversation; false for an unknown name or when a replayed mission skips it (its
    // post trigger then runs at once).
    bool StartConversation(const std::string& name, ConversationPostTrigger postTrigger = ConversationPostTrigger::None,
                           bool saveOnEnd = false);
    void Update();
    // Ends the conversation at the front of the queue; nothing without one.
    void EndConversation();
    // The dialogue box's answer for the current line; false without a conversation or such a response.
    bool OnResponse(std::int32_t response);

    // A conversation with the character, of that type (none: the best one it has to say); with
    // checkOnly nothing starts. True when there is (or started) one.
    bool TalkTo(Entity::ID actor, PersonaConversationType type, ConversationPostTrigger postTrigger, bool checkOnly);
    bool CanTalkTo(Entity::ID actor);
    bool CanTalkTo(const Actor& actor);
    bool IsSpeaker(const Actor& actor) const;
    // A live actor standing still with no path to walk.
    bool IsActorIdle(Entity::ID actor) const;

    // ---- The debug walk through the conversations ----
    void TestPersonaConversations(const std::string& persona);
    void TestEncounterConversations(const std::string& encounter);
    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }
    // "game debug"/"testConversations".
    bool testRequested = false;

    // ---- Choosing (exposed for the tests of the rules) ----
    // The persona's entry of that type for a character of that level; null when none qualifies.
    const PersonaConversation* ChoosePersonaConversation(const PersonaDefinition& persona, PersonaConversationType type,
                                                         std::int32_t level) const;
    // The entry talking to the character brings up; null when it has nothing to say.
    const PersonaConversation* ChooseTalkConversation(const Actor& actor, const ExperienceState& record) const;
    std::int32_t GetConversationLevel(const ExperienceState& record) const;
    // Picks the step's dialogs; true when at least one was taken.
    bool SelectDialogs(SequenceConversation& step) const;
    void GoToLine(SequenceConversation& step, std::int32_t line);

private:
    void EndConversation(SequenceConversation& step);
    void RunPostTrigger(ConversationPostTrigger trigger);
    void OnModalAnswer(mapped_const_string_ref conversation, std::int32_t answer);
    void ShowPointers();
    void BeginStep(SequenceConversation& step);
    void PresentSpeaker(SequenceConversation& step);
    Entity::ID ReferenceShip() const;
    // The first actor on the reference ship whose roster persona has that name.
    Actor* FindSpeaker(mapped_const_string_ref persona) const;
    Actor* LiveActor(Entity::ID id) const;
    void UpdateDebugWalk();
    void StopDebugWalk();

    Simulator* simulator_; // not owned
    World* world_;         // not owned
    std::vector<EventConnection> connections_;
    // The dialogue box's callbacks hold it weakly: they reach this member only while it lives.
    std::shared_ptr<ConversationSimulator*> alive_ = std::make_shared<ConversationSimulator*>(this);
    std::vector<DebugCommandKey> debugCommands_;
    // The walk: its names and the next position; not running while empty.
    std::vector<std::string> walkNames_;
    std::size_t walkPosition_ = 0;
    bool walkRunning_ = false;
};

} // namespace qrn
