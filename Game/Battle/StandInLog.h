#pragma once
// A record of the calls made to a member that later work builds: what was asked, of which unit,
// with which text and number, so tests and traces can see it.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/World/Entity.h"

namespace qrn {

struct StandInCall
{
    std::string what;
    Entity::ID unit;
    std::string text;
    float value = 0.0f;
};

class StandInLog
{
public:
    void Record(std::string what, Entity::ID unit = Entity::ID(), std::string text = {}, float value = 0.0f);
    std::int32_t Count(const std::string& what) const;
    // Texts of the calls of that kind, in order.
    std::vector<std::string> Texts(const std::string& what) const;

    std::vector<StandInCall> calls;
};

} // namespace qrn
