/*
 * Each request travels from queue to showing: StartNext turns it into a BannerUI when its channel
 * is free, and Update takes that banner out again once it reports closed. StartNext runs after a
 * request is queued and after an update in which a banner closed, the two moments when something
 * may be able to start. A channel is looked up from the definition by name, so entries and banners
 * carry only the name. busyChannels is scratch state that StartNext rebuilds, while soundLatch
 * lasts across calls until nothing is queued or showing.
 */
#include "Game/Hud/BannerQueue.h"

#include <algorithm>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Definitions/Base/BannerDefinition.h"
#include "Game/Hud/BannerUI.h"

namespace qrn {

BannerQueue::BannerQueue(MenuComponents* components) : components(components)
{
    if (components != nullptr && components->assets != nullptr)
        particles = std::make_shared<ParticleManager>(components->assets, kParticleFile);
    effects.manager = particles.get();
}

BannerQueue::~BannerQueue()
{
    // The effects go before the manager that created them, because effects.manager is only a plain
    // pointer into particles.
    effects.effects.clear();
    showing.clear();
    particles.reset();
}

const BannerDefinition* BannerQueue::FindDefinition(const std::string& name)
{
    const BannerDefinition* definition = BannerDefinition::Find(name);
    // Names come from data (the "ShowBanner" script node and event actions): a misspelt one must
    // not end the game.
    if (definition == nullptr && unknownNames.insert(name).second)
        LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                "banners: '" + name + "' is not a banner of Definitions/banners.xml; it is not shown");
    return definition;
}

void BannerQueue::Show(const std::string& name, const std::string& header, const std::string& text)
{
    if (std::any_of(queue.begin(), queue.end(), [&](const BannerEntry& e) { return e.name == name; }))
        return;
    const BannerDefinition* definition = FindDefinition(name);
    if (definition == nullptr)
        return;
    const auto on = std::find_if(showing.begin(), showing.end(),
                                 [&](const std::shared_ptr<BannerUI>& banner) { return banner->name == name; });
    if (on != showing.end()) {
        // A leaving banner is not called back.
        if ((*on)->time >= 0.0f)
            (*on)->time = definition->Life;
        // A match on screen ends the call even while that banner is leaving, so the request is
        // dropped and not kept for after the outro. The new header and text are dropped too.
        return;
    }
    queue.push_back({name, header, text});
    // With a free channel the entry leaves the queue again within this call; otherwise it waits
    // for a banner to close.
    StartNext();
}

void BannerQueue::Hide(const std::string& name)
{
    std::erase_if(queue, [&](const BannerEntry& e) { return e.name == name; });
    // Zeroing the time, and not removing the banner, lets an intro play to its end: BannerUI
    // counts only in "idle" and then asks to close by itself. A negative time marks a banner
    // already leaving, which stays untouched.
    for (const std::shared_ptr<BannerUI>& banner : showing) {
        if (banner->name == name && banner->time >= 0.0f)
            banner->time = 0.0f;
    }
}

void BannerQueue::Clear()
{
    queue.clear();
    for (const std::shared_ptr<BannerUI>& banner : showing) {
        if (banner->time >= 0.0f)
            banner->time = 0.0f;
    }
}

bool BannerQueue::IsShown(const std::string& name) const
{
    return std::any_of(queue.begin(), queue.end(), [&](const BannerEntry& e) { return e.name == name; }) ||
           std::any_of(showing.begin(), showing.end(),
                       [&](const std::shared_ptr<BannerUI>& banner) { return banner->name == name; });
}

void BannerQueue::StartNext()
{
    busyChannels.clear();
    for (const std::shared_ptr<BannerUI>& banner : showing) {
        if (const BannerDefinition* definition = FindDefinition(banner->name))
            busyChannels.insert(definition->Channel);
    }
    // The index moves on only past a blocked entry, since erasing shifts the next one into place.
    // With A and B on channel 1 and C on channel 2, all free, A starts, B is skipped at index 0, C
    // starts from index 1, and B is left waiting.
    for (size_t i = 0; i < queue.size();) {
        const BannerDefinition* definition = FindDefinition(queue[i].name);
        if (definition != nullptr && busyChannels.contains(definition->Channel)) {
            ++i;
            continue;
        }
        // The entry is moved out first because the erase would destroy it while Start still needs
        // its texts.
        const BannerEntry entry = std::move(queue[i]);
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        // Show lets in defined names only; a table changed since then drops the request.
        if (definition != nullptr)
            Start(entry, *definition);
    }
    // The latch opens only here, so banners that overlap or follow each other without a gap share
    // one sound.
    if (queue.empty() && showing.empty())
        soundLatch = false;
}

void BannerQueue::Start(const BannerEntry& entry, const BannerDefinition& definition)
{
    // Marking the channel at once keeps a later entry of the same channel from starting in the
    // same pass of StartNext.
    busyChannels.insert(definition.Channel);
    showing.push_back(std::make_shared<BannerUI>(components, definition, entry.header, entry.text));
    if (!definition.ParticleEffect.empty() && particles != nullptr) {
        if (std::shared_ptr<ParticleEffect> effect = particles->CreateEffect(definition.ParticleEffect)) {
            if (const ScreenView* view = FindScreenView(0)) {
                const fpRect& area = view->visibleArea;
                effect->SetPosition(fpVector2(area.x + area.width * 0.5f, area.y));
            }
            effects.effects.push_back(std::move(effect));
        }
    }
    if (!definition.Sound.empty() && !soundLatch) {
        soundLatch = true;
        if (components != nullptr && components->sound != nullptr)
            components->sound->Play(definition.Sound, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
    }
}

void BannerQueue::Update(const FrameParams& params)
{
    bool closed = false;
    // A banner's update may not change the list, but hold the ones walked over anyway.
    const std::vector<std::shared_ptr<BannerUI>> walked = showing;
    for (const std::shared_ptr<BannerUI>& banner : walked) {
        banner->Update(params);
        if (banner->closed) {
            std::erase(showing, banner);
            closed = true;
        }
    }
    effects.Update(params.step);
    // Starting waits until the walk is over, so all channels freed in this update are open
    // together. A banner started here gets its first update on the next call.
    if (closed)
        StartNext();
}

void BannerQueue::Draw(RenderContext& context)
{
    if (context.viewIndex == 0)
        effects.Draw(context);
    for (const std::shared_ptr<BannerUI>& banner : showing)
        banner->Draw(context);
}

} // namespace qrn
