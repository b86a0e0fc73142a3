#pragma once
// On-screen pointers: the members that want one request it by key every frame; the update animates
// every requested pointer and drops each one that was not requested since the last update. The
// pointers live in the World, where the battle presentation and the space map draw them.
#include <string>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/World/Entity.h"

namespace qrn {

class Simulator;
class World;
struct FrameTime;

class PointerSimulator
{
public:
    PointerSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world) {}
    PointerSimulator(const PointerSimulator&) = delete;
    PointerSimulator& operator=(const PointerSimulator&) = delete;

    // Requests the key's pointer for this frame at the position, looking as the named definition (which
    // must exist). A pointer of another definition already under the key is replaced only by a higher
    // "Priority". Without flyIn the marker starts at its point.
    void ShowPointer(const std::string& key, const fpVector2& position, const std::string& definitionName, bool flyIn);
    void ShowPointerFor(const std::string& key, const fpVector2& position, const std::string& definitionName,
                        bool flyIn)
    {
        ShowPointer(key, position, definitionName, flyIn);
    }
    // The members keying a pointer by an entity use its id as the key.
    void ShowPointerFor(Entity::ID key, const fpVector2& position, const std::string& definitionName, bool flyIn);
    // The script nodes' form: always flies in.
    void ShowPointerFor(mapped_const_string_ref key, const fpVector2& position, const std::string& definitionName)
    {
        ShowPointer(key.str(), position, definitionName, true);
    }

    // After every requesting member: copies the camera into each pointer, animates it, and erases the
    // pointers nobody requested since the last update.
    void Update(const FrameTime& frame);

private:
    // No pointers in a "tolva" encounter outside its battle, once the mission is complete, or while an
    // evacuation plays.
    bool PointersHidden() const;

    [[maybe_unused]] Simulator* simulator_; // not owned
    World* world_;                          // not owned
};

} // namespace qrn
