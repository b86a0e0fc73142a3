/*
 * Holds one state for each defined quest, gives a new quest its first objective, and saves and
 * loads them all. EnsureQuest creates a missing state, Reset fills it from the quest definition,
 * and AddObjective numbers the objective from the log's own counter. States are held by shared
 * pointer, so whoever got one from Find sees later changes to it. The quest and objective
 * definitions have to be loaded before a log is built or read, because reading checks the saved
 * names against them.
 */
#include "Game/Persistence/QuestLog.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"

namespace qrn {

void ObjectiveState::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteCString(Name.c_str());
    archive.WriteRaw4(Id);
    archive.WriteRaw4(State);
    archive.WriteRaw4(Group);
    archive.WriteRaw4(Progress);
    archive.WriteRaw4(Count);
    archive.WriteRaw4Array(Targets);
    archive.WriteBool(Hidden);
    archive.WriteRaw4(PositionX);
    archive.WriteRaw4(PositionY);
}

void ObjectiveState::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    Name = archive.ReadInternedString();
    archive.ReadRaw4(Id);
    archive.ReadRaw4(State);
    archive.ReadRaw4(Group);
    archive.ReadRaw4(Progress);
    archive.ReadRaw4(Count);
    archive.ReadRaw4Array(Targets);
    Hidden = archive.ReadBool();
    archive.ReadRaw4(PositionX);
    archive.ReadRaw4(PositionY);
    // Both checks wait until the whole objective is read. State arrives as a raw word that can
    // hold any number, so it is checked against the declared values.
    archive.Check(MissionObjectiveDefinition::Find(Name.c_str()) != nullptr, "Invalid objective definition");
    archive.Check(IsDeclared(State), "Invalid objective state");
}

// Puts the quest back to its start. The new first objective gets a fresh id, not the one it had
// before. A quest without a definition, or whose definition names no objective, ends with an empty
// list.
void QuestState::Reset(StateType& state, QuestLog& log)
{
    state.Completed = false;
    state.PresentationState = QuestPresentation::New;
    state.Objectives.clear();
    const QuestDefinition* quest = TableOf<QuestDefinition>().Find(state.Name.c_str());
    if (quest != nullptr && !quest->Objective.empty())
        AddObjective(log, quest->Objective.c_str(), 0, state.Objectives);
}

void QuestState::AddObjective(QuestLog& log, const char* objectiveName, int32_t group,
                              std::vector<ObjectiveState>& objectives)
{
    const MissionObjectiveDefinition* definition = MissionObjectiveDefinition::Find(objectiveName);
    // An unknown name adds nothing and uses up no id.
    if (definition == nullptr)
        return;
    // The reference is good only until the list grows again, so nothing may be appended while it
    // is in use. Fields not set below keep their initial values.
    ObjectiveState& objective = objectives.emplace_back();
    objective.Name = definition->Name;
    objective.Id = log.TakeObjectiveId();
    objective.Group = group;
    objective.Count = definition->Count;
    objective.Hidden = definition->Hidden;
}

void QuestState::StateType::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(1);
    archive.WriteCString(Name.c_str());
    archive.WriteBool(Completed);
    archive.WriteByte(static_cast<uint8_t>(ToNumber(PresentationState)));
    archive.WriteVarUInt(static_cast<uint32_t>(Objectives.size()));
    for (const ObjectiveState& objective : Objectives)
        objective.Write(archive);
}

void QuestState::StateType::Read(InputArchive& archive)
{
    uint32_t version = 1;
    archive.ReadVersion(version);
    Name = archive.ReadInternedString();
    Completed = archive.ReadBool();
    // Version 0 stored the presentation state as a four-byte word, version 1 as a single byte; the
    // wrong choice would shift all that follows by three bytes.
    if (version >= 1)
        archive.ReadEnumByte(PresentationState);
    else
        archive.ReadRaw4(PresentationState);
    const uint32_t count = archive.ReadVarUInt();
    // The smallest objective: version, empty name, five words, no targets,
    // hidden and the position.
    archive.CheckCount(count, 32);
    // Sized only after the count was checked against the 32-byte minimum: 1 + 1 + 20 + 1 + 1 + 8.
    Objectives.assign(count, ObjectiveState{});
    for (ObjectiveState& objective : Objectives)
        objective.Read(archive);
    archive.Check(TableOf<QuestDefinition>().Contains(Name.c_str()), "Invalid quest definition");
    archive.Check(IsDeclared(PresentationState), "Invalid quest presentation state");
}

QuestLog::QuestLog()
{
    if (TableOf<QuestDefinition>().size() == 0)
        ThrowAssertReleaseError("No quest definitions.");
    EnsureAllQuests();
}

void QuestLog::EnsureAllQuests()
{
    const DefinitionTable<QuestDefinition>& table = TableOf<QuestDefinition>();
    for (std::size_t i = 0; i < table.size(); ++i)
        EnsureQuest(*this, table.At(i).Name);
}

void QuestLog::EnsureQuest(QuestLog& log, mapped_const_string_ref questName)
{
    // Indexing adds an empty pointer for a new name, which is how a new quest is told from one
    // with progress to keep.
    QuestStatePtr& state = log.Quests[questName];
    if (state)
        return;
    state = std::make_shared<QuestState::StateType>();
    // The name has to be set before Reset, which finds the definition by it.
    state->Name = questName;
    QuestState::Reset(*state, log);
}

QuestStatePtr QuestLog::Find(const QuestLog& log, mapped_const_string_ref questName)
{
    auto found = log.Quests.find(questName);
    return found == log.Quests.end() ? nullptr : found->second;
}

// The counter holds the last id given out: at 7 it moves to 8 and returns 8. After 4294967295 it
// wraps to 1, so 0 is never handed out.
uint32_t QuestLog::TakeObjectiveId()
{
    if (++NextObjectiveId == 0)
        NextObjectiveId = 1;
    return NextObjectiveId;
}

void QuestLog::Write(OutputArchive& archive) const
{
    // The last query's list holds the quests too, and a shared holder changes how a quest is
    // written; the same log must give the same bytes whatever was asked of it last.
    QueryResults.clear();
    archive.WriteVarUInt(0);
    archive.WriteMap(Quests, [](OutputArchive& ar, const mapped_const_string_ref& name, const QuestStatePtr& state) {
        ar.WriteCString(name.c_str());
        ar.WriteSmartObject(state);
    });
    archive.WriteRaw4(NextObjectiveId);
}

void QuestLog::Read(InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    // An entry is at least an empty key and the tag byte.
    archive.ReadMap(Quests, 2, [](InputArchive& ar) {
        std::pair<mapped_const_string_ref, QuestStatePtr> entry;
        entry.first = ar.ReadInternedString();
        ar.ReadSmartObject(entry.second);
        return entry;
    });
    // The counter has to be restored before missing quests are added, since their objectives take
    // ids from it and could otherwise repeat saved ones.
    archive.ReadRaw4(NextObjectiveId);
    EnsureAllQuests();
}

} // namespace qrn
