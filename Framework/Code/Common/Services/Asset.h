#pragma once

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace qrn {

class AssetHandler;

enum AssetState : int32_t
{
    AssetCreated = 0,
    AssetLoading = 1,
    AssetLoaded = 2,
    AssetMissing = 3
};
// How long the cache keeps an asset nobody holds; any other word is Normal.
#define QRN_ASSET_PERSISTENCE_WORDS(X)                                                                                 \
    X(Normal, 0, "normal")                                                                                             \
    X(State, 1, "state")                                                                                               \
    X(High, 1, "high")                                                                                                 \
    X(Forever, 2, "forever")
QRN_VOCABULARY(AssetPersistence, int32_t, QRN_ASSET_PERSISTENCE_WORDS)

AssetPersistence ParseAssetPersistence(const char* text);

// Base of every cached asset. The cache fills in type and name before Load.
class Asset : public std::enable_shared_from_this<Asset>
{
public:
    Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    virtual ~Asset();

    // Reads the asset's files; sets Loading first and Loaded at the end.
    virtual void Load(const std::string& name, AssetHandler& handler) = 0;

    const std::type_info* GetType() const { return type_; }
    mapped_const_string_ref GetName() const { return name_; }
    AssetState GetState() const { return state_.load(std::memory_order_acquire); }
    void SetState(AssetState state) { state_.store(state, std::memory_order_release); }
    AssetPersistence GetPersistence() const { return persistence_.load(std::memory_order_acquire); }
    void SetPersistence(AssetPersistence level) { persistence_.store(level, std::memory_order_release); }

private:
    friend class AssetHandler;
    const std::type_info* type_ = nullptr;
    mapped_const_string_ref name_;
    // Read by the main thread while the worker loads.
    std::atomic<AssetState> state_{AssetCreated};
    std::atomic<AssetPersistence> persistence_{AssetPersistence::Normal};
};

// An asset's identity: its type and interned name, compared as pointers.
struct AssetKey
{
    const std::type_info* type = nullptr;
    mapped_const_string_ref name;

    AssetKey() = default;
    AssetKey(const std::type_info& t, mapped_const_string_ref n) : type(&t), name(n) {}
    bool operator==(const AssetKey& other) const { return type == other.type && name == other.name; }
};

struct AssetKeyHash
{
    size_t operator()(const AssetKey& key) const;
};

} // namespace qrn
