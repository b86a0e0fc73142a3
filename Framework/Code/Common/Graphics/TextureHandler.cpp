/*
 * Turns a name into a texture by trying the cache, then the rules, then loading either one file or
 * the whole atlas that lists the name. loadedTextures_ owns textures, while textureCache_ maps
 * names to weak references with a rectangle, so a cache entry can outlive its texture. The
 * constructor reads the rules and the atlas map, which GetTexture then consults without the lock.
 * Files are loaded outside the lock, and releasing and flushing rely on reference counts read
 * under it.
 */
#include "Framework/Code/Common/Graphics/TextureHandler.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include <utility>

namespace qrn {

TextureHandler::TextureHandler(const TextureSampling& defaultSampling)
    : rules_(std::make_unique<TextureRuleTable>(defaultSampling)), atlasIndex_(0, 0.9f)
{
    // The table must already hold its default sampling, because each rule read here copies it as a
    // starting point.
    LoadTextureDefinitions(*rules_);
    ScanTextureFiles();
}

TextureHandler::~TextureHandler() = default;

TextureHandler& GetTextureHandler(AssetHandler& handler)
{
    auto* textures = dynamic_cast<TextureHandler*>(handler.GetTextureCache());
    QRN_ASSERT(textures != nullptr, "the asset handler was made without a TextureHandler");
    return *textures;
}

Texture FindCachedTexture(TextureHandler* textures, std::string_view name)
{
    return textures != nullptr ? textures->FindTexture(name) : Texture{};
}

void ReleaseCachedTexture(TextureHandler* textures, Texture& texture)
{
    if (textures != nullptr && texture.physical)
        textures->ReleaseTexture(texture);
    texture = Texture{};
}

std::string_view TextureHandler::StripPngExtension(std::string_view name)
{
    constexpr std::string_view kPng = ".png";
    if (name.size() < kPng.size())
        return name;
    const std::string_view tail = name.substr(name.size() - kPng.size());
    for (size_t i = 0; i < kPng.size(); ++i) {
        const char c = tail[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kPng[i])
            return name;
    }
    // Only one suffix goes: "a.png.PNG" becomes "a.png", and ".png" becomes an empty name. The
    // result is a view into the caller's text.
    return name.substr(0, name.size() - kPng.size());
}

Texture TextureHandler::LookupCached(std::string_view key)
{
    BusyLock lock(lock_);
    if (textureCache_.empty())
        return Texture{};
    const auto it = textureCache_.find(key);
    if (it == textureCache_.end())
        return Texture{};
    Texture texture;
    // Taken under the lock, so a handle made here is counted before ReleaseTexture makes its final
    // check. A null result still leaves rect and name filled, hence callers test physical.
    texture.physical = it->second.weakTexture.lock();
    texture.rect = it->second.rect;
    texture.name = it->second.name;
    return texture;
}

Texture TextureHandler::FindTexture(std::string_view name)
{
    return LookupCached(StripPngExtension(name));
}

Texture TextureHandler::GetTexture(std::string_view name)
{
    const std::string_view key = StripPngExtension(name);
    Texture cached = LookupCached(key);
    if (cached.physical)
        return cached;
    const TextureRule* rule = FindTextureRule(*rules_, key);
    if (rule == nullptr)
        return Texture{};
    if (rule->atlas) {
        const auto indexed = atlasIndex_.find(key);
        if (indexed == atlasIndex_.end())
            return Texture{};
        // The map's own text: it lives as long as the handler.
        const std::string_view listed = indexed->first;
        {
            // Without this check, each request for a name its atlas lacks would load the atlas
            // again.
            BusyLock lock(lock_);
            if (missingAtlasNames_.contains(listed))
                return Texture{};
        }
        // The asked name's rule loads the whole atlas: its sampling and its scale.
        const std::string atlasPath = "Atlases/" + std::string(indexed->second);
        LoadAtlas(nullptr, atlasPath, *rule);
        // With no target set, the atlas pictures went to the cache, so the same name is looked up
        // there once more.
        Texture texture = FindTexture(key);
        if (!texture.physical)
            NoteMissingAtlasName(listed, atlasPath);
        return texture;
    }
    return LoadTextureFile(*rule, std::string(key));
}

void TextureHandler::NoteMissingAtlasName(std::string_view listed, const std::string& atlasPath)
{
    bool added = false;
    {
        BusyLock lock(lock_);
        // The set keeps a view, not a copy, so listed must be the atlas index's own text. Only the
        // thread whose insert succeeds logs, and it does so after the lock is gone.
        added = missingAtlasNames_.insert(listed).second;
    }
    if (added)
        LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                atlasPath + ".txt: no picture \"" + std::string(listed) +
                    "\", which the atlas map places in this atlas; the name gives no texture");
}

Texture TextureHandler::LoadTextureFile(const TextureRule& rule, const std::string& name)
{
    // A file still loaded is not decoded again.
    std::shared_ptr<PhysicalTexture> loaded;
    {
        BusyLock lock(lock_);
        const auto it = loadedTextures_.find(mapped_const_string_ref::InternString(name));
        if (it != loadedTextures_.end())
            loaded = it->second;
    }
    if (loaded)
        return Texture::FromPhysical(loaded);
    std::shared_ptr<PhysicalTexture> texture = LoadPhysicalTexture(rule.sampling, name, 1.0f);
    fileLoads_.fetch_add(1, std::memory_order_relaxed);
    if (!texture)
        return Texture{};
    const mapped_const_string_ref key = mapped_const_string_ref::InternString(texture->name);
    {
        BusyLock lock(lock_);
        auto [it, added] = loadedTextures_.try_emplace(key, texture);
        if (!added) {
            // Another thread loaded the same name meanwhile: everybody shares its texture.
            texture = it->second;
        } else {
            // Assignment replaces an entry left behind by a released texture. The key views
            // interned text, so it does not depend on the texture's life.
            textureCache_[std::string_view(key)] =
                TextureCacheEntry{texture, fpRect{0.0f, 0.0f, texture->width, texture->height}, key};
        }
    }
    return Texture::FromPhysical(texture);
}

void TextureHandler::LoadTextureAsync(std::string_view name, LoadCallback callback, IWorkQueue& resultQueue)
{
    // The name is copied because the caller's text may be gone when the worker runs. The handler
    // and resultQueue are captured by address, so both must outlive the job.
    PostToWorker([this, name = std::string(name), callback = std::move(callback), &resultQueue] {
        LoadTextureJob(name, callback, resultQueue);
    });
}

void TextureHandler::LoadTextureJob(const std::string& name, const LoadCallback& callback, IWorkQueue& resultQueue)
{
    Texture texture = GetTexture(name);
    // A failed load calls back too, with an empty texture. The posted copy keeps a loaded texture
    // alive until the callback has run.
    if (callback)
        resultQueue.Post([callback, texture] { callback(texture); });
}

void TextureHandler::ReleaseTexture(Texture& handle)
{
    // Two holders: this handle and the loaded-texture table.
    if (!handle.physical || handle.physical.use_count() != 2)
        return;
    std::shared_ptr<PhysicalTexture> dying;
    {
        BusyLock lock(lock_);
        const auto it = loadedTextures_.find(mapped_const_string_ref::InternString(handle.physical->name));
        // Emptying the handle, after its name has been read, lowers the count from 2 to 1. If
        // another thread obtained the texture since the first test, the count is still above 1 and
        // the texture stays loaded.
        handle = Texture{};
        if (it != loadedTextures_.end() && it->second.use_count() == 1) {
            dying = std::move(it->second);
            loadedTextures_.erase(it);
        }
    }
    // The texture goes here, outside the lock.
}

void TextureHandler::FlushUnused()
{
    BusyLock lock(lock_);
    // Owners go first: dropping the last strong reference is what makes the cache entries expire
    // for the second loop.
    for (auto it = loadedTextures_.begin(); it != loadedTextures_.end();) {
        if (it->second.use_count() == 1)
            it = loadedTextures_.erase(it);
        else
            ++it;
    }
    for (auto it = textureCache_.begin(); it != textureCache_.end();) {
        if (it->second.weakTexture.expired())
            it = textureCache_.erase(it);
        else
            ++it;
    }
}

void TextureHandler::LogTextures()
{
    // The walk is kept for a debugger's breakpoint; the log shows no line per texture.
    BusyLock lock(lock_);
    size_t count = 0;
    for (const auto& entry : loadedTextures_)
        count += entry.second ? 1 : 0;
    static_cast<void>(count);
}

size_t TextureHandler::GetCachedCount()
{
    BusyLock lock(lock_);
    return loadedTextures_.size();
}

} // namespace qrn
