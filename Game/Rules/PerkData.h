#pragma once
// A perk a unit holds, with the state its rules keep. The perk kinds derive from it and extend its
// block; until they are registered, every name with a perk definition makes a plain one.
#include <memory>

#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class InputArchive;
class OutputArchive;

class PerkData
{
public:
    // Null for a name without a perk definition.
    static std::shared_ptr<PerkData> Create(mapped_const_string_ref name);

    explicit PerkData(mapped_const_string_ref name);
    virtual ~PerkData();

    // Version 0: the name.
    virtual void Write(OutputArchive& archive) const;
    virtual void Read(InputArchive& archive);

    mapped_const_string_ref name;
};

} // namespace qrn
