#pragma once
// Definitions a test adds to the global tables by hand.
#include <memory>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn::test {

// Adds a default definition of the name to T's table and returns it for the test to fill in.
template <class T>
T& Define(const std::string& name)
{
    DefinitionTable<T>& table = TableOf<T>();
    auto definition = std::make_shared<T>();
    definition->Name = mapped_const_string_ref::InternString(name);
    table.Index[definition->Name.c_str()] = table.Definitions.size();
    table.Definitions.push_back(definition);
    return *definition;
}

} // namespace qrn::test
