/*
 * Creates, caches and drops shared assets, using a process-wide registry that maps types and kind
 * names to factories. GetAsset looks a key up, has the registered factory build a missing asset,
 * and loads it on the calling thread; LoadAsync runs the same path on a worker and posts the
 * result to the caller's queue. The cache has one lock and the registry its own, taken inside the
 * cache's when GetAsset looks up a type. Kinds must be registered before their assets are first
 * requested.
 */
#include "Framework/Code/Common/Services/AssetHandler.h"

#include "Framework/Code/Common/Services/WorkQueue.h"

#include <deque>
#include <mutex>

namespace qrn {

namespace {

struct TypeRegistry
{
    std::mutex lock;
    // A deque keeps records in place, so pointers handed out stay valid.
    std::deque<AssetTypeRecord> records;
};

TypeRegistry& Registry()
{
    static TypeRegistry registry;
    return registry;
}

} // namespace

AssetHandler::AssetHandler(std::unique_ptr<TextureCache> textures) : textures_(std::move(textures))
{
    cache_.reserve(11);
    cache_.max_load_factor(1.0f);
}

// Assets go before the textures they may hold. The clear also removes entries that someone outside
// still holds; those objects live on until their last holder lets go.
AssetHandler::~AssetHandler()
{
    FlushUnused(ToNumber(AssetPersistence::Forever));
    {
        BusyLock lock(lock_);
        cache_.clear();
    }
    textures_.reset();
}

// Lookup, creation and insertion share one lock, so two threads asking for the same key get one
// object and only the one that inserted it loads it. An asset whose load failed stays cached, and
// later requests return it without trying again.
std::shared_ptr<Asset> AssetHandler::GetAsset(const AssetKey& key)
{
    std::shared_ptr<Asset> asset;
    {
        BusyLock lock(lock_);
        auto it = cache_.find(key);
        if (it != cache_.end())
            return it->second;
        const AssetTypeRecord* record = key.type ? FindAssetType(*key.type) : nullptr;
        if (record == nullptr || !record->factory)
            return nullptr;
        asset = record->factory();
        if (!asset)
            return nullptr;
        // Type and name must be set before the entry is published, as other threads can find it
        // once the lock is released.
        asset->type_ = key.type;
        asset->name_ = key.name;
        cache_.emplace(key, asset);
    }
    // Outside the lock: a load may ask the cache for more (an asset set does).
    asset->Load(key.name.str(), *this);
    return asset;
}

// The job copies the key but refers to the handler and the queue, so both must outlive it.
void AssetHandler::LoadAsyncImpl(const AssetKey& key, std::function<void(std::shared_ptr<Asset>)> deliver,
                                 bool hasCallback, IWorkQueue& queue)
{
    PostToWorker([this, key, deliver = std::move(deliver), hasCallback, &queue] {
        LoadAndNotify(key, deliver, hasCallback, queue);
    });
}

void AssetHandler::LoadAndNotify(const AssetKey& key, const std::function<void(std::shared_ptr<Asset>)>& deliver,
                                 bool hasCallback, IWorkQueue& queue)
{
    std::shared_ptr<Asset> asset = GetAsset(key);
    // Also turns an asset that another thread is still loading into null, as this does not wait
    // for that load.
    if (asset && asset->GetState() != AssetLoaded)
        asset.reset();
    // Both values are copied into the posted call, because it can run after this function has
    // returned; the copy also keeps the asset from being flushed meanwhile.
    if (hasCallback)
        queue.Post([deliver, asset] { deliver(asset); });
}

std::shared_ptr<Asset> AssetHandler::FindLoaded(const AssetKey& key)
{
    BusyLock lock(lock_);
    auto it = cache_.find(key);
    if (it == cache_.end() || !it->second || it->second->GetState() != AssetLoaded)
        return nullptr;
    return it->second;
}

void AssetHandler::ReleaseIfUnused(const AssetKey& key)
{
    BusyLock lock(lock_);
    auto it = cache_.find(key);
    // A count of one means that only the cache holds the asset; a caller still keeping its own
    // pointer prevents the release.
    if (it != cache_.end() && it->second.use_count() == 1)
        cache_.erase(it);
}

// Level 0 drops only Normal assets, 1 also State and High, which share a number, and 2 Forever as
// well. An asset being loaded is safe from this, since the loading call holds a second pointer.
void AssetHandler::FlushUnused(int level)
{
    {
        BusyLock lock(lock_);
        bool erased = true;
        // Assets released by a flushed set go in the same flush.
        while (erased) {
            erased = false;
            for (auto it = cache_.begin(); it != cache_.end();) {
                if (it->second.use_count() == 1 && ToNumber(it->second->GetPersistence()) <= level) {
                    it = cache_.erase(it);
                    erased = true;
                } else {
                    ++it;
                }
            }
        }
    }
    // Runs after the assets are gone, so textures that only they were holding can go too.
    if (textures_)
        textures_->FlushUnusedTextures();
}

size_t AssetHandler::GetCachedCount()
{
    BusyLock lock(lock_);
    return cache_.size();
}

bool AssetHandler::IsCached(const AssetKey& key)
{
    BusyLock lock(lock_);
    return cache_.count(key) != 0;
}

// Compares both type and kind, so a new type under a taken kind name is ignored as well.
void AssetHandler::RegisterAssetType(const std::type_info& type, const char* kind, AssetFactory factory)
{
    TypeRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const AssetTypeRecord& record : r.records)
        if (record.type == &type || record.kind == kind)
            return;
    r.records.push_back(AssetTypeRecord{&type, kind, std::move(factory)});
}

const AssetTypeRecord* AssetHandler::FindAssetType(const std::type_info& type)
{
    TypeRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Falls back to comparing the type_info objects, because one type may be described by more
    // than one of them.
    for (const AssetTypeRecord& record : r.records)
        if (record.type == &type || *record.type == type)
            return &record;
    return nullptr;
}

const AssetTypeRecord* AssetHandler::FindAssetType(const char* kind)
{
    TypeRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (const AssetTypeRecord& record : r.records)
        if (record.kind == kind)
            return &record;
    return nullptr;
}

// Invalidates every record pointer that FindAssetType has returned, so none may be in use by then.
void AssetHandler::ClearAssetTypes()
{
    TypeRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.records.clear();
}

} // namespace qrn
