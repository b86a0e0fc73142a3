/*
 * Fills and searches the name-to-definition map of one particle file. Load sets the asset state
 * around LoadFromRoot, which sizes the map, interns the names and reads the definitions one after
 * another through one shared read context. Find and Contains both go through FindOrNull, which
 * walks a single hash bucket by hand so that a query interns no string.
 */
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"

#include <cmath>
#include <cstring>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"

namespace qrn {

namespace {

constexpr std::size_t kInitialBuckets = 11;

} // namespace

ParticleDefinitionTable::ParticleDefinitionTable() : definitions_(kInitialBuckets)
{
    definitions_.max_load_factor(1.0f);
}

void ParticleDefinitionTable::Load(const std::string& name, AssetHandler&)
{
    SetState(AssetLoading);
    try {
        Xml::FileDocument document(name, FileHandler::ContentRoot);
        LoadFromRoot(document.Root(), name);
    } catch (...) {
        SetState(AssetMissing);
        throw;
    }
    SetState(AssetLoaded);
}

void ParticleDefinitionTable::LoadFromRoot(pugi::xml_node root, const std::string& fileName)
{
    const auto nodes = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    // Sized from the child count before the first insert, so filling an empty table needs no
    // further rehash. Nodes of other kinds are counted too, which only makes the table roomier.
    definitions_.rehash(
        static_cast<std::size_t>(std::ceil(static_cast<double>(nodes) / definitions_.max_load_factor())));
    ParticleReadContext context;
    context.fileName = fileName;
    for (pugi::xml_node element : root.children("ParticleEffect")) {
        const mapped_const_string_ref key = mapped_const_string_ref::Intern(element.child("Name").text().get());
        // Must come before try_emplace, which would hand back the existing entry and let Read run
        // over it.
        if (definitions_.contains(key))
            ThrowAssertReleaseError(std::string("Duplicate particle definition: ") + key.c_str());
        definitions_.try_emplace(key).first->second.Read(element, context);
    }
}

const ParticleEffectDefinition* ParticleDefinitionTable::FindOrNull(std::string_view name) const
{
    if (definitions_.bucket_count() == 0)
        return nullptr;
    const std::string key(name);
    // Finds the right bucket only while MappedStringRefHash yields the same number as HashCString
    // for the same text.
    const std::size_t bucket = HashCString(key.c_str()) % definitions_.bucket_count();
    for (auto it = definitions_.begin(bucket); it != definitions_.end(bucket); ++it) {
        if (std::strcmp(it->first.c_str(), key.c_str()) == 0)
            return &it->second;
    }
    return nullptr;
}

const ParticleEffectDefinition& ParticleDefinitionTable::Find(std::string_view name) const
{
    const ParticleEffectDefinition* definition = FindOrNull(name);
    if (definition == nullptr)
        ThrowAssertReleaseError("Missing particle definition: " + std::string(name));
    return *definition;
}

bool ParticleDefinitionTable::Contains(std::string_view name) const
{
    return FindOrNull(name) != nullptr;
}

} // namespace qrn
