#pragma once
// Asset of kind "ParticleSet": the root definitions of one particle file (".pe") by name.
#include <string>
#include <string_view>
#include <unordered_map>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Services/Asset.h"

namespace qrn {

class ParticleDefinitionTable : public Asset
{
public:
    using Map = std::unordered_map<mapped_const_string_ref, ParticleEffectDefinition, MappedStringRefHash>;

    ParticleDefinitionTable();

    // Reads the file through the file layer. Any error marks the asset missing before it travels
    // on, so later users see a broken table instead of a half-read one.
    void Load(const std::string& name, AssetHandler& handler) override;
    // Reads a parsed document's root; the name is used in errors.
    void LoadFromRoot(pugi::xml_node root, const std::string& fileName);

    // AssertReleaseError "Missing particle definition: " for a name the table does not hold.
    const ParticleEffectDefinition& Find(std::string_view name) const;
    bool Contains(std::string_view name) const;
    std::size_t GetCount() const { return definitions_.size(); }
    const Map& GetDefinitions() const { return definitions_; }

private:
    const ParticleEffectDefinition* FindOrNull(std::string_view name) const;

    Map definitions_;
};

} // namespace qrn
