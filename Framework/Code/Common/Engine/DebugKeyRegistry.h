#pragma once

#include <string_view>
#include <vector>

#include "Framework/Code/Common/Engine/DebugCommandKey.h"

namespace qrn {

// The declared debug keys and their flags: a command's triggered flag, cleared by its poller, or
// a switch's value. A key nobody declared cannot be triggered.
class DebugKeyRegistry
{
public:
    // Declaring a key again keeps the one entry and its flag.
    void Declare(const DebugCommandKey& key);
    bool IsDeclared(std::string_view category, std::string_view name) const;
    // "category/name": triggers a command or turns a switch on. False for an undeclared key or a
    // text without the separator.
    bool Trigger(std::string_view path);
    void SetFlag(const DebugCommandKey& key, bool on);
    // A command's triggered flag, cleared by this read.
    bool TakeCommand(const DebugCommandKey& key);
    bool IsOn(const DebugCommandKey& key) const;
    const std::vector<DebugCommandKey>& GetKeys() const { return keys_; }

private:
    int Find(std::string_view category, std::string_view name) const;

    std::vector<DebugCommandKey> keys_;
    std::vector<bool> flags_;
};

} // namespace qrn
