// Conversations: choosing dialogs by who is present, following the lines and their answers,
// speakers turning to each other, the persona's conversation choice, replayed missions, skipped
// conversations, the dialogue box's answers, and the modal question a conversation ends with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/ConversationSimulator.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/ModalSimulator.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/ModalDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/Persistent.h"
#include "tests/Game/Battle/QuietUserInterface.h"
#include "tests/Game/Battle/TacticsPartsTestSupport.h"

namespace qrn::test {
namespace conversation_simulator_test {

// A user interface with a dialogue box and a popup queue, and nothing else.
class TalkingUi : public QuietUserInterface
{
public:
    // Hands out the recording box, so that tests can time its answers, read the lines it showed
    // and call its skip callback.
    ITalkUI* GetTalkUI() override { return &talk; }

    RecordingTalkUI talk;
};

// Owned ahead of the battle members, which keep a pointer to it.
struct UiHolder
{
    TalkingUi ui;
};

// A dialog element: each line is "speaker:text", "~speaker:text" for a remote line, ":text" for
// none.
std::string Dialog(const std::vector<std::string>& lines)
{
    std::string out = "<Dialog>";
    for (const std::string& line : lines) {
        // Reads the first character, so a line must not be empty. For "~ruby:d1" the mark is cut
        // off, leaving speaker "ruby" and text "d1" in an entry marked as remote.
        const bool remote = line.front() == '~';
        const std::string body = remote ? line.substr(1) : line;
        // Each line needs its colon, even without a speaker: everything before the first one is
        // the speaker, everything after it is the text.
        const std::size_t colon = body.find(':');
        const std::string speaker = body.substr(0, colon);
        // The text goes into the XML as it is, so test lines must avoid quotes, ampersands and
        // angle brackets.
        out += "<Entry Text=\"" + body.substr(colon + 1) + "\"";
        if (!speaker.empty())
            out += " Speaker=\"" + speaker + "\"";
        if (remote)
            out += " Remote=\"1\"";
        out += "/>";
    }
    return out + "</Dialog>";
}

// Bases are constructed in the order written and destroyed in reverse, so ui exists before
// TacticsPartsTest receives its address and is still there when the battle is torn down. Tests
// write conversations as XML, start them by name, and drive them with Update and OnResponse.
class ConversationSimulatorTest : protected UiHolder, public TacticsPartsTest
{
protected:
    ConversationSimulatorTest() : TacticsPartsTest(&ui)
    {
        // This table is not emptied by the destructor, so the entry may remain from an earlier
        // test and is defined only if the table is empty.
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        // New for each test, so money, completed encounters and conversations already seen do not
        // carry over.
        session.persistent = std::make_shared<Persistent>();
        session.popups = &ui.popups;
        // Emptied here as well as in the destructor, so entries left by other fixtures cannot mix
        // with those of a test. The debug walk goes through the entire table and would notice.
        ClearTable<ConversationDefinition>();
        ClearTable<ModalDefinition>();
        ClearTable<PersonaDefinition>();
        map = &AddMap({"1111111111", "1111111111"});
        // Has to come after the persona table is cleared and the map exists, because AddCrew
        // defines the persona and places the unit on that map.
        piper = &AddCrew("piper", 2, 1);
        Activate(*piper);
    }
    ~ConversationSimulatorTest() override
    {
        // Drops the queued steps while the definitions they were started from still exist.
        world.sequenceQueue.clear();
        ClearTable<ConversationDefinition>();
        ClearTable<ModalDefinition>();
        ClearTable<PersonaDefinition>();
    }

    ConversationSimulator& Conversations() { return simulator.GetConversationSimulator(); }
    Persistent& Campaign() { return *session.persistent; }

    // A unit on the map whose crew record names a persona of the same name.
    Actor& AddCrew(const std::string& name, int x, int y)
    {
        // An existing persona is reused, so adding the same name again keeps the changes a test
        // has made to it. The table gives out const entries, hence the cast.
        PersonaDefinition* persona = TableOf<PersonaDefinition>().Find(name) != nullptr
                                         ? const_cast<PersonaDefinition*>(TableOf<PersonaDefinition>().Find(name))
                                         : &Define<PersonaDefinition>(name);
        Actor& unit =
            AddUnit(x, y, "crew", [&](ActorDefinition& d) { d.Name = mapped_const_string_ref::InternString(name); });
        // This is what makes the unit count as aboard. Without it the unit cannot speak, which the
        // test of skipped conversations uses.
        unit.ownerMapId = map->id;
        // The crew record ties the name to the persona; it is how a unit's conversations,
        // recruiting price and facing habit are found.
        Campaign().Crew[name].Persona = persona;
        return unit;
    }
    PersonaDefinition& Persona(const std::string& name)
    {
        // Returns the table's own entry and not a copy, so what a test changes here is what the
        // simulator reads. The persona must already be defined.
        return const_cast<PersonaDefinition&>(TableOf<PersonaDefinition>().Get(name));
    }

    static void DefineConversation(const std::string& name, const std::string& body)
    {
        // Goes through the XML loader, so the tests depend on the same parsing of elements and
        // attributes as real definitions.
        LoadElements<ConversationDefinition>(Element<ConversationDefinition>(name, body));
    }

    // Steps that are done are passed over even though they remain in the queue, so this gives null
    // once the last conversation has ended.
    SequenceConversation* Front() { return FindActiveConversation(world.sequenceQueue); }

    // Starts the conversation and lets the member begin it.
    SequenceConversation& Begin(const std::string& name)
    {
        // Starting only queues the step; Update then chooses its dialogs and shows the first line.
        // These are EXPECT checks because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(Conversations().StartConversation(name));
        SequenceConversation* step = Front();
        EXPECT_NE(step, nullptr);
        Conversations().Update();
        return *step;
    }

    // The text keys of the chosen dialogs' first lines.
    static std::vector<std::string> FirstLines(const SequenceConversation& step)
    {
        std::vector<std::string> texts;
        // Takes the first entry without looking, so each chosen dialog needs at least one line.
        for (const auto& dialog : step.lines)
            texts.push_back(dialog->Entries.front().Text.str());
        return texts;
    }

    static std::string CurrentText(const SequenceConversation& step)
    {
        // The names mislead: entryIndex selects the dialog among the chosen ones, and lineIndex
        // selects the entry within that dialog.
        return step.lines[static_cast<std::size_t>(step.entryIndex)]
            ->Entries[static_cast<std::size_t>(step.lineIndex)]
            .Text.str();
    }

    TileMap* map = nullptr;
    Actor* piper = nullptr;
};

TEST_F(ConversationSimulatorTest, DialogsAreTakenUpToTheLimitWhenTheirSpeakersArePresent)
{
    struct Case
    {
        const char* name;
        const char* maxDialogs;
        std::vector<std::string> taken;
    };
    // Ruby is not aboard; a remote line needs nobody, a line without a speaker neither.
    const std::string entries = Dialog({"ruby:a1"}) + Dialog({"piper:b1", "ruby:b2"}) + Dialog({"piper:c1"}) +
                                Dialog({"~ruby:d1", ":d2", "piper:d3"}) + Dialog({"piper:e1"});
    // Ruby's absence rules out a1 and also b1, because one missing speaker is enough to drop an
    // entire dialog. The limit counts only dialogs that are taken, so 2 gives c1 and d1 and not an
    // empty list.
    const Case cases[] = {
        {"no limit: every dialog that can be spoken", "0", {"c1", "d1", "e1"}},
        {"a limit of 2 takes the first two that can be spoken", "2", {"c1", "d1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable<ConversationDefinition>();
        DefineConversation("talk", std::string("<MaxDialogCount>") + c.maxDialogs + "</MaxDialogCount>" + entries);
        // Removes the previous case's unfinished step, which Front would otherwise return in place
        // of the new one.
        world.sequenceQueue.clear();
        EXPECT_EQ(FirstLines(Begin("talk")), c.taken);
    }
    AddCrew("ruby", 5, 1);
    ClearTable<ConversationDefinition>();
    DefineConversation("talk", "<MaxDialogCount>0</MaxDialogCount>" + entries);
    world.sequenceQueue.clear();
    // With ruby on the map the two dialogs dropped before are taken too, and the order stays that
    // of the definition.
    EXPECT_EQ(FirstLines(Begin("talk")), (std::vector<std::string>{"a1", "b1", "c1", "d1", "e1"}));
}

TEST_F(ConversationSimulatorTest, AConversationStartsFromItsFirstLineAndFreezesInput)
{
    DefineConversation("talk", Dialog({"piper:first", "piper:second"}));
    // An unknown name is refused without queuing anything, so no step can block the queue.
    EXPECT_FALSE(Conversations().StartConversation("nobody_wrote_this"));
    EXPECT_TRUE(world.sequenceQueue.empty());
    SequenceConversation& step = Begin("talk");
    EXPECT_EQ(CurrentText(step), "first");
    EXPECT_EQ(step.speaker, piper->id);
    EXPECT_EQ(step.speakerFaction, "crew");
    EXPECT_TRUE(step.shown);
    // The speaking unit itself remembers that it has had a line.
    EXPECT_TRUE(piper->spoken);
    EXPECT_EQ(world.conversationInputFreeze, kFullInputFreeze);
}

TEST_F(ConversationSimulatorTest, AnswersFollowNextNamesAndExitEndsTheDialog)
{
    // The first line is named "start" and has no responses; the second offers four, one for each
    // kind of Next. The separate dialog after it shows where a dialog that ended early goes on.
    DefineConversation("talk", "<Dialog>"
                               "<Entry Text=\"l0\"><Name>start</Name></Entry>"
                               "<Entry Text=\"l1\"><Response/><Response Next=\"exit\"/><Response Next=\"start\"/>"
                               "<Response Next=\"nowhere\"/></Entry>"
                               "<Entry Text=\"l2\"/>"
                               "</Dialog>" +
                                   Dialog({":next dialog"}));
    struct Case
    {
        const char* name;
        std::int32_t response;
        std::string then;
    };
    // Response 2 names "start", the line before l1. Since play goes on after the named line, it
    // leads back to l1 itself.
    const Case cases[] = {
        {"an empty Next goes on with the next line", 0, "l2"},
        {"exit ends the dialog", 1, "next dialog"},
        {"a line's name goes on after that line", 2, "l1"},
        {"a Next naming no line ends the dialog like exit", 3, "next dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.sequenceQueue.clear();
        SequenceConversation& step = Begin("talk");
        // The first line offers no responses, yet answer 0 is accepted and simply moves on to the
        // next line.
        ASSERT_TRUE(Conversations().OnResponse(0));
        ASSERT_EQ(CurrentText(step), "l1");
        EXPECT_TRUE(Conversations().OnResponse(c.response));
        EXPECT_EQ(CurrentText(step), c.then);
        // Checked after each jump, so the index is refused both on the line with four responses
        // and on lines that have none.
        EXPECT_FALSE(Conversations().OnResponse(7)) << "no such response";
    }
    // After the last line of the last dialog the conversation ends.
    SequenceConversation* step = Front();
    ASSERT_NE(step, nullptr);
    // The last case stopped on the only line of the second dialog, so a single answer finishes the
    // conversation.
    EXPECT_TRUE(Conversations().OnResponse(0));
    EXPECT_TRUE(step->done);
    // The freeze set at the start must be lifted at the end, or the player would be left without
    // input.
    EXPECT_EQ(world.conversationInputFreeze, 0);
    EXPECT_FALSE(Conversations().OnResponse(0)) << "nothing left to answer";
}

TEST_F(ConversationSimulatorTest, TheSpeakerAndTheAddresseeFaceEachOther)
{
    struct Case
    {
        const char* name;
        int rubyX;
        int rubyY;
        float piperFacing;
        float rubyFacing;
    };
    // Piper stands at column 2, so ruby's columns 6, 0 and 2 are to the right, to the left and
    // level with her. Only the columns matter: the last case puts ruby in another row.
    const Case cases[] = {
        {"ruby to the right", 6, 1, 1.0f, -1.0f},
        {"ruby to the left", 0, 1, -1.0f, 1.0f},
        {"at equal x they face 0", 2, 0, 0.0f, 0.0f},
    };
    DefineConversation("talk", "<Dialog><Entry Speaker=\"piper\" TalkTo=\"ruby\" Text=\"t\"/></Dialog>");
    Actor& ruby = AddCrew("ruby", 6, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.sequenceQueue.clear();
        // Converts a tile into a position at the middle of its bottom edge: column 6, row 1
        // becomes 6.5 tile widths and 2 tile heights.
        ruby.SetPosition({(static_cast<float>(c.rubyX) + 0.5f) * kTileWidthUnits,
                          static_cast<float>(c.rubyY + 1) * kTileHeightUnits});
        // No case expects a facing of 5, so a direction that was not written at all would fail the
        // checks.
        piper->direction = {5.0f, 0.0f};
        ruby.direction = {5.0f, 0.0f};
        Begin("talk");
        EXPECT_EQ(piper->direction.x, c.piperFacing);
        EXPECT_EQ(ruby.direction.x, c.rubyFacing);
    }
    // A persona that does not face its partner keeps its facing.
    world.sequenceQueue.clear();
    Persona("piper").FaceWhenTalking = false;
    ruby.SetPosition({6.5f * kTileWidthUnits, 2.0f * kTileHeightUnits});
    // Turned away from ruby on purpose: she is on the right, so a persona that did face its
    // partner would end at 1. Ruby's own persona still turns her to -1.
    piper->direction = {-1.0f, 0.0f};
    ruby.direction = {5.0f, 0.0f};
    Begin("talk");
    EXPECT_EQ(piper->direction.x, -1.0f);
    EXPECT_EQ(ruby.direction.x, -1.0f);
}

TEST_F(ConversationSimulatorTest, PersonalTakesTheLowestLevelAndOtherTypesTheHighest)
{
    PersonaDefinition& persona = Persona("piper");
    for (PersonaConversationType type : {PersonaConversationType::Personal, PersonaConversationType::Quest}) {
        auto& entries = persona.Conversations[type];
        // The levels are entered out of order, so picking simply the first or last entry would not
        // give the expected names.
        for (const auto& [name, level] : {std::pair{"level3", 3}, std::pair{"level1", 1}, std::pair{"level9", 9}})
            entries.push_back({mapped_const_string_ref::InternString(std::string(WordOf(type)) + "_" + name), type,
                               mapped_const_string_ref(), level});
    }
    const ConversationSimulator& conversations = Conversations();
    // The 5 is the highest level allowed, which rules out level 9. Of 3 and 1 the personal type
    // then takes 1 and the quest type takes 3.
    const PersonaConversation* personal =
        conversations.ChoosePersonaConversation(persona, PersonaConversationType::Personal, 5);
    ASSERT_NE(personal, nullptr);
    EXPECT_EQ(personal->Name, "Personal_level1");
    const PersonaConversation* quest =
        conversations.ChoosePersonaConversation(persona, PersonaConversationType::Quest, 5);
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->Name, "Quest_level3");
    // Played ones are passed over; nothing is left below level 1.
    Campaign().SeenConversations.insert(mapped_const_string_ref::InternString("Personal_level1"));
    EXPECT_EQ(conversations.ChoosePersonaConversation(persona, PersonaConversationType::Personal, 5)->Name,
              "Personal_level3");
    // All levels are above 0, so nothing qualifies and the result is null; a caller has to check
    // for it.
    EXPECT_EQ(conversations.ChoosePersonaConversation(persona, PersonaConversationType::Quest, 0), nullptr);
}

TEST_F(ConversationSimulatorTest, TalkingStartsThePersonalConversationOnceAndRemembersIt)
{
    DefineConversation("piper_personal", Dialog({"piper:personal"}));
    DefineConversation("piper_chatter", Dialog({"piper:chatter"}));
    PersonaDefinition& persona = Persona("piper");
    persona.Conversations[PersonaConversationType::Personal].push_back(
        {mapped_const_string_ref::InternString("piper_personal"), PersonaConversationType::Personal, {}, -1});
    persona.Conversations[PersonaConversationType::None].push_back(
        {mapped_const_string_ref::InternString("piper_chatter"), PersonaConversationType::None, {}, -1});
    ConversationSimulator& conversations = Conversations();

    EXPECT_TRUE(conversations.CanTalkTo(*piper));
    EXPECT_TRUE(world.sequenceQueue.empty()) << "asking starts nothing";
    // No type is asked for, yet the personal conversation comes before the chatter as long as the
    // unit has not been talked to and the conversation has not been seen.
    ASSERT_TRUE(conversations.TalkTo(piper->id, PersonaConversationType::None, ConversationPostTrigger::None, false));
    SequenceConversation* step = Front();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->name, "piper_personal");
    EXPECT_TRUE(step->saveAfter);
    // It is recorded as seen as soon as it is started, before a single line has been played.
    EXPECT_EQ(Campaign().SeenConversations.count(mapped_const_string_ref::InternString("piper_personal")), 1u);
    EXPECT_FALSE(
        conversations.TalkTo(piper->id, PersonaConversationType::OncePerEncounter, ConversationPostTrigger::None, true))
        << "the persona has no such conversation";

    world.sequenceQueue.clear();
    // Set by hand, because the first conversation was dropped from the queue without being played.
    // With the personal one already seen, the chatter is what remains, and it asks for no save.
    piper->talkedTo = true;
    ASSERT_TRUE(conversations.TalkTo(piper->id, PersonaConversationType::None, ConversationPostTrigger::None, false));
    EXPECT_EQ(Front()->name, "piper_chatter");
    EXPECT_FALSE(Front()->saveAfter);
}

TEST_F(ConversationSimulatorTest, AReplayedMissionSkipsItsConversationsButRunsTheirPostTriggers)
{
    DefineConversation("talk", Dialog({"piper:t"}));
    EncounterDefinition& encounter = Define<EncounterDefinition>("replayed_mission");
    encounter.MissionType = MissionType::Tolva;
    encounter.SharedLocationName = encounter.Name;
    // The battle must run this encounter for its completed record to count as a replay.
    world.encounter = TableOf<EncounterDefinition>().GetShared("replayed_mission");
    Campaign().Encounters["replayed_mission"].Completed = true;
    Actor& recruit = AddCrew("ruby", 6, 1);
    CrewSimulator& crew = simulator.GetCrewSimulator();
    // Leaves the unit pending, so that the post trigger has something visible to resolve.
    crew.AskToRecruit(static_cast<std::int32_t>(recruit.id.value));
    ASSERT_EQ(crew.GetPendingActorId(), static_cast<std::int32_t>(recruit.id.value));

    // False means only that no conversation was queued. The post trigger still has to run, or the
    // recruit would stay pending for good.
    EXPECT_FALSE(Conversations().StartConversation("talk", ConversationPostTrigger::Recruit));
    EXPECT_TRUE(world.sequenceQueue.empty());
    EXPECT_EQ(crew.GetPendingActorId(), 0) << "the recruit's post trigger ran";
    GameEvents events;
    std::vector<SaveGameFrequency> saves;
    EventConnection listening = events.saveRequested.Connect([&](SaveGameFrequency f) { saves.push_back(f); });
    EXPECT_FALSE(Conversations().StartConversation("talk", ConversationPostTrigger::EvacuationEnd));
    EXPECT_EQ(saves, std::vector<SaveGameFrequency>{SaveGameFrequency::AtOnce}) << "the evacuation finished";

    Campaign().Encounters["replayed_mission"].Completed = false;
    // Only the completed flag has changed, so it alone was what held the conversation back.
    EXPECT_TRUE(Conversations().StartConversation("talk"));
}

TEST_F(ConversationSimulatorTest, ASkippedConversationEndsItselfAndNotTheNextOne)
{
    DefineConversation("nobody_here", Dialog({"ruby:unheard"}));
    DefineConversation("next", Dialog({"piper:heard"}));
    Actor& recruit = AddCrew("gunner", 6, 1);
    recruit.ownerMapId = Entity::ID(); // not aboard: it cannot speak
    CrewSimulator& crew = simulator.GetCrewSimulator();
    crew.AskToRecruit(static_cast<std::int32_t>(recruit.id.value));
    ASSERT_NE(crew.GetPendingActorId(), 0);

    // Accepted although nobody can speak it, because the speakers are checked only when Update
    // begins the conversation.
    ASSERT_TRUE(Conversations().StartConversation("nobody_here", ConversationPostTrigger::Recruit));
    ASSERT_TRUE(Conversations().StartConversation("next"));
    // Both steps are picked by position before Update runs, since Front would move on to the
    // second as soon as the first is done.
    const auto skipped = world.sequenceQueue[0];
    const auto following = world.sequenceQueue[1];
    Conversations().Update();
    EXPECT_TRUE(skipped->done);
    EXPECT_EQ(crew.GetPendingActorId(), 0) << "its own post trigger ran";
    EXPECT_FALSE(following->done);
    // The second conversation needs an Update of its own: the first call only ended the one
    // without speakers.
    Conversations().Update();
    EXPECT_EQ(CurrentText(static_cast<SequenceConversation&>(*following)), "heard");
}

TEST_F(ConversationSimulatorTest, TheDialogueBoxAnswersOnceTheCameraHasArrived)
{
    DefineConversation("talk", Dialog({"piper:one", "piper:two"}));
    // The box answers a shown line after three updates, which the loops below count out.
    ui.talk.answerSteps = 3;
    SequenceConversation& step = Begin("talk");
    step.camera.started = true;
    step.camera.elapsed = 0.0f;
    step.camera.duration = 1.0f;
    // Stages a camera in mid-flight: none of its one second has passed, and it is 200 units away
    // from its goal.
    world.camera.position = step.camera.to + fpVector2(200.0f, 0.0f);
    // Five updates are more than the three an answer takes, so the box is held back by the camera
    // and not by its own count.
    for (int i = 0; i < 5; ++i)
        ui.talk.Update(world);
    EXPECT_TRUE(ui.talk.shownLines.empty()) << "the box stays closed while the camera flies";
    // The elapsed time now equals the duration, which counts as arrival; the camera's position is
    // left as it was.
    step.camera.elapsed = 1.0f;
    step.actionHold = true;
    ui.talk.Update(world);
    EXPECT_FALSE(step.actionHold) << "a hold keeps the box closed for one frame";
    EXPECT_TRUE(ui.talk.shownLines.empty());
    // Three updates show the first line and answer it, and the next three do the same for the last
    // line, which ends the conversation.
    for (int i = 0; i < 3; ++i)
        ui.talk.Update(world);
    EXPECT_EQ(CurrentText(step), "two");
    for (int i = 0; i < 3; ++i)
        ui.talk.Update(world);
    EXPECT_TRUE(step.done);
    EXPECT_EQ(ui.talk.shownLines, (std::vector<std::string>{"one", "two"}));
    // The box is reset once for the conversation and not for each line.
    EXPECT_EQ(ui.talk.resets, 1);
}

TEST_F(ConversationSimulatorTest, SkippingOrAModeChangeEndsTheConversation)
{
    DefineConversation("talk", Dialog({"piper:one", "piper:two"}));
    SequenceConversation& first = Begin("talk");
    // Calls what the simulator registered with the box, as if the player had chosen to skip.
    ui.talk.skipCallback();
    EXPECT_TRUE(first.done);
    // The queue need not be cleared, because the first step is done and Front passes over it.
    SequenceConversation& second = Begin("talk");
    session.modeChanged.Raise();
    EXPECT_TRUE(second.done);
}

// While roaming, a character with a personal conversation gets the conversation pointer; one that
// could join but whose price the player cannot pay gets none, whatever it has to say.
TEST_F(ConversationSimulatorTest, CharactersWithSomethingToSayArePointedAt)
{
    // The fixture does not clear this table, so the pointer may already be defined by an earlier
    // test.
    if (TableOf<PointerDefinition>().Find("conversation") == nullptr)
        Define<PointerDefinition>("conversation");
    session.gameState = GameState::Roaming;
    Actor& ruby = AddCrew("ruby", 6, 1);
    for (const char* name : {"piper", "ruby"})
        Persona(name).Conversations[PersonaConversationType::Personal].push_back(
            {mapped_const_string_ref::InternString(std::string(name) + "_story"),
             PersonaConversationType::Personal,
             {},
             -1});
    PersonaDefinition& dear = Persona("ruby");
    dear.Recruitable = true;
    dear.RecruitCost = 500;
    // Ruby costs 500 and the player has 100, so she gets no pointer although she has a personal
    // conversation just like piper.
    Campaign().Stash.Money = 100;
    Conversations().Update();
    // Pointers are keyed by the entity's id written as a decimal number.
    EXPECT_EQ(world.pointers.count(std::to_string(piper->id.value)), 1u);
    EXPECT_EQ(world.pointers.count(std::to_string(ruby.id.value)), 0u);
    // Nor at a character on a tile the player has not seen.
    world.pointers.clear();
    // This is piper's tile. Ruby is still too expensive, so hiding it leaves no pointer at all.
    Hide(*map, 2, 1);
    Conversations().Update();
    EXPECT_TRUE(world.pointers.empty());
    // Nothing points while a step is unfinished.
    world.pointers.clear();
    simulator.GetSequenceSimulator().PostWait(1.0f, Entity::ID(), "busy");
    // Reveals piper's tile again, so that the waiting step is the only reason left for a missing
    // pointer.
    map->GetActiveLayer().CellAt(2, 1) |= cell::kRevealed;
    Conversations().Update();
    EXPECT_TRUE(world.pointers.empty());
    world.pointers.clear();
}

// The "testConversations" switch, as the debug menu sets it, walks every conversation in table
// order, one at a time, each taken whoever speaks; asking again while it runs stops it and ends
// the conversation on screen.
TEST_F(ConversationSimulatorTest, TheDebugWalkPlaysEveryConversationInTurnUntilAskedAgain)
{
    // Ruby is not on the map, so a normal start would skip this conversation. The walk must take
    // it anyway.
    DefineConversation("first", Dialog({"ruby:absent speaker"}));
    DefineConversation("second", Dialog({"piper:two"}));
    DefineConversation("third", Dialog({"piper:three"}));
    // Finished steps stay in the queue, so this lists every conversation queued since it was last
    // cleared, in order. The key is checked first because the cast is valid only for conversation
    // steps.
    const auto started = [&] {
        std::vector<std::string> names;
        for (const auto& step : world.sequenceQueue) {
            if (step->key == "conversation")
                names.push_back(static_cast<const SequenceConversation&>(*step).name.str());
        }
        return names;
    };
    Conversations().testRequested = true;
    Conversations().Update();
    // Update uses up the request. If the flag stayed set, the next Update would see a second
    // request and stop the walk.
    EXPECT_FALSE(Conversations().testRequested);
    EXPECT_EQ(started(), std::vector<std::string>{"first"});
    SequenceConversation* step = Front();
    ASSERT_NE(step, nullptr);
    // The earlier Update only queued the step; this one begins it and chooses its dialogs.
    Conversations().Update();
    EXPECT_EQ(FirstLines(*step), std::vector<std::string>{"absent speaker"});
    EXPECT_EQ(step->postTrigger, ConversationPostTrigger::None);
    EXPECT_FALSE(step->saveAfter);
    // The next one only once the first has ended.
    Conversations().Update();
    EXPECT_EQ(started().size(), 1u);
    ui.talk.skipCallback();
    // Once the first has ended, a single Update is enough to queue the next.
    Conversations().Update();
    EXPECT_EQ(started(), (std::vector<std::string>{"first", "second"}));

    // Asked again: the one playing ends and nothing follows.
    Conversations().Update();
    SequenceConversation* second = Front();
    ASSERT_NE(second, nullptr);
    Conversations().testRequested = true;
    Conversations().Update();
    EXPECT_TRUE(second->done);
    // Gives the walk several chances to go on, so that a merely delayed third conversation would
    // be noticed.
    for (int i = 0; i < 3; ++i)
        Conversations().Update();
    EXPECT_EQ(started().size(), 2u);
    EXPECT_EQ(Front(), nullptr);

    // A new request starts from the top and runs to the end of the table.
    world.sequenceQueue.clear();
    Conversations().testRequested = true;
    // One round for each of the three definitions: the first Update queues the conversation, the
    // second begins it, and the skip ends it.
    for (int i = 0; i < 3; ++i) {
        Conversations().Update();
        Conversations().Update();
        ui.talk.skipCallback();
    }
    // Further updates after the last conversation show that the walk stops at the end of the table
    // and does not start over.
    for (int i = 0; i < 3; ++i)
        Conversations().Update();
    EXPECT_EQ(started(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(Front(), nullptr);
}

// ---- The modal question ----

class ModalQuestionTest : public ConversationSimulatorTest
{
protected:
    // The modal and the conversation work together by answer number. Answer 1 costs 50 and leads
    // to "bought", -1 leads to "short", and 0 has neither a price nor a conversation that follows.
    ModalQuestionTest()
    {
        LoadElements<ModalDefinition>(Element<ModalDefinition>(
            "buy", "<Title>buy_title</Title><Text>buy_text</Text><Type>question</Type>"
                   "<Replies><Reply>sure</Reply><Reply>never</Reply><Reply>maybe</Reply></Replies>"
                   "<ResponseRequirements><Requirements OnResponse=\"1\"><Money Value=\"50\"/>"
                   "</Requirements></ResponseRequirements>"));
        DefineConversation("offer", Dialog({"piper:offer"}) + "<Modal><Name>buy</Name>"
                                                              "<PostModal OnResponse=\"1\" Conversation=\"bought\"/>"
                                                              "<PostModal OnResponse=\"-1\" Conversation=\"short\"/>"
                                                              "</Modal>");
        DefineConversation("bought", Dialog({"piper:bought"}));
        DefineConversation("short", Dialog({"piper:short"}));
    }

    // Plays the offer to its end and returns the popup it leaves.
    std::shared_ptr<BasicPopup> PlayOffer()
    {
        Begin("offer");
        // The offer has a single line, so this answer ends the conversation, and that is what
        // opens its modal.
        EXPECT_TRUE(Conversations().OnResponse(0));
        EXPECT_EQ(ui.popups.GetPopups().size(), 1u);
        // Gives null if the oldest popup is of another kind, so the tests check the result before
        // using it.
        return std::dynamic_pointer_cast<BasicPopup>(ui.popups.GetOldest());
    }
};

TEST_F(ModalQuestionTest, AQuestionShowsTheFirstTwoReplies)
{
    const std::shared_ptr<BasicPopup> popup = PlayOffer();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title, "buy_title");
    // A question answers 1 for its first button.
    EXPECT_EQ(popup->buttons, (std::vector<std::string>{"never", "sure"}));
    EXPECT_EQ(simulator.GetModalSimulator().GetOpenModal(), "buy");
}

TEST_F(ModalQuestionTest, AQuestionWithoutRepliesAsksYesOrNo)
{
    // The fixture's own "buy" has three replies and must make way for one with a single reply.
    ClearTable<ModalDefinition>();
    LoadElements<ModalDefinition>(Element<ModalDefinition>("buy", "<Type>question</Type><Replies><Reply>sure</Reply>"
                                                                  "</Replies>"));
    LoadElements<ModalDefinition>(Element<ModalDefinition>("bare", "<Type>question</Type>"));
    simulator.GetModalSimulator().Show("buy", [](std::int32_t) {});
    simulator.GetModalSimulator().Show("bare", [](std::int32_t) {});
    const auto& shown = ui.popups.GetPopups();
    ASSERT_EQ(shown.size(), 2u);
    // Newest first.
    EXPECT_EQ(std::dynamic_pointer_cast<BasicPopup>(shown[0])->buttons, (std::vector<std::string>{"no", "yes"}));
    // The one reply given replaces "yes", and the missing second falls back to "no".
    EXPECT_EQ(std::dynamic_pointer_cast<BasicPopup>(shown[1])->buttons, (std::vector<std::string>{"no", "sure"}));
}

// Any other type shows every reply in order and answers with the chosen one's index.
TEST_F(ModalQuestionTest, AMessageShowsEveryReply)
{
    ClearTable<ModalDefinition>();
    LoadElements<ModalDefinition>(Element<ModalDefinition>(
        "menu", "<Text>menu_text</Text><Replies><Reply>a</Reply><Reply>b</Reply><Reply>c</Reply></Replies>"));
    std::vector<std::int32_t> answers;
    simulator.GetModalSimulator().Show("menu", [&](std::int32_t answer) { answers.push_back(answer); });
    const auto popup = std::dynamic_pointer_cast<BasicPopup>(ui.popups.GetOldest());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->text, "menu_text");
    EXPECT_EQ(popup->buttons, (std::vector<std::string>{"a", "b", "c"}));
    // The index comes back unchanged, without the reversal that a question uses.
    EXPECT_TRUE(popup->Choose(2));
    EXPECT_EQ(answers, std::vector<std::int32_t>{2});
}

TEST_F(ModalQuestionTest, AnAnswerThePlayerCannotPayForBecomesMinusOne)
{
    struct Case
    {
        const char* name;
        std::int32_t money;
        int button;
        std::string next;
    };
    // Exactly 50 is enough for the price of 50, while 49 turns the same button's answer into -1.
    // Button 0 works without any money, because only answer 1 has a requirement.
    const Case cases[] = {
        {"enough money: the first reply", 50, 1, "bought"},
        {"short of money: -1", 49, 1, "short"},
        {"the second reply needs nothing and starts nothing", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.sequenceQueue.clear();
        Campaign().Stash.Money = c.money;
        const std::shared_ptr<BasicPopup> popup = PlayOffer();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->Choose(c.button));
        // PlayOffer expects exactly one popup, so this one has to be gone before the next case.
        ui.popups.RemovePopup(popup);
        const SequenceConversation* next = Front();
        // No active conversation is compared as an empty name, which is what the last case
        // expects.
        EXPECT_EQ(next != nullptr ? next->name.str() : std::string(), c.next);
        EXPECT_TRUE(simulator.GetModalSimulator().GetOpenModal().empty());
    }
}

TEST_F(ModalQuestionTest, AMoneyValueThatIsNoIntegerIsADataError)
{
    ClearTable<ModalDefinition>();
    LoadElements<ModalDefinition>(
        Element<ModalDefinition>("buy", "<Type>question</Type><ResponseRequirements><Requirements OnResponse=\"1\">"
                                        "<Money Value=\"lots\"/></Requirements></ResponseRequirements>"));
    ModalSimulator& modal = simulator.GetModalSimulator();
    // The bad value does no harm while the modal is loaded or shown. It is read only when answer 1
    // has to be checked, so both steps stay outside the try block.
    modal.Show("buy", [](std::int32_t) {});
    try {
        modal.OnAnswer(1);
        FAIL() << "the answer was taken";
    } catch (const AssertReleaseError& error) {
        const std::string text = error.what();
        // The message has to name both the file and the bad value, so that whoever edits the data
        // can find the entry.
        EXPECT_NE(text.find("Definitions/modals.xml"), std::string::npos) << text;
        EXPECT_NE(text.find("'lots'"), std::string::npos) << text;
    }
}

} // namespace conversation_simulator_test
} // namespace qrn::test
