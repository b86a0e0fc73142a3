#pragma once

#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Core/BusyLock.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/TextureRules.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "Framework/Code/Common/Services/AssetHandler.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qrn {

class IWorkQueue;

// Where a cached name's picture is; the texture itself is held elsewhere.
struct TextureCacheEntry
{
    std::weak_ptr<PhysicalTexture> weakTexture;
    fpRect rect{};
    mapped_const_string_ref name;
};

// Turns texture names into textures: loads each file once while anybody uses it, finds
// pictures inside atlases and applies the texture rules. Any thread may ask; the tables
// are guarded by one busy lock that is never held while a file is read or decoded.
class TextureHandler : public TextureCache
{
public:
    using LoadCallback = std::function<void(const Texture&)>;

    // Reads the texture rules, each starting from the default sampling, and the atlas map;
    // errors of either leave the constructor.
    explicit TextureHandler(const TextureSampling& defaultSampling = TextureSampling{});
    ~TextureHandler() override;
    TextureHandler(const TextureHandler&) = delete;
    TextureHandler& operator=(const TextureHandler&) = delete;

    // The cached texture, or the one loaded now; empty when no rule fits the name or an
    // atlas rule's name is in no atlas, or its atlas lacks it (logged the first time). A
    // trailing ".png" (any case) is ignored.
    Texture GetTexture(std::string_view name);
    // The cached texture without loading; empty when not cached. An entry whose texture
    // is gone gives a handle without physical texture but with rect and name.
    Texture FindTexture(std::string_view name);
    // Gets the texture on the worker queue and calls back (unless the callback is empty)
    // through the result queue.
    void LoadTextureAsync(std::string_view name, LoadCallback callback, IWorkQueue& resultQueue);
    void LoadTextureJob(const std::string& name, const LoadCallback& callback, IWorkQueue& resultQueue);
    // Unloads the handle's texture when the handle and the handler are its only holders;
    // the handle is then emptied. Otherwise nothing happens.
    void ReleaseTexture(Texture& handle);
    // Drops every texture nobody else holds and the cache entries of gone textures.
    void FlushUnused();
    void FlushUnusedTextures() override { FlushUnused(); }
    void LogTextures();

    static std::string_view StripPngExtension(std::string_view name);
    Texture LookupCached(std::string_view key);
    // Loads one texture file and enters it in the tables; the first of two threads
    // loading the same name wins and both get its texture. A file still loaded is returned
    // without decoding it again.
    Texture LoadTextureFile(const TextureRule& rule, const std::string& name);

    // Atlases.
    void ScanTextureFiles();
    // Reads "<atlasPath>.txt" and loads the atlas image. Without a target the pictures go
    // to the cache; with one, into the set.
    void LoadAtlas(TextureSet* target, const std::string& atlasPath, const TextureRule& rule);
    // The pictures of an "atlas.lst".
    std::unique_ptr<TextureSet> LoadAtlasList(const std::string& listPath);
    // Flags of LoadFolder.
    enum FolderFlags : int
    {
        FolderFullNames = 0x1,
        FolderKeepExtension = 0x2,
        FolderRelativeNames = 0x4,
    };
    // Every texture of the folder and its sub-folders, files and atlas-packed names.
    std::unique_ptr<TextureSet> LoadFolder(const std::string& folder, int flags);

    const TextureRuleTable& GetRules() const { return *rules_; }
    // The atlas the map files place a name in; false when they do not list it.
    bool FindAtlasName(std::string_view name, std::string_view& atlas) const;
    const std::vector<std::string_view>* FindFolderNames(std::string_view folder) const;
    size_t GetCachedCount();
    // How many texture files were loaded (decoded) so far.
    size_t GetFileLoadCount() const { return fileLoads_.load(std::memory_order_relaxed); }

private:
    // Remembers (and logs, the first time) a name the atlas map lists but its atlas lacks.
    void NoteMissingAtlasName(std::string_view listed, const std::string& atlasPath);

    std::unique_ptr<TextureRuleTable> rules_;
    // Both indexes point into these; the vector is sized once and never grows.
    std::vector<std::string> mapFileBuffers_;
    HashMapRH<std::string_view, std::string_view> atlasIndex_;
    std::unordered_map<std::string_view, std::vector<std::string_view>> folderIndex_;
    std::unordered_map<mapped_const_string_ref, std::shared_ptr<PhysicalTexture>, MappedStringRefHash> loadedTextures_;
    // Keys point into interned text or into mapFileBuffers_.
    std::unordered_map<std::string_view, TextureCacheEntry> textureCache_;
    // Names of atlasIndex_ that their atlas did not hold: asking again loads nothing.
    std::unordered_set<std::string_view> missingAtlasNames_;
    BusyCriticalSection lock_;
    std::atomic<size_t> fileLoads_{0};
};

// The handler's texture cache, which must be a TextureHandler.
TextureHandler& GetTextureHandler(AssetHandler& handler);

// Cached only: a texture the asset sets have not loaded yet, or no handler, gives an empty texture
// that draws nothing.
Texture FindCachedTexture(TextureHandler* textures, std::string_view name);
// Releases a texture found so (an empty one is only cleared) and leaves it empty.
void ReleaseCachedTexture(TextureHandler* textures, Texture& texture);

} // namespace qrn
