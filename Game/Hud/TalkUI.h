#pragma once
// The dialogue box of conversations. It reads the front "conversation" step of the World's
// sequence queue, slides in once the camera has reached the step's focus and the active unit is
// idle, reveals the line with the speaker's talk sound and speed, styles it after the speaker's
// faction, and hands the player's continue and skip back through the callbacks the conversation
// member installs (ITalkUI).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Battle/GamePresentation.h"

namespace qrn {

class ComplexLabel;
class GameUIComponents;
class Label;
class SequenceConversation;
class TalkUISub;
class World;
struct DialogEntry;

class TalkUI : public Menu, public ITalkUI
{
public:
    // The box is ready once the camera is this close to the step's focus point.
    static constexpr float kReadyDistanceUnits = 40.0f;
    // After a reset, pointer gestures are swallowed this long while no line shows.
    static constexpr float kTapBlockSeconds = 0.3f;
    // A first skip press arms a second one for this long; the prompt pulses meanwhile.
    static constexpr float kSkipWindowSeconds = 3.0f;
    // The box fades in and out over this long; its alpha is fade / kFadeSeconds.
    static constexpr float kFadeSeconds = 0.25f;

    static constexpr const char* kDefaultBackground = "Textures/Conversations/default_bg";
    static constexpr const char* kDefaultPointer = "Textures/Conversations/default_pointer";
    static constexpr const char* kRemoteBackground = "Textures/Conversations/remote_bg";

    explicit TalkUI(GameUIComponents* components);
    ~TalkUI() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    // "intro" loops "idle" as a menu's does; the "outro" pose holds (the box never closes).
    void OnAction(const std::string& name) override;

    // Forgets the line shown and puts the box back to its closed pose.
    void Reset() override;
    bool IsOpen() const override { return shown; }
    // Finishes the reveal, shows the next page, or continues the conversation; true when the
    // conversation's continue was called.
    bool Advance();
    void ShowLine(const std::string& text);
    void ApplyLineStyle(const SequenceConversation& step, const DialogEntry& line);
    void UpdateEllipsis();
    void OnRevealStopped();

    // "talk <name tag> | <dialogue text>" while the box shows a line; empty otherwise.
    std::string DumpLine() const;
    // True once the line shown has played its speaker's talk sound.
    bool Talked() const;

    World* world = nullptr;
    std::shared_ptr<TalkUISub> sub;       // null when the content has no bottom panel
    MenuItem* dialogBackground = nullptr; // children, not owned
    ComplexLabel* dialogLabel = nullptr;
    Label* nametag = nullptr;
    MenuItem* readMore = nullptr;
    MenuItem* speakerArrow = nullptr;
    MenuItem* skipPrompt = nullptr;
    int32_t shownEntry = -1;
    int32_t shownLine = -1;
    std::string speaker;
    std::string pendingText;
    bool arrowShown = false;
    bool isLastLine = false;
    bool revealing = false;
    float tapBlockTimer = 0.0f;
    Texture background;
    Texture pointer;
    // Pictures by name; an empty one is looked up again.
    std::map<std::string, Texture, std::less<>> textureCache;
    std::string ellipsisStart;
    std::string ellipsisEnd;
    float skipTimer = 0.0f;
    bool shown = false;
    float fade = 0.0f; // 0..0.25; the box's alpha is 4 x fade

private:
    // The picture of that name: from the cache, else among the loaded textures; empty for none.
    Texture FindPicture(const std::string& name);
    void SetSpriteAlpha(MenuItem* item, float alpha);
    // The dialogue label shows its page whole at once.
    void FinishReveal();
    // The step's current line, when the indices point into its entries.
    static const DialogEntry* LineOf(const SequenceConversation& step);
    bool IsReady(const SequenceConversation& step) const;
    void DrawPictures(RenderContext& context);
};

} // namespace qrn
