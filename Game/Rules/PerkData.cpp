#include "Game/Rules/PerkData.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Battle/PerkDefinition.h"

namespace qrn {

std::shared_ptr<PerkData> PerkData::Create(mapped_const_string_ref name)
{
    if (PerkDefinition::Find(name.c_str()) == nullptr)
        return nullptr;
    return std::make_shared<PerkData>(name);
}

PerkData::PerkData(mapped_const_string_ref name_) : name(name_) {}

PerkData::~PerkData() = default;

void PerkData::Write(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteCString(name.c_str());
}

void PerkData::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    name = archive.ReadInternedString();
}

} // namespace qrn
