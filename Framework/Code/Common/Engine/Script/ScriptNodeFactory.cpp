/*
 * Maps type names to creator functions in one shared table, which the free functions at the end
 * reach through Get. A failed lookup is reported as null, which ScriptSystem::Load checks before
 * it uses the node.
 */
#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"

#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

namespace qrn {

bool ScriptNodeFactory::Register(std::string_view typeName, Creator creator)
{
    // emplace leaves an existing entry alone, and its second member tells whether the name was
    // new.
    return creators_.emplace(std::string(typeName), creator).second;
}

std::unique_ptr<ScriptNode> ScriptNodeFactory::Create(std::string_view typeName) const
{
    const auto found = creators_.find(typeName);
    if (found == creators_.end())
        return nullptr;
    return found->second();
}

bool ScriptNodeFactory::IsRegistered(std::string_view typeName) const
{
    return creators_.find(typeName) != creators_.end();
}

ScriptNodeFactory& ScriptNodeFactory::Get()
{
    // Built on first use, so registration does not depend on the order of static initialisation.
    static ScriptNodeFactory factory;
    return factory;
}

bool RegisterScriptNodeType(std::string_view typeName, ScriptNodeFactory::Creator creator)
{
    return ScriptNodeFactory::Get().Register(typeName, creator);
}

std::unique_ptr<ScriptNode> CreateScriptNodeByType(std::string_view typeName)
{
    return ScriptNodeFactory::Get().Create(typeName);
}

} // namespace qrn
