#include "Game/Persistence/QuestLog.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/MissionObjectiveDefinition.h"
#include "Game/Definitions/QuestDefinition.h"

namespace qrn {

void ObjectiveState::Write(const ObjectiveState& objective, OutputArchive& archive)
{
    archive.WriteVarUInt(0);
    archive.WriteCString(objective.Name.c_str());
    archive.WriteRaw4(objective.Id);
    archive.WriteRaw4(objective.State);
    archive.WriteRaw4(objective.Group);
    archive.WriteRaw4(objective.Progress);
    archive.WriteRaw4(objective.Count);
    archive.WriteRaw4Array(objective.Targets);
    archive.WriteBool(objective.Hidden);
    archive.WriteRaw4(objective.PositionX);
    archive.WriteRaw4(objective.PositionY);
}

void ObjectiveState::Read(ObjectiveState& objective, InputArchive& archive)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    objective.Name = archive.ReadInternedString();
    archive.ReadRaw4(objective.Id);
    archive.ReadRaw4(objective.State);
    archive.ReadRaw4(objective.Group);
    archive.ReadRaw4(objective.Progress);
    archive.ReadRaw4(objective.Count);
    archive.ReadRaw4Array(objective.Targets);
    objective.Hidden = archive.ReadBool();
    archive.ReadRaw4(objective.PositionX);
    archive.ReadRaw4(objective.PositionY);
    archive.Check(MissionObjectiveDefinition::Find(objective.Name.c_str()) != nullptr, "Invalid objective definition");
    archive.Check(objective.State >= ObjectiveStatus::Created && objective.State <= ObjectiveStatus::Reported,
                  "Invalid objective state");
}

void QuestState::Reset(StateType& state, QuestLog& log)
{
    state.Completed = false;
    state.PresentationState = 0;
    state.Objectives.clear();
    const QuestDefinition* quest = TableOf<QuestDefinition>().Find(state.Name.c_str());
    if (quest != nullptr && !quest->Objective.empty())
        AddObjective(log, quest->Objective.c_str(), 0, state.Objectives);
}

void QuestState::AddObjective(QuestLog& log, const char* objectiveName, int32_t group,
                              std::vector<ObjectiveState>& objectives)
{
    const MissionObjectiveDefinition* definition = MissionObjectiveDefinition::Find(objectiveName);
    if (definition == nullptr)
        return;
    ObjectiveState& objective = objectives.emplace_back();
    objective.Name = definition->Name;
    objective.Id = log.TakeObjectiveId();
    objective.Group = group;
    objective.Count = definition->Count;
    objective.Hidden = definition->Hidden;
}

void QuestState::Write(const StateType& state, OutputArchive& archive)
{
    archive.WriteVarUInt(1);
    archive.WriteCString(state.Name.c_str());
    archive.WriteBool(state.Completed);
    archive.WriteByte(static_cast<uint8_t>(state.PresentationState));
    archive.WriteVarUInt(static_cast<uint32_t>(state.Objectives.size()));
    for (const ObjectiveState& objective : state.Objectives)
        ObjectiveState::Write(objective, archive);
}

void QuestState::Read(StateType& state, InputArchive& archive)
{
    uint32_t version = 1;
    archive.ReadVersion(version);
    state.Name = archive.ReadInternedString();
    state.Completed = archive.ReadBool();
    if (version >= 1)
        archive.ReadEnumByte(state.PresentationState);
    else
        archive.ReadRaw4(state.PresentationState);
    const uint32_t count = archive.ReadVarUInt();
    // The smallest objective: version, empty name, five words, no targets,
    // hidden and the position.
    archive.CheckCount(count, 32);
    state.Objectives.assign(count, ObjectiveState{});
    for (ObjectiveState& objective : state.Objectives)
        ObjectiveState::Read(objective, archive);
    archive.Check(TableOf<QuestDefinition>().Contains(state.Name.c_str()), "Invalid quest definition");
    archive.Check(static_cast<uint32_t>(state.PresentationState) <= 2, "Invalid quest presentation state");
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
    QuestStatePtr& state = log.Quests[questName];
    if (state)
        return;
    state = std::make_shared<QuestState::StateType>();
    state->Name = questName;
    QuestState::Reset(*state, log);
}

QuestStatePtr QuestLog::Find(const QuestLog& log, mapped_const_string_ref questName)
{
    auto found = log.Quests.find(questName);
    return found == log.Quests.end() ? nullptr : found->second;
}

uint32_t QuestLog::TakeObjectiveId()
{
    if (++NextObjectiveId == 0)
        NextObjectiveId = 1;
    return NextObjectiveId;
}

void QuestLog::Write(const QuestLog& quests, OutputArchive& archive)
{
    archive.WriteVarUInt(0);
    archive.WriteVarUInt(static_cast<uint32_t>(quests.Quests.size()));
    for (const auto& [name, state] : quests.Quests) {
        archive.WriteCString(name.c_str());
        archive.WriteSmartObject(state, [](OutputArchive& ar, const QuestState::StateType& s) {
            QuestState::Write(s, ar);
        });
    }
    archive.WriteRaw4(quests.NextObjectiveId);
}

void QuestLog::Read(InputArchive& archive, QuestLog& quests)
{
    uint32_t version = 0;
    archive.ReadVersion(version);
    // An entry is at least an empty key and the tag byte.
    archive.ReadMap(quests.Quests, 2, [](InputArchive& ar) {
        std::pair<mapped_const_string_ref, QuestStatePtr> entry;
        entry.first = ar.ReadInternedString();
        ar.ReadSmartObject(entry.second, [](InputArchive& a, QuestState::StateType& s) { QuestState::Read(s, a); });
        return entry;
    });
    archive.ReadRaw4(quests.NextObjectiveId);
    quests.EnsureAllQuests();
}

}  // namespace qrn
