#pragma once
// Script nodes are made by type name: the engine's and the game's start-up register their
// types once; graphs built from level data and graphs read from saves create through it.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Framework/Code/Common/Core/Hash.h"

namespace qrn {

class ScriptNode;

class ScriptNodeFactory
{
public:
    using Creator = std::unique_ptr<ScriptNode> (*)();

    // False, keeping the first creator, when the name is already registered.
    bool Register(std::string_view typeName, Creator creator);
    // Null for a name that is not registered.
    std::unique_ptr<ScriptNode> Create(std::string_view typeName) const;
    bool IsRegistered(std::string_view typeName) const;
    void Clear() { creators_.clear(); }

    // The process-wide factory; filled at start-up and only read afterwards.
    static ScriptNodeFactory& Get();

private:
    std::unordered_map<std::string, Creator, StringRefsHash, StringRefsEqual> creators_;
};

bool RegisterScriptNodeType(std::string_view typeName, ScriptNodeFactory::Creator creator);
std::unique_ptr<ScriptNode> CreateScriptNodeByType(std::string_view typeName);

// The creator of a node class, for registration.
template <class Node>
std::unique_ptr<ScriptNode> CreateScriptNode()
{
    return std::make_unique<Node>();
}

} // namespace qrn
