/*
 * Keeps markers in the World's pointer map alive by request. A request creates or refreshes the
 * entry under its key and sets keepAlive; the update then animates each entry and erases those
 * that had no request. Requests therefore have to come before the update of the same frame.
 */
#include "Game/Battle/PointerSimulator.h"

#include <memory>
#include <string>
#include <utility>

#include "Game/Battle/Sequence.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Physics/FrameTime.h"
#include "Game/World/Pointer.h"
#include "Game/World/World.h"

namespace qrn {
namespace {

constexpr float kPointerSoundVolume = 1.0f;
constexpr float kPointerSoundPitch = 1.0f;

} // namespace

bool PointerSimulator::PointersHidden() const
{
    if (world_->encounter != nullptr && world_->encounter->MissionType == MissionType::Tolva &&
        world_->encounterPhase != EncounterState::Battle)
        return true;
    if (world_->missionComplete)
        return true;
    // Only the first unfinished step counts, so an "evac" step queued behind another unfinished
    // one does not hide pointers yet.
    const Sequence* front = FindFirstUnfinishedStep(world_->sequenceQueue);
    return front != nullptr && front->key == "evac";
}

void PointerSimulator::ShowPointer(const std::string& key, const fpVector2& position, const std::string& definitionName,
                                   bool flyIn)
{
    if (PointersHidden())
        return;
    const auto found = world_->pointers.find(key);
    Pointer* held = found != world_->pointers.end() ? found->second.get() : nullptr;
    // A pointer that already has the wanted definition is only refreshed below, so repeated
    // requests neither restart its flight nor replay its sound.
    if (held == nullptr || held->definition->Name.str() != definitionName) {
        const PointerDefinition& wanted = GetPointerByName(definitionName);
        // On equal priority the pointer already shown stays, and this request does not keep it.
        if (held != nullptr && held->definition->Priority >= wanted.Priority)
            return;
        auto made = std::make_shared<Pointer>(PointerDefinition::GetShared(definitionName));
        if (!flyIn)
            made->t = 1.0f;
        else if (!wanted.Sound.empty())
            world_->PlaySoundAt(position, kPointerSoundVolume, wanted.Sound, kPointerSoundPitch);
        // Taken before the move, which leaves made empty; the map's entry then keeps the object
        // alive.
        held = made.get();
        world_->pointers[key] = std::move(made);
    }
    held->keepAlive = true;
    held->position = position;
}

void PointerSimulator::ShowPointerFor(Entity::ID key, const fpVector2& position, const std::string& definitionName,
                                      bool flyIn)
{
    const std::string name = std::to_string(key.value);
    ShowPointer(name, position, definitionName, flyIn);
    // Looked up again because ShowPointer may have returned without creating anything.
    const auto shown = world_->pointers.find(name);
    // Keyed by the entity, the pointer marks it, whichever definition won the key.
    if (shown != world_->pointers.end())
        shown->second->owner = key;
}

void PointerSimulator::Update(const FrameTime& frame)
{
    for (auto it = world_->pointers.begin(); it != world_->pointers.end();) {
        Pointer& pointer = *it->second;
        pointer.view = world_->camera.visibleRect;
        pointer.viewMatrix = world_->camera.view;
        // Read before the pointer's own update, so the decision to erase rests on the requests
        // made before this call.
        const bool requested = pointer.keepAlive;
        pointer.Update(frame.dt, frame.time);
        // Erasing yields the next iterator, so the loop advances in just one of the two branches.
        if (requested)
            ++it;
        else
            it = world_->pointers.erase(it);
    }
}

} // namespace qrn
