/*
 * Runs scripted conversations as steps in the world's sequence queue. A start request posts a step
 * by name; a later Update fills it with the dialogs that can be spoken here, freezes input and
 * aims the camera at the speaker. Responses from the talk UI carry the step from line to line
 * until its dialogs run out, and ending it releases the freeze, runs the post trigger and may open
 * a modal whose answer starts another conversation. Progress is kept in the step, so callbacks
 * look up the active step afresh. The same code picks which conversation a crew member offers,
 * puts pointers on those worth visiting, and has a debug walk that feeds names through the same
 * start path.
 */
#include "Game/Battle/ConversationSimulator.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/AvailabilitySimulator.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EvacuationSimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/ModalSimulator.h"
#include "Game/Battle/PointerSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {
namespace {

constexpr const char* kConversationsFile = "Definitions/conversations.xml";
constexpr const char* kPointerName = "conversation";
constexpr const char* kLevelCategory = "upgrades";
constexpr const char* kTalkInput = "talk";
constexpr const char* kTalkDoneInput = "talkDone";
constexpr const char* kTalkAnimation = "Talk";

// A world without a session counts as not roaming, which also rules out pointers and the save at
// the end of a conversation.
bool IsRoaming(const World& world)
{
    return world.gameSession != nullptr && world.gameSession->GetGameState() == GameState::Roaming;
}

bool IsMapOpen(const World& world)
{
    return world.gameSession != nullptr && world.gameSession->mapOpen;
}

// A persona with an empty name counts as none, so callers can use the name as a lookup key without
// testing it again.
const PersonaDefinition* PersonaOf(const ExperienceState* record)
{
    return record != nullptr && record->Persona != nullptr && !record->Persona->Name.empty() ? record->Persona
                                                                                             : nullptr;
}

// Looks in the character's definition, not its current state. False when there is no character
// simulation or the unit has no character in it.
bool HasTalkAnimation(const World& world, const Actor& unit)
{
    if (!world.rigidCharacters)
        return false;
    const RigidCharacter* character = world.rigidCharacters->FindCharacter(unit.id);
    if (character == nullptr)
        return false;
    const auto& animations = character->GetDefinition().animations;
    return std::any_of(animations.begin(), animations.end(),
                       [](const auto& animation) { return animation.name == kTalkAnimation; });
}

void SendInput(const World& world, Actor& unit, const std::string& input)
{
    if (world.rigidCharacters)
        world.rigidCharacters->SetCharacterInput(unit, input);
}

// Types whose conversations bring the pointer and ask for a save when they end.
bool IsPersonalType(PersonaConversationType type)
{
    return type == PersonaConversationType::Respawn || type == PersonaConversationType::Personal ||
           type == PersonaConversationType::Quest;
}

// Does nothing unless a freeze is held, so ending a conversation that never froze input leaves the
// settle countdown alone.
void ReleaseConversationFreeze(World& world)
{
    if (world.conversationInputFreeze != 0) {
        world.conversationInputFreeze = 0;
        world.inputFreezeCountdown = kInputFreezeSettleSteps;
    }
}

} // namespace

ConversationSimulator::ConversationSimulator(Simulator& simulator, World& world)
    : simulator_(&simulator), world_(&world), debugCommands_{{DebugKeyKind::Switch, "game debug", "testConversations"}}
{
    // A change of game mode ends the active conversation through the ordinary path, post trigger
    // and modal included.
    if (world.gameSession != nullptr)
        connections_.push_back(world.gameSession->modeChanged.Connect([this] { EndConversation(); }));
    if (IUserInterface* ui = simulator.GetUserInterface()) {
        if (ITalkUI* talk = ui->GetTalkUI()) {
            // The box may outlive the battle: its callbacks do nothing once this member is gone.
            const std::weak_ptr<ConversationSimulator*> self = alive_;
            talk->continueCallback = [self](std::int32_t index) {
                if (const std::shared_ptr<ConversationSimulator*> member = self.lock())
                    (*member)->OnResponse(index);
            };
            // Skipping ends the whole conversation, not just the current line or dialog.
            talk->skipCallback = [self] {
                if (const std::shared_ptr<ConversationSimulator*> member = self.lock())
                    (*member)->EndConversation();
            };
        }
    }
}

// Id 0 means no actor, and a unit whose destroyState has left 0 is treated as gone even though the
// registry still returns it.
Actor* ConversationSimulator::LiveActor(Entity::ID id) const
{
    Actor* unit = id.value != 0 ? world_->registry.GetActor(id) : nullptr;
    return unit != nullptr && unit->destroyState == 0 ? unit : nullptr;
}

// Only posts a step; nothing is shown until Update finds it active. False means nothing was
// posted: either the name is unknown, and the trigger does not run, or the mission is a replay,
// and the trigger runs at once.
bool ConversationSimulator::StartConversation(const std::string& name, ConversationPostTrigger postTrigger,
                                              bool saveOnEnd)
{
    const ConversationDefinition* definition = TableOf<ConversationDefinition>().Find(name);
    if (definition == nullptr)
        return false;
    const EncounterDefinition* encounter = world_->encounter.get();
    if (encounter != nullptr && encounter->MissionType == MissionType::Tolva) {
        // A replayed mission skips what was said the first time; its consequences still follow.
        const EncounterProgress* place = world_->GetPlaceRecord(false);
        if (place != nullptr && place->Completed) {
            RunPostTrigger(postTrigger);
            return false;
        }
    }
    SequenceConversation* step = simulator_->GetSequenceSimulator().PostConversation(definition->Name);
    step->postTrigger = postTrigger;
    step->saveAfter = saveOnEnd;
    return true;
}

// Steps the debug walk first, then pointers, then a pending request, and last the active step.
// Both the walk and the pending request go through StartConversation, so they join the same queue
// as any other conversation.
void ConversationSimulator::Update()
{
    UpdateDebugWalk();
    ShowPointers();
    if (Persistent* campaign = CampaignOf(*world_); campaign != nullptr && !campaign->PendingConversation.empty()) {
        // The name is copied out and the field cleared before the start, so a request is taken
        // once even if its name turns out to be unknown.
        const std::string pending = campaign->PendingConversation.str();
        campaign->PendingConversation = mapped_const_string_ref();
        StartConversation(pending);
    }
    SequenceConversation* step = FindActiveConversation(world_->sequenceQueue);
    if (step == nullptr)
        return;
    // Empty lines mark a step that has not begun yet. BeginStep may end it straight away, and then
    // there is no speaker to present.
    if (step->lines.empty()) {
        BeginStep(*step);
        if (step->done)
            return;
    }
    PresentSpeaker(*step);
}

void ConversationSimulator::BeginStep(SequenceConversation& step)
{
    // Decided once, as the step begins: opening or closing the map later does not change it here.
    step.shown = !IsMapOpen(*world_);
    step.entryIndex = 0;
    step.lineIndex = 0;
    const ConversationDefinition* definition = TableOf<ConversationDefinition>().Find(step.name.c_str());
    if (definition == nullptr || !SelectDialogs(step)) {
        // Nobody here to say it: the conversation ends unshown, and ends itself.
        EndConversation(step);
        return;
    }
    GoToLine(step, 0);
    // Input is frozen even when shown is false. The countdown restarts only if the freeze value
    // changes, so a full freeze already in place keeps its own count.
    if (world_->conversationInputFreeze != kFullInputFreeze) {
        world_->conversationInputFreeze = kFullInputFreeze;
        world_->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
}

// Runs on every Update while the step is active, so the talk input is sent repeatedly, while the
// camera move restarts only when its target changes.
void ConversationSimulator::PresentSpeaker(SequenceConversation& step)
{
    // The camera's target falls back in order: the live speaker, then the active actor, then where
    // the camera already is.
    fpVector2 point = world_->camera.position;
    if (Actor* speaker = LiveActor(step.speaker)) {
        speaker->spoken = true;
        const DialogEntry* line = nullptr;
        if (step.entryIndex >= 0 && static_cast<std::size_t>(step.entryIndex) < step.lines.size()) {
            const DialogDefinition& dialog = *step.lines[static_cast<std::size_t>(step.entryIndex)];
            if (step.lineIndex >= 0 && static_cast<std::size_t>(step.lineIndex) < dialog.Entries.size())
                line = &dialog.Entries[static_cast<std::size_t>(step.lineIndex)];
        }
        // An animation named by the line wins and is sent without checking that the character has
        // it. The general talk input goes only to characters that own the matching animation.
        if (line != nullptr && !line->Animation.empty())
            SendInput(*world_, *speaker, line->Animation.str());
        else if (HasTalkAnimation(*world_, *speaker))
            SendInput(*world_, *speaker, kTalkInput);
        point = simulator_->GetTacticsCamera().GetActorFocusPoint(*speaker);
    } else if (const Actor* active = world_->GetActiveActor()) {
        point = simulator_->GetTacticsCamera().GetActorFocusPoint(*active);
    }
    CameraMove& camera = step.camera;
    // An unchanged target leaves the running move alone; resetting elapsed on each update would
    // keep it from ever finishing.
    if (point == camera.to)
        return;
    const Constants& constants = Constants::GetDefault();
    // Measured from the previous target, not the camera's present position, so it must be taken
    // before camera.to is overwritten.
    const float distance = (point - camera.to).Length();
    const float span = constants.ConversationCameraDistanceMax - constants.ConversationCameraDistanceMin;
    // Maps distance to a share of the time range. With distances from 2 to 10 and times from 0.5
    // to 1.5, a distance of 6 gives f = 0.5 and a duration of 1.0. Distances outside the range are
    // clamped, and a span of zero or less takes the longest time instead of dividing by it.
    const float f =
        span > 0.0f ? std::clamp((distance - constants.ConversationCameraDistanceMin) / span, 0.0f, 1.0f) : 1.0f;
    camera.duration = constants.ConversationCameraTimeMin +
                      (constants.ConversationCameraTimeMax - constants.ConversationCameraTimeMin) * f;
    camera.to = point;
    camera.elapsed = 0.0f;
    camera.started = false;
}

// Chooses the ship whose crew counts as present: the active actor's map, else the enemy ship
// during an encounter, else the player's. FindSpeaker and SelectDialogs both rely on it, so the
// dialogs chosen and the speakers found follow the same rule.
Entity::ID ConversationSimulator::ReferenceShip() const
{
    if (const Actor* active = world_->GetActiveActor(); active != nullptr && active->ownerMapId.value != 0)
        return active->ownerMapId;
    if (world_->encounter != nullptr && world_->enemyShipId.value != 0)
        return world_->enemyShipId;
    return world_->playerShipId;
}

// Matches on the persona name in the crew record and returns the first hit in registry order. Null
// is a normal result, for instance for a remote line whose speaker is not aboard.
Actor* ConversationSimulator::FindSpeaker(mapped_const_string_ref persona) const
{
    const Entity::ID ship = ReferenceShip();
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->ownerMapId != ship)
            continue;
        const PersonaDefinition* own = PersonaOf(world_->GetCrewMember(*unit));
        if (own != nullptr && own->Name == persona)
            return unit;
    }
    return nullptr;
}

// Refills step.lines with the dialogs that can be played, each kept or dropped as a whole. False
// means none was left, and BeginStep then ends the step.
bool ConversationSimulator::SelectDialogs(SequenceConversation& step) const
{
    const ConversationDefinition* definition = TableOf<ConversationDefinition>().Find(step.name.c_str());
    if (definition == nullptr)
        return false;
    const Entity::ID ship = ReferenceShip();
    std::vector<mapped_const_string_ref> present;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (unit->ownerMapId != ship)
            continue;
        if (const PersonaDefinition* persona = PersonaOf(world_->GetCrewMember(*unit)))
            present.push_back(persona->Name);
    }
    // A MaxDialogCount of zero or less means no limit. The limit counts dialogs kept, not dialogs
    // examined: with a limit of 2 and steps A, B, C where B lacks a speaker, the result is A and
    // C.
    const std::size_t limit = definition->MaxDialogCount > 0 ? static_cast<std::size_t>(definition->MaxDialogCount)
                                                             : definition->Steps.size();
    step.lines.clear();
    for (const auto& entry : definition->Steps) {
        if (step.lines.size() >= limit)
            break;
        std::shared_ptr<DialogDefinition> dialog = entry->GetDialog();
        // One absent speaker rules out the whole dialog, unless that line is remote or names
        // nobody. The debug walk skips this test so that every dialog can be seen wherever it
        // runs. A dialog without lines passes too, and GoToLine steps over it.
        const bool spoken =
            walkRunning_ || std::all_of(dialog->Entries.begin(), dialog->Entries.end(), [&](const DialogEntry& line) {
                return line.Remote || line.Speaker.empty() ||
                       std::find(present.begin(), present.end(), line.Speaker) != present.end();
            });
        if (spoken)
            step.lines.push_back(std::move(dialog));
    }
    return !step.lines.empty();
}

void ConversationSimulator::GoToLine(SequenceConversation& step, std::int32_t line)
{
    if (step.entryIndex < 0 || static_cast<std::size_t>(step.entryIndex) >= step.lines.size())
        return;
    const DialogDefinition* dialog = step.lines[static_cast<std::size_t>(step.entryIndex)].get();
    if (line >= 0 && static_cast<std::size_t>(line) < dialog->Entries.size()) {
        step.lineIndex = line;
    } else {
        ++step.entryIndex;
        step.lineIndex = 0;
        if (static_cast<std::size_t>(step.entryIndex) >= step.lines.size()) {
            EndConversation(step);
            return;
        }
        dialog = step.lines[static_cast<std::size_t>(step.entryIndex)].get();
        if (dialog->Entries.empty()) {
            // A dialog without lines has nothing to wait for.
            GoToLine(step, 0);
            return;
        }
    }
    const DialogEntry& entry = dialog->Entries[static_cast<std::size_t>(step.lineIndex)];
    Actor* speaker = entry.Speaker.empty() ? nullptr : FindSpeaker(entry.Speaker);
    const Entity::ID speakerId = speaker != nullptr ? speaker->id : Entity::ID();
    // The previous speaker is told to stop only when the speaker changes, so one who has several
    // lines in a row keeps talking between them.
    if (speakerId != step.speaker) {
        if (Actor* previous = LiveActor(step.speaker)) {
            SendInput(*world_, *previous, kTalkDoneInput);
            previous->refresh = true;
        }
        // Cleared first, so a line without a present speaker does not keep the faction of the one
        // before.
        step.speakerFaction.clear();
        if (speaker != nullptr)
            step.speakerFaction = speaker->faction.str();
    }
    step.speaker = speakerId;
    if (speaker == nullptr || entry.TalkTo.empty())
        return;
    // The addressee is looked up by actor definition, whereas the speaker was found by persona
    // name.
    Actor* addressee = simulator_->GetTacticsController().FindActorByDefinition(entry.TalkTo.str());
    if (addressee == nullptr || addressee->destroyState != 0)
        return;
    // Turns a unit only if its persona asks for it, and only sideways. A unit at x = 4 facing one
    // at x = 9 gets direction 1, and the other gets -1; equal x gives 0.
    const auto face = [this](Actor& unit, const Actor& other) {
        const PersonaDefinition* persona = PersonaOf(world_->GetCrewMember(unit));
        if (persona == nullptr || !persona->FaceWhenTalking)
            return;
        const float dx = other.GetPosition().x - unit.GetPosition().x;
        unit.direction = {dx > 0.0f ? 1.0f : (dx < 0.0f ? -1.0f : 0.0f), 0.0f};
    };
    face(*speaker, *addressee);
    face(*addressee, *speaker);
}

// Takes an index into the current line's Responses. The UI can call this when no conversation is
// active or with an index the line does not have, so each index is checked first; false means
// nothing moved.
bool ConversationSimulator::OnResponse(std::int32_t response)
{
    SequenceConversation* step = FindActiveConversation(world_->sequenceQueue);
    if (step == nullptr || step->entryIndex < 0 || static_cast<std::size_t>(step->entryIndex) >= step->lines.size())
        return false;
    const DialogDefinition& dialog = *step->lines[static_cast<std::size_t>(step->entryIndex)];
    if (step->lineIndex < 0 || static_cast<std::size_t>(step->lineIndex) >= dialog.Entries.size())
        return false;
    const DialogEntry& line = dialog.Entries[static_cast<std::size_t>(step->lineIndex)];
    if (response < 0 || static_cast<std::size_t>(response) >= line.Responses.size())
        return false;
    const mapped_const_string_ref& next = line.Responses[static_cast<std::size_t>(response)];
    std::int32_t target = step->lineIndex + 1;
    if (!next.empty()) {
        target = dialog.FindNext(next);
        if (target < 0) {
            // A Next naming no line would index past the dialog: it ends the dialog as "exit" does.
            LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                    std::string("Conversation '") + step->name.c_str() + "' (" + kConversationsFile + "): Next '" +
                        next.c_str() + "' names no line; the dialog ends");
            target = static_cast<std::int32_t>(dialog.Entries.size());
        }
    }
    GoToLine(*step, target);
    return true;
}

void ConversationSimulator::EndConversation()
{
    if (SequenceConversation* step = FindActiveConversation(world_->sequenceQueue))
        EndConversation(*step);
}

// Every way out ends here: the last line, a skip, a mode change or a step with nobody to speak.
// Input is released before the trigger and the modal, so neither starts under this conversation's
// freeze.
void ConversationSimulator::EndConversation(SequenceConversation& step)
{
    if (step.done)
        return;
    // Set before anything else runs, so a nested call for the same step, from the UI reset or the
    // post trigger, returns at once.
    step.done = true;
    if (Actor* speaker = LiveActor(step.speaker)) {
        SendInput(*world_, *speaker, kTalkDoneInput);
        speaker->refresh = true;
    }
    if (IUserInterface* ui = simulator_->GetUserInterface()) {
        if (ITalkUI* talk = ui->GetTalkUI())
            talk->Reset();
    }
    ReleaseConversationFreeze(*world_);
    RunPostTrigger(step.postTrigger);
    // A step loaded after its conversation left the data has no modal to show.
    const ConversationDefinition* definition = TableOf<ConversationDefinition>().Find(step.name.c_str());
    const bool modal = definition != nullptr && !definition->Modal.empty();
    if (modal) {
        // The callback keeps the conversation's name rather than the step, since the answer comes
        // later and the step may have left the queue by then.
        const mapped_const_string_ref name = step.name;
        simulator_->GetModalSimulator().Show(definition->Modal.str(),
                                             [this, name](std::int32_t answer) { OnModalAnswer(name, answer); });
    }
    // A save is requested only when the conversation leaves nothing behind it: with a post trigger
    // or a modal, more is still to follow.
    if (step.saveAfter && IsRoaming(*world_) && step.postTrigger == ConversationPostTrigger::None && !modal)
        Game::RequestSave(SaveGameFrequency::Routine);
}

// PostModal maps an answer to the conversation that follows it. An answer without an entry starts
// nothing.
void ConversationSimulator::OnModalAnswer(mapped_const_string_ref conversation, std::int32_t answer)
{
    const ConversationDefinition& definition = TableOf<ConversationDefinition>().Get(conversation.c_str());
    const auto next = definition.PostModal.find(answer);
    if (next != definition.PostModal.end())
        StartConversation(next->second.str());
}

// Also called by StartConversation when a replayed mission skips the conversation, so a trigger
// must not depend on a step being active.
void ConversationSimulator::RunPostTrigger(ConversationPostTrigger trigger)
{
    switch (trigger) {
    case ConversationPostTrigger::EvacuationEnd:
        simulator_->GetEvacuationSimulator().FinishEvacuation();
        break;
    case ConversationPostTrigger::Recruit: {
        CrewSimulator& crew = simulator_->GetCrewSimulator();
        crew.RecruitPending(crew.GetPendingActorId());
        break;
    }
    default:
        break;
    }
}

// ---- Talking to a character ----

bool ConversationSimulator::IsActorIdle(Entity::ID actor) const
{
    const Actor* unit = LiveActor(actor);
    return unit != nullptr && unit->locomotion.path.points.empty() && !unit->locomotion.IsMoving();
}

bool ConversationSimulator::IsSpeaker(const Actor& actor) const
{
    const SequenceConversation* step = FindActiveConversation(world_->sequenceQueue);
    // With no conversation active, only an actor with id 0 matches.
    if (step == nullptr)
        return actor.id.value == 0;
    return step->speaker == actor.id;
}

// Runs TalkTo as a dry run, so the answer follows the same choice a real talk would make. Being
// idle is required only here; TalkTo itself does not check it.
bool ConversationSimulator::CanTalkTo(Entity::ID actor)
{
    return IsActorIdle(actor) &&
           TalkTo(actor, PersonaConversationType::None, ConversationPostTrigger::None, /*checkOnly=*/true);
}

bool ConversationSimulator::CanTalkTo(const Actor& actor)
{
    return CanTalkTo(actor.id);
}

// A persona can take its level from another crew member, named in PersonaConversationLevel. The
// persona's own level is then ignored, and the result is 0 when that member is not in the
// campaign's crew.
std::int32_t ConversationSimulator::GetConversationLevel(const ExperienceState& record) const
{
    const PersonaDefinition* persona = record.Persona;
    if (persona != nullptr && !persona->PersonaConversationLevel.empty()) {
        const Persistent* campaign = CampaignOf(*world_);
        if (campaign == nullptr)
            return 0;
        const auto other = campaign->Crew.find(persona->PersonaConversationLevel.c_str());
        return other != campaign->Crew.end() ? ExperienceState::GetLevel(other->second, kLevelCategory) : 0;
    }
    return ExperienceState::GetLevel(record, kLevelCategory);
}

// Filters out entries that are seen, tied to an unavailable quest or above the level, then keeps
// the best of the rest. At level 3 with entries at 1, 2 and 5, the 5 is dropped; Personal gives 1
// and other types give 2. Null when nothing passes.
const PersonaConversation* ConversationSimulator::ChoosePersonaConversation(const PersonaDefinition& persona,
                                                                            PersonaConversationType type,
                                                                            std::int32_t level) const
{
    const auto entries = persona.Conversations.find(type);
    if (entries == persona.Conversations.end())
        return nullptr;
    const Persistent* campaign = CampaignOf(*world_);
    const PersonaConversation* best = nullptr;
    for (const PersonaConversation& entry : entries->second) {
        // Without a campaign nothing counts as seen, but entries tied to a quest are ruled out by
        // the next test.
        if (campaign != nullptr && campaign->SeenConversations.count(entry.Name) != 0)
            continue;
        if (!entry.ActiveQuest.empty() && (campaign == nullptr || !IsQuestAvailable(*campaign, entry.ActiveQuest)))
            continue;
        if (entry.Level > level)
            continue;
        if (best == nullptr) {
            best = &entry;
            continue;
        }
        const bool quest = !entry.ActiveQuest.empty();
        const bool bestQuest = !best->ActiveQuest.empty();
        // A quest entry beats one without a quest whatever their levels; levels are compared only
        // between entries of the same kind.
        if (quest != bestQuest) {
            if (quest)
                best = &entry;
            continue;
        }
        // TalkTo marks personal conversations as seen, so taking the lowest level first plays them
        // in rising order. Equal levels keep the earlier entry.
        const bool better =
            type == PersonaConversationType::Personal ? entry.Level < best->Level : entry.Level > best->Level;
        if (better)
            best = &entry;
    }
    return best;
}

// Tries respawn, quest, personal and then ordinary conversations. Once the actor has been talked
// to, only the ordinary kind can be returned.
const PersonaConversation* ConversationSimulator::ChooseTalkConversation(const Actor& actor,
                                                                         const ExperienceState& record) const
{
    const PersonaDefinition* persona = PersonaOf(&record);
    if (persona == nullptr)
        return nullptr;
    std::int32_t level = GetConversationLevel(record);
    if (!actor.talkedTo && world_->fallenCrew.count(persona->Name.str()) != 0) {
        if (const PersonaConversation* respawn =
                ChoosePersonaConversation(*persona, PersonaConversationType::Respawn, level))
            return respawn;
    }
    if (!actor.talkedTo) {
        if (const PersonaConversation* quest =
                ChoosePersonaConversation(*persona, PersonaConversationType::Quest, level))
            return quest;
    }
    if (const PersonaConversation* personal =
            ChoosePersonaConversation(*persona, PersonaConversationType::Personal, level)) {
        if (!actor.talkedTo)
            return personal;
        // A personal conversation still waiting holds back ordinary ones at its level or above.
        // With a record at level 6 and a personal entry waiting at 4, ordinary entries are limited
        // to level 3.
        level = personal->Level - 1;
    }
    return ChoosePersonaConversation(*persona, PersonaConversationType::None, level);
}

// True means a conversation was found for this actor, and unless checkOnly is set, that it was
// asked for. An actor without a named persona has none.
bool ConversationSimulator::TalkTo(Entity::ID actor, PersonaConversationType type, ConversationPostTrigger postTrigger,
                                   bool checkOnly)
{
    Actor* unit = LiveActor(actor);
    const ExperienceState* record = unit != nullptr ? world_->GetCrewMember(*unit) : nullptr;
    const PersonaDefinition* persona = PersonaOf(record);
    if (persona == nullptr)
        return false;
    MissionSimulator& missions = simulator_->GetMissionSimulator();
    std::string objectiveConversation;
    // A mission's speak objective comes before any persona conversation, whatever type was asked
    // for.
    if (missions.FindSpeakObjective(persona->Name.str(), objectiveConversation)) {
        if (checkOnly)
            return true;
        missions.ProgressSpeakObjective(actor, objectiveConversation);
        StartConversation(objectiveConversation, ConversationPostTrigger::None, true);
        return true;
    }
    const std::int32_t level = GetConversationLevel(*record);
    const PersonaConversation* chosen = nullptr;
    // talkedTo is what limits this type to one conversation. Other explicit types skip the order
    // in ChooseTalkConversation and search their own list alone.
    if (type == PersonaConversationType::OncePerEncounter) {
        if (unit->talkedTo)
            return false;
        chosen = ChoosePersonaConversation(*persona, type, level);
    } else if (type != PersonaConversationType::None) {
        chosen = ChoosePersonaConversation(*persona, type, level);
    } else {
        chosen = ChooseTalkConversation(*unit, *record);
    }
    if (chosen == nullptr)
        return false;
    // Must stay ahead of the start and the seen mark, or asking whether one can talk would use the
    // conversation up.
    if (checkOnly)
        return true;
    StartConversation(chosen->Name.str(), postTrigger, IsPersonalType(chosen->Type));
    // Marked when requested, not when finished, so a skipped conversation does not come back.
    // Types outside this test are never marked here and can be repeated.
    if (chosen->Type == PersonaConversationType::RecruitAskFirst || IsPersonalType(chosen->Type)) {
        if (Persistent* campaign = CampaignOf(*world_))
            campaign->SeenConversations.insert(chosen->Name);
    }
    return true;
}

// ---- Pointers ----

void ConversationSimulator::ShowPointers()
{
    // Pointers wait for the whole queue to finish, not just for conversations. During an encounter
    // they appear only in a Bar.
    if (!IsRoaming(*world_) || IsMapOpen(*world_) || HasUnfinishedStep(world_->sequenceQueue))
        return;
    if (world_->encounter != nullptr && world_->encounter->MissionType != MissionType::Bar)
        return;
    for (const auto& [id, unit] : world_->registry.Actors()) {
        if (!IsActorIdle(unit->id))
            continue;
        const ExperienceState* record = world_->GetCrewMember(*unit);
        if (record == nullptr)
            continue;
        bool qualifies = false;
        // An actor whose definition is available qualifies by being affordable, whatever it has to
        // say. Others need a conversation of a personal type; ordinary talk brings no pointer.
        if (simulator_->GetAvailabilitySimulator().IsDefinitionAvailable(*record)) {
            qualifies = record->Persona != nullptr && simulator_->GetCrewSimulator().CanAfford(*record->Persona);
        } else if (const PersonaConversation* chosen = ChooseTalkConversation(*unit, *record)) {
            qualifies = IsPersonalType(chosen->Type);
        }
        // Only on a tile the player has revealed.
        if (!qualifies || world_->IsEntityTileFree(*unit))
            continue;
        const fpRect bounds = unit->GetBounds();
        const fpVector2 centre(bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f);
        simulator_->GetPointerSimulator().ShowPointerFor(unit->id, centre + unit->GetActorDefinition().PointerOffset,
                                                         kPointerName, true);
    }
}

// ---- The debug walk ----

void ConversationSimulator::TestPersonaConversations(const std::string& persona)
{
    StopDebugWalk();
    const PersonaDefinition* definition = TableOf<PersonaDefinition>().Find(persona);
    if (definition == nullptr)
        return;
    // Covers type numbers from 0 to Quest, so a type numbered above Quest would be left out.
    for (std::int32_t type = 0; type <= ToNumber(PersonaConversationType::Quest); ++type) {
        const auto entries = definition->Conversations.find(static_cast<PersonaConversationType>(type));
        if (entries == definition->Conversations.end())
            continue;
        for (const PersonaConversation& entry : entries->second)
            walkNames_.push_back(entry.Name.str());
    }
    walkRunning_ = !walkNames_.empty();
}

void ConversationSimulator::TestEncounterConversations(const std::string& encounter)
{
    StopDebugWalk();
    const EncounterDefinition* definition = TableOf<EncounterDefinition>().Find(encounter);
    if (definition == nullptr)
        return;
    // Either name may be empty; with both empty no walk starts.
    for (const mapped_const_string_ref& name : {definition->StartConversation, definition->EndConversation}) {
        if (!name.empty())
            walkNames_.push_back(name.str());
    }
    walkRunning_ = !walkNames_.empty();
}

// Only forgets the names still to come. A conversation already on screen goes on unless the caller
// ends it as well.
void ConversationSimulator::StopDebugWalk()
{
    walkNames_.clear();
    walkPosition_ = 0;
    walkRunning_ = false;
}

void ConversationSimulator::UpdateDebugWalk()
{
    // The request works as a toggle: during a walk it stops the walk and its conversation,
    // otherwise it queues every conversation in the table.
    if (testRequested) {
        testRequested = false;
        if (walkRunning_) {
            StopDebugWalk();
            EndConversation();
            return;
        }
        const DefinitionTable<ConversationDefinition>& table = TableOf<ConversationDefinition>();
        for (std::size_t i = 0; i < table.size(); ++i)
            walkNames_.push_back(table.At(i).Name.str());
        walkRunning_ = !walkNames_.empty();
    }
    if (!walkRunning_ || FindActiveConversation(world_->sequenceQueue) != nullptr)
        return;
    // Checked only once no conversation is active, so walkRunning_ stays set while one is playing
    // and SelectDialogs keeps accepting absent speakers.
    if (walkPosition_ >= walkNames_.size()) {
        StopDebugWalk();
        return;
    }
    // The position moves on whether or not the start succeeds, so a name that cannot be started
    // does not hold up the walk.
    StartConversation(walkNames_[walkPosition_++]);
}

} // namespace qrn
