/*
 * Looks up records by name, resolving each record's id through the shared name table.
 */
#include "Game/Definitions/Base/NamedValueList.h"

#include "Game/Definitions/Base/NameIdTable.h"

namespace qrn {

const NamedValue* NamedValueList::Find(const std::string& name) const
{
    for (const NamedValue& entry : Entries) {
        // Compares names rather than ids, so a record still matches if its name was entered twice
        // under different ids.
        if (Names->GetName(entry.NameId) == name)
            return &entry;
    }
    return nullptr;
}

NamedValue* NamedValueList::Find(const std::string& name)
{
    return const_cast<NamedValue*>(static_cast<const NamedValueList&>(*this).Find(name));
}

NamedValue& NamedValueList::FindOrAdd(const std::string& name)
{
    if (NamedValue* found = Find(name))
        return *found;
    // Growing the vector can invalidate pointers and references from earlier lookups.
    NamedValue& added = Entries.emplace_back();
    added.NameId = Names->FindId(name);
    return added;
}

} // namespace qrn
