#pragma once

#include "Framework/Code/Common/Core/BusyLock.h"
#include "Framework/Code/Common/Services/Asset.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace qrn {

class AssetSet;
class IWorkQueue;
class SpriteManager;
class TextureHandler;

// Factory of a registered asset kind: a new object under a shared pointer.
using AssetFactory = std::function<std::shared_ptr<Asset>()>;

struct AssetTypeRecord {
    const std::type_info* type;
    std::string kind;
    AssetFactory factory;
};

// Keeps every loaded asset once, by type and interned name. The first request
// makes and loads the asset on the calling thread; flushes drop what only
// the cache still holds, as far as the level allows.
class AssetHandler {
public:
    AssetHandler();
    // Flushes everything (level 2); the texture part goes last.
    ~AssetHandler();
    AssetHandler(const AssetHandler&) = delete;
    AssetHandler& operator=(const AssetHandler&) = delete;

    // Empty when the type is not registered. Returns the asset in whatever
    // state its load left it (a load running on another thread: Loading).
    std::shared_ptr<Asset> GetAsset(const AssetKey& key);
    template <class T> std::shared_ptr<T> Get(mapped_const_string_ref name) {
        return std::static_pointer_cast<T>(GetAsset(AssetKey(typeid(T), name)));
    }
    std::shared_ptr<SpriteManager> GetSpriteManager(mapped_const_string_ref name);
    std::shared_ptr<AssetSet> GetAssetSet(mapped_const_string_ref name);

    // Loads on the worker queue; the callback gets the asset (null unless it
    // ended Loaded) through the given queue.
    template <class T>
    void LoadAsync(mapped_const_string_ref name, std::function<void(std::shared_ptr<const T>)> callback,
                   IWorkQueue& queue) {
        LoadAsyncImpl(AssetKey(typeid(T), name), [callback = std::move(callback)](std::shared_ptr<Asset> asset) {
            if (callback)
                callback(std::static_pointer_cast<const T>(asset));
        }, static_cast<bool>(callback), queue);
    }
    void LoadAssetSetAsync(mapped_const_string_ref name, std::function<void(std::shared_ptr<const AssetSet>)> callback,
                           IWorkQueue& queue);

    void ReleaseIfUnused(const AssetKey& key);
    // Drops unheld assets of persistence <= level, repeating until nothing
    // more goes, then the unused textures.
    void FlushUnused(int level);
    size_t GetCachedCount();
    bool IsCached(const AssetKey& key);

    TextureHandler& GetTextureHandler() { return *textures_; }

    // A second registration of a type or kind name keeps the first.
    static void RegisterAssetType(const std::type_info& type, const char* kind, AssetFactory factory);
    template <class T> static void RegisterAssetType(const char* kind) {
        RegisterAssetType(typeid(T), kind, [] { return std::static_pointer_cast<Asset>(std::make_shared<T>()); });
    }
    static void RegisterAssetSetType();
    static void RegisterFontType();
    static void RegisterParticleSetType();
    static void RegisterCharacterType();
    static void RegisterSpriteSetType();
    // The five engine kinds in start-up order: AssetSet, Font, ParticleSet,
    // Character, SpriteSet.
    static void RegisterEngineAssetTypes();
    static const AssetTypeRecord* FindAssetType(const std::type_info& type);
    static const AssetTypeRecord* FindAssetType(const char* kind);
    static void ResetAssetTypesForTests();

private:
    void LoadAsyncImpl(const AssetKey& key, std::function<void(std::shared_ptr<Asset>)> deliver, bool hasCallback,
                       IWorkQueue& queue);
    void LoadAndNotify(const AssetKey& key, const std::function<void(std::shared_ptr<Asset>)>& deliver,
                       bool hasCallback, IWorkQueue& queue);

    // Built first and destroyed last.
    std::unique_ptr<TextureHandler> textures_;
    std::unordered_map<AssetKey, std::shared_ptr<Asset>, AssetKeyHash> cache_;
    BusyCriticalSection lock_;
};

} // namespace qrn
