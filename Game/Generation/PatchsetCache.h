#pragma once
// The loaded patch files and an index of the usable patches of one patch group by room template,
// for the level builder. Patches are handed out as shared pointers that keep their file alive, so
// emptying the caches never leaves a deck with a dangling patch.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/World/Patchset.h"

namespace qrn {

class PatchsetCache
{
public:
    using PatchRef = std::shared_ptr<const Patchset::Patch>;
    using PatchList = std::vector<PatchRef>;

    // The patchset of that name ("Patchsets/" + name + ".le"), read on first use; reader errors
    // pass through.
    std::shared_ptr<Patchset> Get(const std::string& name);
    // Indexes every valid patch of the files of "Patchsets/<group>/", unless the group is indexed
    // already; another group empties both caches first.
    void LoadAll(const std::string& group);
    // Null when the patchset has no patch of that name.
    PatchRef FindPatch(const std::string& patchset, const std::string& patch);
    // The indexed patches of the group for a room template; null when there are none.
    const PatchList* GroupPatches(const std::string& group, mapped_const_string_ref roomTemplate) const;

    void ClearNameCache() { groups_.clear(); }
    void ClearCache() { files_.clear(); }

    // A patch fits its "Room" template: one main layer of the template's tile size, one layer per
    // portal of the template, every tiled layer inside the main one.
    static bool IsValidPatch(const Patchset::Patch& patch);

private:
    std::unordered_map<std::string, std::shared_ptr<Patchset>> files_;
    std::unordered_map<std::string, std::unordered_map<mapped_const_string_ref, PatchList>> groups_;
};

} // namespace qrn
