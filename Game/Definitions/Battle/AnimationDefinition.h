#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/BehaviorMachine.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

struct StateMachineTransition
{
    std::string Input;
    std::string Destination;
    bool StealInput = true;
};

struct StateMachineState
{
    std::string Name;    // defaults to Machine
    std::string State;   // defaults to Name
    std::string Machine; // non-empty: the state runs the machine of that name
    bool ResetOnEnter = false;
    std::vector<StateMachineTransition> Transitions;
    PropertyMap Properties;
};

// The data of one named state machine; a read appends states, it never removes them.
class StateMachineDefinition : public DefinitionBase
{
public:
    std::string MachineName; // the required child Name, an owned copy
    std::string InitialState;
    std::vector<StateMachineState> States;

    void Read(pugi::xml_node element) override;
};

class AnimationDefinition : public StateMachineDefinition
{};

// Which sound field of the unit a frame marker plays.
#define QRN_MARKER_ACTOR_PROPERTY_WORDS(X)                                                                             \
    X(WalkSound, 0, "WalkSound")                                                                                       \
    X(ClimbSound, 1, "ClimbSound")
QRN_VOCABULARY(MarkerActorProperty, int32_t, QRN_MARKER_ACTOR_PROPERTY_WORDS)

// Settings of a named frame marker of a rigid-character animation.
class AnimationMarkerDefinition : public DefinitionBase_AutoDecl<AnimationMarkerDefinition>
{
public:
    MarkerActorProperty ActorProperty = MarkerActorProperty::WalkSound;
    float ResetTime = 0.0f;
    int32_t FrameSkipCount = 0;
    float MinRepeatTime = 0.0f;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(AnimationDefinition);
QRN_DECLARE_DEFINITION_TABLE(AnimationMarkerDefinition);

// Every record of a machine template is one of these: besides what the machine runs on, a state
// keeps the animation it plays and its properties for the players that apply it. A machine root
// leaves both empty.
struct AnimationStateRecord : BehaviorMachineState::StateCreationData
{
    std::string State;
    PropertyMap Properties;
};

// The record of a state of a machine made from a template below.
const AnimationStateRecord& GetAnimationStateRecord(const BehaviorMachineState& state);

// Runnable machine templates by machine name; a game object makes its machine from one.
using AnimationMachineTemplate = std::shared_ptr<BehaviorMachineState::StateCreationData>;
using AnimationMachineTemplates = unordered_map<std::string, AnimationMachineTemplate>;

const AnimationMachineTemplates& GetAnimationMachineTemplates();

// Builds the templates of every animation definition once load group 3 is in. A state that runs a
// machine holds its own deep copy of that machine's states. A state that runs a machine no
// definition provides gets an empty machine reserved under that name (logged once); machines that
// run themselves fail with AssertReleaseError.
void BuildAnimationMachines();
// The same over a given list into a given map (used by BuildAnimationMachines and tests).
void BuildAnimationMachines(const std::vector<const StateMachineDefinition*>& definitions,
                            AnimationMachineTemplates& templates);
// For tests: forgets the built templates.
void ResetAnimationMachines();

} // namespace qrn
