#pragma once
// What the sequence staging needs of the World and of the battle camera, implemented by them.
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/Battle/Sequence.h"
#include "Game/World/Entity.h"

namespace qrn {

class SequenceWorldPort
{
public:
    virtual ~SequenceWorldPort();

    virtual SequenceQueue& GetSequenceQueue() = 0;
    // Whether the World's entity map holds the id.
    virtual bool HasEntity(Entity::ID id) const = 0;
    // Of an existing entity: its position in world units and its box (offset from the position
    // and size).
    virtual fpVector2 GetEntityPosition(Entity::ID id) const = 0;
    virtual fpRect GetEntityBox(Entity::ID id) const = 0;
    // The waiting flag of a unit; other entities have none.
    virtual bool IsUnit(Entity::ID id) const = 0;
    virtual void SetBusy(Entity::ID id, bool busy) = 0;
    // Whether an existing entity's tile is free of what would hold an introduction back.
    virtual bool IsEntityTileFree(Entity::ID id) const = 0;
    virtual fpVector2 GetCameraFocusPoint() const = 0;
    virtual fpRect GetBounds() const = 0;
};

// The battle camera as the posting functions use it.
class SequenceCameraPort
{
public:
    virtual ~SequenceCameraPort();

    virtual fpVector2 GetActorFocusPoint(Entity::ID id) const = 0;
    // Ends the camera controller's temporary mode.
    virtual void EndOverride() = 0;
};

// The camera controller a camera move drives.
class CameraControllerPort
{
public:
    virtual ~CameraControllerPort();

    virtual fpVector2 GetPosition() const = 0;
    virtual float GetZoom() const = 0;
    // The zoom a move's toZoom of 1.0 stands for.
    virtual float GetStandingZoom() const = 0;
    virtual void SetView(const fpVector2& position, float zoom) = 0;
};

} // namespace qrn
