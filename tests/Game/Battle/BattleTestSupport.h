#pragma once
// Shared by the battle tests: fakes of the World and the battle camera, and queues built from keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Battle/SequencePorts.h"
#include "Game/Battle/SequenceQueue.h"
#include "tests/Game/Persistence/Fixture.h"

namespace qrn::test {

struct FakeEntity
{
    fpVector2 position;
    fpRect box;
    bool unit = true;
    bool busy = false;
    bool tileFree = false;
    // Calls that touched the entity.
    int touched = 0;
};

class FakeWorld : public SequenceWorldPort
{
public:
    SequenceQueue& GetSequenceQueue() override { return queue; }
    bool HasEntity(Entity::ID id) const override { return entities.count(id.value) != 0; }
    fpVector2 GetEntityPosition(Entity::ID id) const override { return entities.at(id.value).position; }
    fpRect GetEntityBox(Entity::ID id) const override { return entities.at(id.value).box; }
    bool IsUnit(Entity::ID id) const override { return entities.at(id.value).unit; }
    void SetBusy(Entity::ID id, bool busy) override
    {
        FakeEntity& entity = entities.at(id.value);
        EXPECT_TRUE(entity.unit) << "busy set on an entity that is no unit";
        entity.busy = busy;
        ++entity.touched;
    }
    bool IsEntityTileFree(Entity::ID id) const override { return entities.at(id.value).tileFree; }
    fpVector2 GetCameraFocusPoint() const override { return focus; }
    fpRect GetBounds() const override { return bounds; }

    SequenceQueue queue;
    std::map<std::uint32_t, FakeEntity> entities;
    fpVector2 focus;
    fpRect bounds;
};

// Focus points are derived from the id, so each unit has its own.
class FakeCamera : public SequenceCameraPort
{
public:
    fpVector2 GetActorFocusPoint(Entity::ID id) const override
    {
        return {static_cast<float>(id.value) * 10.0f, static_cast<float>(id.value) * -5.0f};
    }
    void EndOverride() override { ++overridesEnded; }

    int overridesEnded = 0;
};

// A step of the key, done or not.
inline std::shared_ptr<Sequence> MakeStep(const std::string& key, bool done = false)
{
    std::shared_ptr<Sequence> step = Sequence::Wrap(Sequence::Create(key));
    EXPECT_NE(step, nullptr) << key;
    if (step)
        step->done = done;
    return step;
}

inline std::vector<std::uint8_t> QueueBytes(const SequenceQueue& queue)
{
    OutputArchive archive(64);
    WriteSequenceQueue(archive, queue);
    return BytesOf(archive);
}

} // namespace qrn::test
