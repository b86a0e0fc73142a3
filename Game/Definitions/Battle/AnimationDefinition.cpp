/*
 * Turns XML descriptions of state machines and frame markers into data the game can run. Reading
 * fills plain structs with strings, and states refer to other machines by name at that point.
 * BuildAnimationMachines then makes a tree of shared records for each definition, checks the
 * references between machines, and copies each referenced machine into the state that runs it. The
 * result lands in one process-wide map, which GetAnimationMachineTemplates exposes and
 * ResetAnimationMachines empties. The definition table has to be filled before the build, since
 * the build takes its machines from there.
 */
#include "Game/Definitions/Battle/AnimationDefinition.h"

#include <functional>
#include <unordered_map>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Definitions/Catalogue.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(AnimationDefinition)
QRN_DEFINE_DEFINITION_TABLE(AnimationMarkerDefinition)

namespace {

// The one map behind the build, get and reset functions. As a function-local static it is
// constructed on first use, so static initialisation in another source file can reach it without
// an order problem.
AnimationMachineTemplates& Templates()
{
    static AnimationMachineTemplates templates(kInitialHashBuckets);
    return templates;
}

using M = AnimationMarkerDefinition;

const FieldRow<M> kMarkerFields[] = {
    Field<&M::ActorProperty>("ActorProperty").KeepUnknown(),
    Field<&M::ResetTime>("ResetTime"),
    Field<&M::MinRepeatTime>("MinRepeatTime"),
    Field<&M::FrameSkipCount>("FrameSkipCount"),
};

using Record = AnimationStateRecord;

// Makes the record for one state without following its Machine name. The children stay empty here,
// because the machine it names may not have a record yet; BuildAnimationMachines fills them in
// later.
std::shared_ptr<Record> MakeStateRecord(const StateMachineState& state)
{
    auto record = std::make_shared<Record>();
    record->name = state.Name;
    record->State = state.State;
    record->Properties = state.Properties;
    // The input is stored twice per entry, as the key and inside the transition, and the entries
    // keep their document order.
    for (const StateMachineTransition& transition : state.Transitions)
        record->transitions.emplace_back(
            transition.Input,
            BehaviorMachineState::Transition{transition.Input, transition.Destination, transition.StealInput});
    record->resetOnEnter = state.ResetOnEnter;
    return record;
}

// The record with every record below it copied too.
std::shared_ptr<Record> CopyRecordTree(const Record& record)
{
    auto copy = std::make_shared<Record>(record);
    // Copying a record copies just the pointers to its children, so each pointer is replaced with
    // a copy of its own. Without this loop two users would still share the lower states. The
    // recursion ends at records without children.
    for (auto& child : copy->children)
        child = CopyRecordTree(static_cast<const Record&>(*child));
    return copy;
}

} // namespace

void StateMachineDefinition::Read(pugi::xml_node element)
{
    MachineName = RequiredField<std::string>(element, "Name", nullptr);
    InitialState = RequiredField<std::string>(element, "InitialState", nullptr);
    for (pugi::xml_node stateElement : element.children("State")) {
        StateMachineState& state = States.emplace_back();
        ReadField(stateElement, nullptr, "Machine", state.Machine);
        // Each name is seeded from the previous one before its own attribute is read, so the order
        // of these reads matters. A state with just Machine="Walk" ends up with Name and State
        // "Walk" too; adding Name="Move" makes both Name and State "Move".
        state.Name = state.Machine;
        ReadField(stateElement, nullptr, "Name", state.Name);
        state.State = state.Name;
        ReadField(stateElement, nullptr, "State", state.State);
        ReadField(stateElement, nullptr, "ResetOnEnter", state.ResetOnEnter);
        for (pugi::xml_node transitionElement : stateElement.children("Transition")) {
            StateMachineTransition& transition = state.Transitions.emplace_back();
            transition.Input = RequiredField<std::string>(transitionElement, nullptr, "Input");
            transition.Destination = RequiredField<std::string>(transitionElement, nullptr, "Destination");
            ReadField(transitionElement, nullptr, "StealInput", transition.StealInput);
        }
        LoadXmlProperties(state.Properties, stateElement);
    }
}

void AnimationMarkerDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kMarkerFields);
}

const AnimationStateRecord& GetAnimationStateRecord(const BehaviorMachineState& state)
{
    // The cast is unchecked. It holds for machines made from templates built here, whose records
    // are all created as AnimationStateRecord.
    return static_cast<const AnimationStateRecord&>(state.GetRecord());
}

const AnimationMachineTemplates& GetAnimationMachineTemplates()
{
    return Templates();
}

void ResetAnimationMachines()
{
    Templates().clear();
}

void BuildAnimationMachines()
{
    const DefinitionTable<AnimationDefinition>& table = TableOf<AnimationDefinition>();
    std::vector<const StateMachineDefinition*> definitions;
    definitions.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        definitions.push_back(&table.At(i));
    BuildAnimationMachines(definitions, Templates());
}

void BuildAnimationMachines(const std::vector<const StateMachineDefinition*>& definitions,
                            AnimationMachineTemplates& templates)
{
    // Built aside and stored only once every check passed.
    AnimationMachineTemplates built(kInitialHashBuckets);
    // Ties a state's record to the definition it came from. State is the same record that sits in
    // the owner's children, so filling it changes the owner's machine in place. The raw pointers
    // stay valid because the definitions are not modified during the build.
    struct MachineReference
    {
        std::shared_ptr<Record> State;
        const StateMachineDefinition* Owner;
        const StateMachineState* Source;
    };
    std::vector<MachineReference> references;
    std::unordered_map<std::string, std::vector<std::string>> runs; // machine to the machines its states run

    for (const StateMachineDefinition* definition : definitions) {
        auto machine = std::make_shared<Record>();
        machine->name = definition->MachineName;
        machine->initialState = definition->InitialState;
        for (const StateMachineState& state : definition->States) {
            std::shared_ptr<Record> record = MakeStateRecord(state);
            machine->children.push_back(record);
            if (!state.Machine.empty()) {
                references.push_back({record, definition, &state});
                runs[definition->MachineName].push_back(state.Machine);
            }
        }
        // Entered by name before any reference is followed, so definitions may refer to machines
        // that come later in the list. If two share a name, the later one takes the entry.
        built[definition->MachineName] = machine;
    }

    // A name no definition fills gets an empty machine, so the state that runs it stays a plain state.
    for (const MachineReference& reference : references) {
        // The reserved entry is found by later references to the same name, which keeps the
        // warning to one per name. It also guarantees that the lookup with at() further down
        // succeeds.
        const std::string& name = reference.Source->Machine;
        if (built.find(name) != built.end())
            continue;
        auto reserved = std::make_shared<Record>();
        reserved->name = name;
        built[name] = reserved;
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "Animations: " + std::string(FindCatalogueEntry("AnimationDefinition").file) + ": '" + name +
                    "' has no definition; state '" + std::string(reference.Source->Name) + "' of '" +
                    reference.Owner->MachineName + "' runs an empty machine");
    }

    // A machine that runs itself, directly or through others, would nest without end when built.
    std::unordered_map<std::string, int> marks; // 1 on the current path, 2 done
    std::vector<std::string> resolveOrder;      // every machine after the machines it runs
    // Depth-first walk that appends a name after everything it runs. If A runs B and B runs C, the
    // order becomes C, B, A.
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        int& mark = marks[name];
        if (mark == 2)
            return;
        // Meeting a name still marked 1 means the walk has come back to its own path, as with A to
        // B to A. Throwing here leaves the caller's map unchanged.
        if (mark == 1)
            ThrowAssertReleaseError("Animation machine '" + name + "' runs itself");
        mark = 1;
        auto edges = runs.find(name);
        if (edges != runs.end())
            for (const std::string& next : edges->second)
                visit(next);
        marks[name] = 2;
        resolveOrder.push_back(name);
    };
    for (const StateMachineDefinition* definition : definitions)
        visit(definition->MachineName);

    // Each state that runs a machine gets its own copy of it, so changing one copy reaches neither
    // the machine's entry nor another user. A machine is copied only once the machines it runs are
    // in place, whatever the order of the definitions.
    std::unordered_map<std::string, std::vector<const MachineReference*>> referencesByOwner;
    for (const MachineReference& reference : references)
        referencesByOwner[reference.Owner->MachineName].push_back(&reference);
    for (const std::string& name : resolveOrder) {
        const auto owned = referencesByOwner.find(name);
        if (owned == referencesByOwner.end())
            continue;
        for (const MachineReference* reference : owned->second) {
            // If state Move runs Walk, and Walk has states Step and Stand, Move receives copies of
            // Step and Stand and starts in Walk's initial state. Move keeps its own name, State
            // and Properties.
            const Record& target = static_cast<const Record&>(*built.at(reference->Source->Machine));
            Record& state = *reference->State;
            state.children.clear();
            for (const auto& child : target.children)
                state.children.push_back(CopyRecordTree(static_cast<const Record&>(*child)));
            state.transitions.insert(state.transitions.begin(), target.transitions.begin(), target.transitions.end());
            state.initialState = target.initialState;
        }
    }

    // Entries of the same name are replaced, and names absent from this build stay in the map
    // until it is cleared.
    for (auto& [name, machine] : built)
        templates[name] = machine;
}

} // namespace qrn
