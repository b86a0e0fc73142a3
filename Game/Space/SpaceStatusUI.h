#pragma once
// The screen layer of the open space map: the briefing of the ship's node (and, when the briefing
// is not a bubble, its title strip), the quest pointers the map's controller asks for every frame
// and short effects pinned to map positions. The briefing's accept and cancel become the two
// callbacks the controller fills.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Space/SpaceStatusPort.h"
#include "Game/Space/SpaceWorldBriefingMap.h"

namespace qrn {

class MissionDescriptionScreen;
class MissionHeader;
class ParticleEffect;
class ParticleManager;
class Pointer;
class SpaceWorld;
class TextureHandler;

class SpaceStatusUI final : public Menu, public SpaceStatusPort
{
public:
    static constexpr const char* kLayout = "UI/ui";
    static constexpr const char* kRoot = "ui_space_status";
    static constexpr const char* kEffects = "Effects/ingame.pe";

    // The textures draw the pointers; null draws none. The world and the components outlive it.
    SpaceStatusUI(SpaceWorld* world, MenuComponents* components, TextureHandler* textures,
                  const int32_t* particleQuality = nullptr);
    ~SpaceStatusUI() override;

    // The briefing first, then the title strip, then the layout.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // The definition must exist. A new pointer plays its sound; one not asked for again is
    // dropped after the next update.
    void ShowPointer(const std::string& pointer, const std::string& key, const fpVector2& position) override;
    void ClearPointers() override;
    // An unknown effect adds nothing.
    void SpawnEffect(const std::string& effect, const fpVector2& position) override;
    void RefreshBriefing() override;
    bool AnswersCancel() const override { return true; }
    // What the debug UI dump prints: the briefing's lines under "briefing", then the title strip's
    // items under "briefingheader" when there is one.
    std::vector<std::string> Dump() const;

    struct ScreenEffect
    {
        std::shared_ptr<ParticleEffect> effect;
        fpVector2 position;
    };

    SpaceWorld* world = nullptr;
    TextureHandler* textures = nullptr;
    SpaceWorldBriefingMap briefingMap;
    std::shared_ptr<MissionDescriptionScreen> briefing;
    std::shared_ptr<MissionHeader> header;
    std::unique_ptr<ParticleManager> particles;
    std::unordered_map<std::string, std::shared_ptr<Pointer>> pointers;
    // Pointer names asked for that no definition has, each logged once.
    std::unordered_set<std::string> unknownPointers;
    std::vector<ScreenEffect> screenEffects;
};

} // namespace qrn
