#pragma once
// A unit's action: its shared definition and the key under which the unit's cooldown and use
// counts keep it. The action kinds derive from it; until they are registered, every name with a
// definition makes a plain one.
#include <cstdint>
#include <memory>

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Battle/ActionDefinition.h"

namespace qrn {

class Action;
using ActionPtr = boost::intrusive_ptr<Action>;

class Action : public boost::intrusive_ref_counter<Action, boost::thread_unsafe_counter>
{
public:
    // Null for a name without an action definition.
    static ActionPtr Create(mapped_const_string_ref name);

    explicit Action(std::shared_ptr<const ActionDefinition> definition);
    virtual ~Action();

    const ActionDefinition& GetDefinition() const;

    // Stable across a save and a load: the archive keeps it with the action.
    std::int32_t key = 0;

private:
    std::shared_ptr<const ActionDefinition> m_definition;
};

} // namespace qrn
