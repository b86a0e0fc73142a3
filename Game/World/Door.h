#pragma once
// The two game objects with state of their own: doors (special type 4) and loot containers (5).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/World/GameObject.h"

namespace qrn {

class Door : public GameObject
{
public:
    explicit Door(std::shared_ptr<const GameObjectDefinition> definition);

    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    bool dockingDoor = false;
    bool openOnAlarm = false;
    // Cells the level builder keeps with the door.
    std::vector<std::array<std::int32_t, 2>> cells;
};

class Loot : public GameObject
{
public:
    explicit Loot(std::shared_ptr<const GameObjectDefinition> definition);

    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    std::string lootName;
};

} // namespace qrn
