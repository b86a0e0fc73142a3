#pragma once
// The credits: a per-language text file scrolled up from below the screen in rows of one or more
// columns, faster while accept or the pointer is held. An input at normal speed shows the skip
// prompt for a while; skipping, or the last row leaving the top, asks the menu to close.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Hud/Menus/CreditsRow.h"

namespace qrn {

class Font;
class Indicator;

class CreditsMenu : public Menu
{
public:
    // logoHidden is the front end's flag, set on every update.
    CreditsMenu(MenuComponents* components, bool* logoHidden);
    ~CreditsMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Reads "Language/credits.<language>" (else the fallback language's) and lays its lines out.
    void LoadCredits();
    // Applies the leading directives of each line, adds its text, then places every row.
    void AddLines(const std::vector<std::string>& lines);
    // Applies one directive; unknown letters do nothing.
    void ParseDirective(char letter, const std::string& argument);
    // A text in the current font, alignment and columns, beside the last row's or in a new row.
    void AddLine(const std::string& text);
    static bool MatchesPlatform(const std::string& filter);
    void DrawRows(RenderContext& context, float offset);

    // The width of one text for that many columns over the frame.
    float ItemWidth(int32_t columnCount) const;

    // "credits prompt=shown" while the skip prompt is up (the skip action then closes the
    // credits), else "credits prompt=hidden".
    std::string Dump() const;

    bool* logoHidden;
    float scroll = 0.0f;
    float speed = kNormalSpeed;
    const Font* font = nullptr;
    int32_t alignment = 0;
    int32_t columns = 1;
    std::string platformFilter = "any";
    float skipTimer = 0.0f;
    std::unique_ptr<Indicator> skipPrompt;
    std::string skipAction;
    std::deque<CreditsRow> rows;
    MenuItem* label = nullptr;
    fpRect frame;
    // The file being read, for the errors its data causes.
    std::string sourceName;

    static constexpr const char* kLayoutSet = "Menus/main_menus";
    static constexpr const char* kLayout = "menu_credits";
    static constexpr const char* kLabel = "label_credits";
    static constexpr float kNormalSpeed = 80.0f; // units per second
    static constexpr float kFastSpeed = 800.0f;
    static constexpr float kSkipPromptSeconds = 3.0f;
    // The text starts this far below the frame and leaves this far above it.
    static constexpr float kFrameMargin = 50.0f;
    // Left of each column and twice that between columns.
    static constexpr float kColumnMargin = 8.0f;
    static constexpr int32_t kMaxColumns = 8;
    static constexpr float kPromptHeightShare = 0.15f;
};

} // namespace qrn
