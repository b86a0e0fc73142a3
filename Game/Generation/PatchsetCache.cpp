/*
 * Reads patch files on demand and indexes the valid patches of a group by room template. LoadAll
 * fetches its files through Get, so they land in files_, and puts the patches that pass
 * IsValidPatch into groups_. GroupPatches only reads that index, so it returns null until LoadAll
 * has run for the group. FindPatch goes straight to a file and skips the validity test.
 */
#include "Game/Generation/PatchsetCache.h"

#include <algorithm>
#include <set>

#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Battle/RoomTemplate.h"
#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

namespace {

constexpr const char* kPatchsetFolder = "Patchsets";
constexpr const char* kPatchsetExtension = ".le";
// One block of a room template is this many tiles; a room's tiles share their border cells.
constexpr std::int32_t kTilesPerBlock = 3;

} // namespace

std::shared_ptr<Patchset> PatchsetCache::Get(const std::string& name)
{
    const auto found = files_.find(name);
    if (found != files_.end())
        return found->second;
    // The file is stored only once it is built, so a constructor that throws leaves no entry
    // behind and the next call tries again.
    auto patchset = std::make_shared<Patchset>(std::string(kPatchsetFolder) + "/" + name + kPatchsetExtension);
    files_.emplace(name, patchset);
    return patchset;
}

void PatchsetCache::LoadAll(const std::string& group)
{
    const auto indexed = groups_.find(group);
    // A group whose index came out empty is scanned again on the next call.
    if (indexed != groups_.end() && !indexed->second.empty())
        return;
    ClearNameCache();
    ClearCache();
    // The reference stays good through the loop because Get adds to files_ and not to groups_.
    std::unordered_map<mapped_const_string_ref, PatchList>& index = groups_[group];
    std::vector<std::string> files;
    FileHandler::ListFiles(FileHandler::ContentRoot, files,
                           JoinPath(kPatchsetFolder, const_string_range::FromString(group)),
                           (std::string("*") + kPatchsetExtension).c_str(), 1);
    for (const std::string& file : files) {
        const const_string_range stem = GetFileStem(const_string_range::FromString(file));
        // Get puts the folder and extension back, so the name is just the group joined with the
        // stem.
        const std::shared_ptr<Patchset> patchset = Get(JoinPath(const_string_range::FromString(group), stem));
        // The reader keeps patches by name; the name order makes the index the same on every run.
        std::vector<const Patchset::Patch*> patches;
        for (const auto& [name, patch] : patchset->Patches)
            patches.push_back(&patch);
        std::sort(patches.begin(), patches.end(),
                  [](const Patchset::Patch* a, const Patchset::Patch* b) { return a->Name < b->Name; });
        for (const Patchset::Patch* patch : patches) {
            // The reference shares ownership of the whole patchset while pointing at one patch
            // inside it, so nothing is copied.
            if (IsValidPatch(*patch))
                index[patch->Room].push_back(PatchRef(patchset, patch));
        }
    }
}

PatchsetCache::PatchRef PatchsetCache::FindPatch(const std::string& patchset, const std::string& patch)
{
    const std::shared_ptr<Patchset> file = Get(patchset);
    const Patchset::Patch* found = file->FindPatch(patch);
    return found == nullptr ? nullptr : PatchRef(file, found);
}

// The list lives inside groups_, so the pointer is good only until ClearNameCache or a LoadAll
// that rebuilds the index; copies of its PatchRefs last longer.
const PatchsetCache::PatchList* PatchsetCache::GroupPatches(const std::string& group,
                                                            mapped_const_string_ref roomTemplate) const
{
    const auto indexed = groups_.find(group);
    if (indexed == groups_.end())
        return nullptr;
    const auto found = indexed->second.find(roomTemplate);
    return found == indexed->second.end() || found->second.empty() ? nullptr : &found->second;
}

bool PatchsetCache::IsValidPatch(const Patchset::Patch& patch)
{
    const RoomTemplate* templ = TableOf<RoomTemplate>().Find(patch.Room.c_str());
    if (templ == nullptr)
        return false;
    const Patchset::Layer* main = nullptr;
    for (const std::shared_ptr<Patchset::Layer>& layer : patch.Layers) {
        // When several layers qualify, the last one is the main layer.
        if (layer->Depth == 0.0f && layer->Portal == 0)
            main = layer.get();
    }
    if (main == nullptr)
        return false;
    std::set<PortalMask> portals;
    for (const std::shared_ptr<Patchset::Layer>& layer : patch.Layers) {
        if (layer->Portal == 0)
            continue;
        const auto matches = std::count_if(templ->Portals.begin(), templ->Portals.end(),
                                           [&](const RoomTemplatePortal& p) { return p.Mask == layer->Portal; });
        // Each portal layer must match exactly one template portal, and no two layers may share a
        // mask. With the size test below this pairs them one to one: masks 1 and 2 against a
        // template with 1, 2 and 4 pass here but fail there.
        if (matches != 1 || !portals.insert(layer->Portal).second)
            return false;
    }
    if (portals.size() != templ->Portals.size())
        return false;
    // The extra tile closes the last block: a template 2 blocks wide needs 3 * 2 + 1 = 7 tiles.
    if (main->MapSize.x != kTilesPerBlock * templ->Width + 1 || main->MapSize.y != kTilesPerBlock * templ->Height + 1)
        return false;
    for (const std::shared_ptr<Patchset::Layer>& layer : patch.Layers) {
        if (!layer->Tiles)
            continue;
        const iVector2 lo = layer->TileOffset;
        const iVector2 hi = layer->TileOffset + layer->MapSize;
        const iVector2 mainHi = main->TileOffset + main->MapSize;
        // The upper corner is exclusive. In a main layer from 0 to 7, a 3-tile layer at 4 ends at
        // 7 and fits, while one at 5 ends at 8 and is rejected.
        if (lo.x < main->TileOffset.x || lo.y < main->TileOffset.y || hi.x > mainHi.x || hi.y > mainHi.y)
            return false;
    }
    return true;
}

} // namespace qrn
