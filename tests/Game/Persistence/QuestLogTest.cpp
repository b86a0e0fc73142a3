// Quest block: fresh states from the definitions, the saved forms with their
// versions and checks, and shared states kept shared.
#include "Game/Persistence/QuestLog.h"
#include "Fixture.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"

namespace qrn {
namespace {

using test::Bytes;
using test::CorruptText;

// The loaded definitions must hold a quest of this name whose first objective is kObjective; the
// hand-built archives below use the same pair.
const mapped_const_string_ref kQuest = mapped_const_string_ref::Intern("quest_first_outpost");
const char kObjective[] = "outpost_defeat_cowbots";

TEST(QuestLog, NewLogHoldsEveryQuestWithItsFirstObjective)
{
    QuestLog log;
    EXPECT_EQ(log.Quests.size(), TableOf<QuestDefinition>().size());
    const QuestStatePtr state = QuestLog::Find(log, kQuest);
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->Completed);
    // Only the first objective is opened in a new state, however many the quest defines.
    ASSERT_EQ(state->Objectives.size(), 1u);
    const ObjectiveState& objective = state->Objectives[0];
    EXPECT_EQ(objective.Name, kObjective);
    // NextObjectiveId holds the last id given and is raised before use, so the first objective of
    // a new log gets 1.
    EXPECT_EQ(objective.Id, 1u);
    EXPECT_EQ(objective.Group, 0);
    EXPECT_EQ(objective.Count, MissionObjectiveDefinition::Find(kObjective)->Count);
    // A fresh objective has no position yet, which is stored as infinity rather than as zero.
    EXPECT_TRUE(std::isinf(objective.PositionX));
    EXPECT_FALSE(QuestLog::Find(log, mapped_const_string_ref::Intern("no_such_quest")));
}

TEST(QuestLog, ObjectiveIdsSkipZeroAndUnknownObjectivesAddNothing)
{
    QuestLog log;
    std::vector<ObjectiveState> objectives;
    // Raising the largest 32-bit value wraps to 0. That id is skipped, so the objective gets 1 and
    // the counter also ends at 1.
    log.NextObjectiveId = 0xFFFFFFFFu;
    QuestState::AddObjective(log, kObjective, 4, objectives);
    ASSERT_EQ(objectives.size(), 1u);
    EXPECT_EQ(objectives[0].Id, 1u);
    EXPECT_EQ(objectives[0].Group, 4);
    // An unknown name must neither add an entry nor use up an id, so the counter is checked again
    // below.
    QuestState::AddObjective(log, "no_such_objective", 0, objectives);
    EXPECT_EQ(objectives.size(), 1u);
    EXPECT_EQ(log.NextObjectiveId, 1u);
}

TEST(QuestLog, RoundTripKeepsStatesAndRefillsMissingQuests)
{
    QuestLog log;
    QuestStatePtr state = QuestLog::Find(log, kQuest);
    // Find hands out the log's own shared state, so these edits reach what log.Write saves.
    state->Completed = true;
    state->PresentationState = QuestPresentation::Presented;
    state->Objectives[0].Targets = {5, 6};
    OutputArchive out(16);
    log.Write(out);
    QuestLog read;
    // The constructor has already filled the log. Clearing it makes sure that what Find returns
    // below came through Read.
    read.Quests.clear();
    InputArchive in(test::BytesOf(out));
    read.Read(in);
    const QuestStatePtr back = QuestLog::Find(read, kQuest);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Completed);
    EXPECT_EQ(back->PresentationState, QuestPresentation::Presented);
    EXPECT_EQ(back->Objectives[0].Targets, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(read.NextObjectiveId, log.NextObjectiveId);

    // A block saved without any quest gets a fresh state for each.
    Bytes empty;
    // Version 0, no quests, then the saved NextObjectiveId of 7.
    empty.Var(0).Var(0).Raw<uint32_t>(7);
    QuestLog fresh;
    InputArchive emptyArchive = empty.Archive();
    fresh.Read(emptyArchive);
    ASSERT_TRUE(QuestLog::Find(fresh, kQuest));
    // The refill carries on from the saved counter: 7 is raised to 8 for the first fresh
    // objective.
    EXPECT_EQ(QuestLog::Find(fresh, kQuest)->Objectives.at(0).Id, 8u);
}

// A list query keeps the quests it found; the log must still write the same bytes.
TEST(QuestLog, TheLastQueryDoesNotChangeTheSavedBytes)
{
    QuestLog log;
    OutputArchive plain(16);
    log.Write(plain);
    // The query list becomes a second owner of the state. The next test shows that an extra owner
    // turns the saved tag from 1 to 2, so owners held by this list must not count when the log is
    // written.
    log.QueryResults.push_back(QuestLog::Find(log, kQuest));
    OutputArchive afterQuery(16);
    log.Write(afterQuery);
    EXPECT_EQ(test::BytesOf(afterQuery), test::BytesOf(plain));
}

TEST(QuestLog, SharedStateIsWrittenOnceAndReferencedAfter)
{
    QuestLog log;
    OutputArchive sole(16);
    log.Write(sole);
    // Version, count, key, then the tag.
    EXPECT_EQ(sole.GetData()[2 + 1 + kQuest.length()], 1);

    // Tag 1 marks a state with a single owner and tag 2 one that is shared. The offset is 2 + 1 +
    // 19 = 22: one byte each for version, count and key length, then the 19 characters of the
    // name. It holds only while those numbers fit in one byte and the first key written has this
    // length.
    QuestStatePtr owner = QuestLog::Find(log, kQuest); // a second owner outside the map
    OutputArchive shared(16);
    log.Write(shared);
    // Written to the same archive after the log, so the state is already known there and only a
    // reference is needed.
    shared.WriteSmartObject(owner, [](OutputArchive& ar, const QuestState::StateType& s) { s.Write(ar); });
    EXPECT_EQ(shared.GetData()[2 + 1 + kQuest.length()], 2);

    InputArchive in(test::BytesOf(shared));
    QuestLog read;
    read.Read(in);
    QuestStatePtr second;
    // The same archive must read both parts in the order they were written, since the reference
    // leads back to a state it met while reading the log.
    in.ReadSmartObject(second, [](InputArchive& ar, QuestState::StateType& s) { s.Read(ar); });
    // Compares the pointers, so an equal copy of the state would fail.
    EXPECT_EQ(second, QuestLog::Find(read, kQuest));
}

// Builds the saved form of one quest state with one objective. Values are written unchecked, so a
// caller can put a bad version, name or range into an otherwise complete record.
Bytes QuestBytes(std::uint32_t version, const char* name, std::uint32_t presentation, int32_t objectiveState,
                 const char* objective)
{
    Bytes b;
    b.Var(version).Str(name).Byte(1);
    // Version 0 stores the presentation in four bytes and version 1 in one. A value such as
    // 0xFFFFFFFF can therefore be tried only with version 0; the cast would cut it to 255.
    if (version == 0)
        b.Raw<uint32_t>(presentation);
    else
        b.Byte(static_cast<std::uint8_t>(presentation));
    b.Var(1);
    b.Var(0).Str(objective).Raw<uint32_t>(3).Raw<int32_t>(objectiveState).Raw<int32_t>(0).Raw<int32_t>(1);
    // The list of one target, 9, and the last float, 2, are the values that the valid cases look
    // for after reading.
    b.Raw<int32_t>(2).Var(1).Raw<int32_t>(9).Byte(0).Raw(1.0f).Raw(2.0f);
    return b;
}

TEST(QuestState, ReadChecksVersionsDefinitionsAndRanges)
{
    // Each bad row breaks one field, so the expected message shows which check fired. The limits
    // are tried from both sides: presentation 2 is read and 3 refused, objective states 0 and 3
    // are read and -1 and 4 refused, and version 2 is one too new.
    const struct
    {
        std::uint32_t version;
        const char* name;
        std::uint32_t presentation;
        int32_t objectiveState;
        const char* objective;
        const char* error;
    } cases[] = {
        {1, "quest_first_outpost", 2, 3, kObjective, ""},
        {0, "quest_first_outpost", 2, 0, kObjective, ""},
        {0, "quest_first_outpost", 0xFFFFFFFFu, 0, kObjective, "Invalid quest presentation state"},
        {1, "quest_first_outpost", 3, 0, kObjective, "Invalid quest presentation state"},
        {1, "gone_quest", 0, 0, kObjective, "Invalid quest definition"},
        {1, "quest_first_outpost", 0, 4, kObjective, "Invalid objective state"},
        {1, "quest_first_outpost", 0, -1, kObjective, "Invalid objective state"},
        {1, "quest_first_outpost", 0, 0, "gone_objective", "Invalid objective definition"},
        {2, "quest_first_outpost", 0, 0, kObjective, "Invalid version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version) + " " + std::to_string(c.presentation) +
                     " " + std::to_string(c.objectiveState));
        QuestState::StateType state;
        InputArchive archive = QuestBytes(c.version, c.name, c.presentation, c.objectiveState, c.objective).Archive();
        EXPECT_EQ(CorruptText([&] { state.Read(archive); }), c.error);
        if (*c.error == '\0') {
            // Nothing may be left over, which shows that the reader took the presentation in the
            // width of that version.
            EXPECT_EQ(archive.GetRemaining(), 0u);
            EXPECT_EQ(ToNumber(state.PresentationState), static_cast<int32_t>(c.presentation));
            ASSERT_EQ(state.Objectives.size(), 1u);
            EXPECT_EQ(state.Objectives[0].Targets, std::vector<int32_t>{9});
            EXPECT_EQ(state.Objectives[0].PositionY, 2.0f);
        }
    }
}

TEST(QuestLog, RepeatedQuestNameIsADuplicateKey)
{
    Bytes b;
    b.Var(0).Var(2);
    // Tag 0 has no state after it, so each entry is just a key and one byte. The second entry
    // repeats the key and must stop the read instead of replacing the first.
    for (int i = 0; i < 2; ++i)
        b.Str("quest_first_outpost").Byte(0);
    b.Raw<uint32_t>(0);
    QuestLog log;
    InputArchive archive = b.Archive();
    EXPECT_EQ(CorruptText([&] { log.Read(archive); }), "Duplicate key in map");
}

} // namespace
} // namespace qrn
