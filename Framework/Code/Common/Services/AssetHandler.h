#pragma once

#include "Framework/Code/Common/Core/BusyLock.h"
#include "Framework/Code/Common/Services/Asset.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace qrn {

class IWorkQueue;
class SpriteManager;

// Factory of a registered asset kind: a new object under a shared pointer.
using AssetFactory = std::function<std::shared_ptr<Asset>()>;

struct AssetTypeRecord
{
    const std::type_info* type;
    std::string kind;
    AssetFactory factory;
};

// The texture cache the asset cache owns: built before the assets and dropped
// after them, flushed after every asset flush. The graphics library's
// TextureHandler is the one the program uses.
class TextureCache
{
public:
    virtual ~TextureCache() = default;
    // Drops the textures that only this cache still holds.
    virtual void FlushUnusedTextures() = 0;
};

// Keeps every loaded asset once, by type and interned name. The first request
// makes and loads the asset on the calling thread; flushes drop what only
// the cache still holds, as far as the level allows.
class AssetHandler
{
public:
    // The program's handler owns a TextureHandler; one made without a
    // texture cache serves assets only (asset sets that list textures need one).
    explicit AssetHandler(std::unique_ptr<TextureCache> textures = nullptr);
    // Flushes everything (level 2); the texture part goes last.
    ~AssetHandler();
    AssetHandler(const AssetHandler&) = delete;
    AssetHandler& operator=(const AssetHandler&) = delete;

    // Empty when the type is not registered. Returns the asset in whatever
    // state its load left it (a load running on another thread: Loading).
    std::shared_ptr<Asset> GetAsset(const AssetKey& key);
    template <class T>
    std::shared_ptr<T> Get(mapped_const_string_ref name)
    {
        return std::static_pointer_cast<T>(GetAsset(AssetKey(typeid(T), name)));
    }

    // Loads on the worker queue; the callback gets the asset (null unless it
    // ended Loaded) through the given queue.
    template <class T>
    void LoadAsync(mapped_const_string_ref name, std::function<void(std::shared_ptr<const T>)> callback,
                   IWorkQueue& queue)
    {
        LoadAsyncImpl(
            AssetKey(typeid(T), name),
            [callback = std::move(callback)](std::shared_ptr<Asset> asset) {
                if (callback)
                    callback(std::static_pointer_cast<const T>(asset));
            },
            static_cast<bool>(callback), queue);
    }

    // The cached asset when its load has finished; never starts a load.
    std::shared_ptr<Asset> FindLoaded(const AssetKey& key);
    // The sprite set of that name when it is loaded, else empty. Defined beside the sprite set
    // type in the graphics library, which is the only one that can name it.
    std::shared_ptr<SpriteManager> FindLoadedSpriteManager(mapped_const_string_ref name);

    void ReleaseIfUnused(const AssetKey& key);
    // Drops unheld assets of persistence <= level, repeating until nothing
    // more goes, then the unused textures.
    void FlushUnused(int level);
    size_t GetCachedCount();
    bool IsCached(const AssetKey& key);

    // Null when the handler was made without one.
    TextureCache* GetTextureCache() { return textures_.get(); }

    // A second registration of a type or kind name keeps the first.
    static void RegisterAssetType(const std::type_info& type, const char* kind, AssetFactory factory);
    template <class T>
    static void RegisterAssetType(const char* kind)
    {
        RegisterAssetType(typeid(T), kind, [] { return std::static_pointer_cast<Asset>(std::make_shared<T>()); });
    }
    static const AssetTypeRecord* FindAssetType(const std::type_info& type);
    static const AssetTypeRecord* FindAssetType(const char* kind);
    // Forgets every registered kind: the end of a run.
    static void ClearAssetTypes();

private:
    void LoadAsyncImpl(const AssetKey& key, std::function<void(std::shared_ptr<Asset>)> deliver, bool hasCallback,
                       IWorkQueue& queue);
    void LoadAndNotify(const AssetKey& key, const std::function<void(std::shared_ptr<Asset>)>& deliver,
                       bool hasCallback, IWorkQueue& queue);

    // Built first and destroyed last.
    std::unique_ptr<TextureCache> textures_;
    std::unordered_map<AssetKey, std::shared_ptr<Asset>, AssetKeyHash> cache_;
    BusyCriticalSection lock_;
};

} // namespace qrn
