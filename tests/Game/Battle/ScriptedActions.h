#pragma once
// Unit actions whose answers a test scripts, and the record of what they were asked.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Actions/Action.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn::test {

// What one operation of a scripted action answers: the step's three flags.
struct StepAnswer
{
    bool done = false;
    bool cancel = false;
    bool keepSelected = false;
};

// The script of every scripted action of one battle: the operations called ("OnSelected attack"),
// the answers still to give per operation and action name (an empty queue answers nothing), and
// whether an action of a name can be performed.
struct ActionScript
{
    std::vector<std::string> calls;
    std::map<std::string, std::deque<StepAnswer>> answers; // by "Operation name"
    std::map<std::string, bool> canPerform;                // by name; absent: true
    std::map<std::string, bool> plannedPath;               // by name

    void Answer(const std::string& operation, const std::string& name, StepAnswer answer)
    {
        answers[operation + " " + name].push_back(answer);
    }
    std::int32_t Count(const std::string& call) const
    {
        return static_cast<std::int32_t>(std::count(calls.begin(), calls.end(), call));
    }
};

class ScriptedAction final : public Action
{
public:
    ScriptedAction(std::shared_ptr<const ActionDefinition> definition, ActionScript& script)
        : Action(std::move(definition)), script_(&script)
    {}

    bool CanPerform(const ActionContext&) override
    {
        const auto found = script_->canPerform.find(Name());
        return found == script_->canPerform.end() || found->second;
    }
    void OnSelected(ActionStep& step) override { Run("OnSelected", step); }
    void OnDeselected(ActionStep& step) override { Run("OnDeselected", step); }
    void Confirm(ActionStep& step) override { Run("Confirm", step); }
    void UpdateSelected(float, ActionStep& step) override { Run("UpdateSelected", step); }
    void UpdatePerform(float, ActionStep& step) override { Run("UpdatePerform", step); }
    bool HandleInput(UserInput&, ActionStep& step) override
    {
        Run("HandleInput", step);
        return true;
    }
    void Trigger(ActionStep& step) override { Run("Trigger", step); }
    void OnTurnStart(ActionStep& step) override { Run("OnTurnStart", step); }
    bool HasPlannedPath() const override
    {
        const auto found = script_->plannedPath.find(Name());
        return found != script_->plannedPath.end() && found->second;
    }

private:
    std::string Name() const { return GetName().c_str(); }
    void Run(const std::string& operation, ActionStep& step)
    {
        const std::string call = operation + " " + Name();
        script_->calls.push_back(call);
        auto& queue = script_->answers[call];
        if (queue.empty())
            return;
        const StepAnswer answer = queue.front();
        queue.pop_front();
        step.done = answer.done;
        step.cancel = answer.cancel;
        step.keepSelected = answer.keepSelected;
    }

    ActionScript* script_;
};

// The script that scripted actions made from now on follow.
inline ActionScript*& CurrentActionScript()
{
    static ActionScript* script = nullptr;
    return script;
}

inline constexpr const char* kScriptedClass = "Scripted";

// While it lives, the action definitions of the names are of the scripted class, whose actions
// follow `script`; their own classes come back at its end.
class ScriptedActionClasses
{
public:
    ScriptedActionClasses(ActionScript& script, const std::vector<std::string>& names)
    {
        CurrentActionScript() = &script;
        ActionRegistry::Register(kScriptedClass, [](std::shared_ptr<const ActionDefinition> definition) -> Action* {
            return new ScriptedAction(std::move(definition), *CurrentActionScript());
        });
        DefinitionTable<ActionDefinition>& table = TableOf<ActionDefinition>();
        for (const std::string& name : names) {
            const std::ptrdiff_t index = table.FindIndex(name);
            if (index < 0)
                continue;
            auto definition =
                std::static_pointer_cast<ActionDefinition>(table.Definitions[static_cast<std::size_t>(index)]);
            saved_.emplace_back(definition, definition->Class);
            definition->Class = mapped_const_string_ref::Intern(kScriptedClass);
        }
    }
    ~ScriptedActionClasses()
    {
        for (auto& [definition, className] : saved_)
            definition->Class = className;
        CurrentActionScript() = nullptr;
    }
    ScriptedActionClasses(const ScriptedActionClasses&) = delete;
    ScriptedActionClasses& operator=(const ScriptedActionClasses&) = delete;

private:
    std::vector<std::pair<std::shared_ptr<ActionDefinition>, mapped_const_string_ref>> saved_;
};

} // namespace qrn::test
