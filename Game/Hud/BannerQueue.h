#pragma once
// The running game's banners: requests by BannerDefinition name wait in arrival order and start
// once their definition's channel is free (one banner per channel on screen, channels side by
// side). A starting banner spawns its particle effect at the top centre of the main view, which
// runs on after the banner has gone, and plays its sound unless another banner's sound has
// played since the queue was last empty.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Game/Hud/UIEffectList.h"

namespace qrn {

class BannerDefinition;
class BannerUI;
class MenuComponents;
class ParticleManager;
struct FrameParams;
struct RenderContext;

// One waiting request; header and text arrive localized.
struct BannerEntry
{
    std::string name;
    std::string header;
    std::string text;
};

class BannerQueue
{
public:
    static constexpr const char* kParticleFile = "Effects/ui.pe";

    // `components` is not owned and must outlive the queue.
    explicit BannerQueue(MenuComponents* components);
    ~BannerQueue();
    BannerQueue(const BannerQueue&) = delete;
    BannerQueue& operator=(const BannerQueue&) = delete;

    // A name already queued is ignored; a name on screen only gets its idle time back (a leaving
    // one not even that); a name with no BannerDefinition is ignored and logged once.
    void Show(const std::string& name, const std::string& header, const std::string& text);
    // Drops the queued requests of the name; its banners on screen leave once idle.
    void Hide(const std::string& name);
    // Drops every queued request; every banner on screen leaves once idle.
    void Clear();
    // Queued or on screen, also while the outro plays.
    bool IsShown(const std::string& name) const;
    // Not while a modal menu is up: the owner skips the call.
    void Update(const FrameParams& params);
    // The effects under the banners, on the main view only; the banners in the order they started.
    void Draw(RenderContext& context);

    MenuComponents* components; // not owned
    std::vector<BannerEntry> queue;
    bool soundLatch = false;
    std::vector<std::shared_ptr<BannerUI>> showing;
    std::unordered_set<std::string> busyChannels;
    std::shared_ptr<ParticleManager> particles;
    // Each at its own place, so not moved together.
    UIEffectList effects;
    // Names already reported as having no definition.
    std::unordered_set<std::string> unknownNames;

private:
    // Starts every queued request whose channel is free, in queue order.
    void StartNext();
    void Start(const BannerEntry& entry, const BannerDefinition& definition);
    // Null, logged once per name, when the name has no definition.
    const BannerDefinition* FindDefinition(const std::string& name);
};

} // namespace qrn
