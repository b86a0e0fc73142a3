/*
 * Turns a text file into rows once, at construction, then only moves a scroll offset over them.
 * AddLines feeds directives to ParseDirective and the remaining text to AddLine; font, alignment,
 * columns and platform filter persist from line to line until a directive changes them.
 * HandleInput picks the speed that Update then applies to the scroll. Update also drops rows that
 * have left the top, and DrawRows places the rest relative to the frame.
 */
#include "Game/Hud/Menus/CreditsMenu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "Framework/Code/Common/Core/Alignment.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

namespace {

constexpr const char* kCreditsFolder = "Language";
constexpr const char* kCreditsPrefix = "credits.";
constexpr const char* kFallbackSetting = "Language.Fallback";
constexpr const char* kSkipTextKey = "skip";
constexpr const char* kAcceptAction = "menu_accept";
// A directive is "$", its letter, one separator and an argument of at least one character.
constexpr size_t kDirectiveMinLength = 4;

std::string CreditsMenuSkipText()
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    if (localization == nullptr || !localization->HasString(kSkipTextKey))
        return std::string();
    return localization->GetString(kSkipTextKey);
}

// The language is appended directly to the prefix, so "en" gives "Language/credits.en".
std::string CreditsMenuPath(const std::string& language)
{
    return JoinPath(kCreditsFolder, kCreditsPrefix) + language;
}

float CreditsMenuLineHeight(const Font* font)
{
    return font != nullptr ? static_cast<float>(font->GetLineHeight()) : 0.0f;
}

TextureHandler* CreditsMenuTextures(const MenuComponents* components)
{
    if (components == nullptr || components->assets == nullptr)
        return nullptr;
    return dynamic_cast<TextureHandler*>(components->assets->GetTextureCache());
}

} // namespace

CreditsMenu::CreditsMenu(MenuComponents* components_, bool* logoHidden_)
    : Menu(components_, kLayoutSet, kLayout), logoHidden(logoHidden_)
{
    label = FindChild(kLabel);
    const ScreenView* first = FindScreenView(0);
    const ScreenView* second = FindScreenView(1);
    // Without the label the text runs across the whole view.
    frame = label != nullptr ? label->screenRect : (first != nullptr ? first->visibleArea : screenRect);
    // The label decides only the horizontal extent; the vertical one comes from the views. With
    // two views the frame covers both heights as one tall column, so text can run from the lower
    // into the upper.
    if (second == nullptr) {
        frame.y = 0.0f;
        frame.height = first != nullptr ? first->visibleArea.height : screenRect.height;
    } else {
        frame.y = first->visibleArea.y;
        frame.height = first->visibleArea.height + second->visibleArea.height;
    }
    frame.y -= kFrameMargin;
    frame.height += 2.0f * kFrameMargin;
    // Puts row 0 exactly at the frame's bottom edge. With two views 480 high starting at 0, the
    // frame runs from -50 with height 1060 and scroll starts at -1060, so row 0 is drawn at -50 +
    // 1060 = 1010, 50 below the visible end at 960.
    scroll = -frame.height;
    skipAction = MenuDefinition::GetDefault().SkipAction.c_str();
    skipPrompt = std::make_unique<Indicator>(components, skipAction, CreditsMenuSkipText(), ToNumber(Alignment::N), 0);
    skipPrompt->SetText(CreditsMenuSkipText());
    // Must come after the frame is final, since the wrapping width and text positions are computed
    // from it.
    LoadCredits();
}

CreditsMenu::~CreditsMenu() = default;

// A substring test, so a filter that lists several platforms matches as long as "desktop" appears
// in it.
bool CreditsMenu::MatchesPlatform(const std::string& filter)
{
    return filter == "any" || filter.find("desktop") != std::string::npos;
}

// With a frame 400 wide and two columns, each text gets 200 - 16 = 184. The floor of 1 keeps the
// width positive in a very narrow frame.
float CreditsMenu::ItemWidth(int32_t columnCount) const
{
    return std::max(frame.width / static_cast<float>(columnCount) - 2.0f * kColumnMargin, 1.0f);
}

std::string CreditsMenu::Dump() const
{
    return skipTimer > 0.0f ? "credits prompt=shown" : "credits prompt=hidden";
}

void CreditsMenu::LoadCredits()
{
    std::string path;
    if (const LocalizationHandler* localization = LocalizationHandler::GetInstance())
        path = CreditsMenuPath(localization->GetLanguage());
    // Only the current language's file is tested for existence; the fallback path is read without
    // that test.
    if (path.empty() || !FileHandler::FileExists(FileHandler::ContentRoot, path)) {
        const SettingsHandler* settings = SettingsHandler::GetInstance();
        const std::string fallback = settings != nullptr && settings->HasSetting(kFallbackSetting)
                                         ? settings->GetString(kFallbackSetting)
                                         : std::string();
        path = CreditsMenuPath(fallback);
    }
    std::vector<std::string> lines;
    FileHandler::ReadLines(path, lines, FileHandler::ContentRoot, false);
    // Set before parsing because a font error in ParseDirective names this file.
    sourceName = path;
    AddLines(lines);
}

// Works in two passes. A row's height can still grow while later texts join it, so texts are given
// their final rectangles only after the last line is in.
void CreditsMenu::AddLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        size_t at = 0;
        while (at < line.size() && line[at] == '$' && line.size() - at >= kDirectiveMinLength) {
            // Skips "$", the letter and the separator. In "$c 2 Name" the argument starts at 3 and
            // ends at the space at 4, giving "2"; parsing resumes at 5 with "Name". A line holding
            // only directives still hands an empty text to AddLine.
            const size_t start = at + 3;
            const size_t space = line.find(' ', start);
            const size_t end = space == std::string::npos ? line.size() : space;
            ParseDirective(line[at + 1], line.substr(start, end - start));
            at = space == std::string::npos ? line.size() : space + 1;
        }
        AddLine(line.substr(at));
    }
    for (CreditsRow& row : rows) {
        const float width = ItemWidth(row.columns);
        for (size_t i = 0; i < row.items.size(); ++i) {
            TextLayout& item = *row.items[i];
            // In a frame 400 wide with two columns, the texts start at 8 and 208 and are 184 wide,
            // so the second ends at 392. The frame's own x is added when drawing.
            const float x = kColumnMargin + frame.width * static_cast<float>(i) / static_cast<float>(row.columns);
            TextLayout::Layout(item.alignMode, item, fpRect(x, row.y, width, row.height), item.alignment);
        }
    }
}

void CreditsMenu::ParseDirective(char letter, const std::string& argument)
{
    switch (letter) {
    case 'a':
        alignment = ToNumber(ParseAlignment(argument));
        break;
    case 'c': {
        int64_t count = 0;
        const char* end = argument.data() + argument.size();
        // The whole argument must be a number: "2x" stops early and is ignored. "0" and "-3"
        // become 1, "12" becomes kMaxColumns. An empty argument is an invalid_argument error, so
        // front() below is reached only when there are characters.
        const auto [stop, error] = std::from_chars(argument.data(), end, count);
        // Not a number: the count stays. A count past the frame's room is held to a few columns.
        if (error == std::errc() && stop == end)
            columns = static_cast<int32_t>(std::clamp<int64_t>(count, 1, kMaxColumns));
        else if (error == std::errc::result_out_of_range)
            columns = argument.front() == '-' ? 1 : kMaxColumns;
        break;
    }
    case 'f': {
        Font* named =
            components != nullptr && components->fonts != nullptr ? components->fonts->FindFont(argument) : nullptr;
        // An unknown font raises an error instead of keeping the previous one, so a mistyped name
        // in the data is noticed.
        if (named == nullptr)
            ThrowAssertReleaseError("Credits file '" + sourceName + "': font not found: '" + argument + "'");
        font = named;
        break;
    }
    case 'p':
        platformFilter = argument;
        break;
    default:
        break;
    }
}

// Texts before the first font directive are dropped, as are those under a filter for another
// platform. Directives are still applied while text is filtered out, so a later platform directive
// can switch it back on.
void CreditsMenu::AddLine(const std::string& text)
{
    if (font == nullptr || !MatchesPlatform(platformFilter))
        return;
    const fpRect box(0.0f, 0.0f, ItemWidth(columns), 2.0f * frame.height);
    boost::intrusive_ptr<TextLayout> item(
        TextLayout::CreateWrapped(CreditsMenuTextures(components), font, text, box, alignment, 0, nullptr, nullptr));
    if (!item)
        return;
    const float itemHeight = item->bounds.height;
    // A change of column count starts a new row even if the last one has free places.
    if (!rows.empty() && rows.back().Accepts(columns)) {
        CreditsRow& row = rows.back();
        // Growing the height here moves no other row: only the last row accepts texts, and the
        // next row's y is computed when that row is created.
        row.height = std::max(row.height, itemHeight);
        row.items.push_back(std::move(item));
        return;
    }
    CreditsRow row;
    row.columns = columns;
    row.y = rows.empty() ? 0.0f : rows.back().y + rows.back().height;
    // An empty text still takes one line of the current font, which lets blank lines in the file
    // act as spacing.
    row.height = std::max(CreditsMenuLineHeight(font), itemHeight);
    row.items.push_back(std::move(item));
    rows.push_back(std::move(row));
}

bool CreditsMenu::HandleInput(UserInput& input)
{
    if (IsClosing())
        return true;
    {
        // The inner block ends the guard's lifetime before the base menu handles the input.
        InputLayerGuard guard;
        guard.Begin(input, *this);
        skipPrompt->RefreshIfNeeded(input);
        // ConsumeDown stands first so that accept is consumed even while the pointer is also down.
        const bool fast = input.ConsumeDown(kAcceptAction) || input.pointerDown;
        speed = fast ? kFastSpeed : kNormalSpeed;
        // The skip action is read only when the prompt was already up at the start of the call, so
        // one press can't both reveal the prompt and close the credits. Further input doesn't
        // restart the timer.
        if (skipTimer <= 0.0f) {
            if (!fast && (!input.NothingPressed() || input.tapped))
                skipTimer = kSkipPromptSeconds;
        } else {
            const bool tappedPrompt =
                input.tapped && skipPrompt->GetBoundsWithText().Contains(fpVector2(input.pointerX, input.pointerY));
            if (input.ConsumePressed(skipAction.c_str()) || tappedPrompt)
                RequestClose();
        }
    }
    return Menu::HandleInput(input);
}

void CreditsMenu::Update(const FrameParams& params)
{
    if (logoHidden != nullptr)
        *logoHidden = true;
    Menu::Update(params);
    scroll += speed * params.step;
    const bool hadRows = !rows.empty();
    // A row goes once its bottom passes the frame's top: one at y 0 with height 30 is removed when
    // scroll exceeds 30. Rows are in ascending y, so checking the front is enough.
    while (!rows.empty() && rows.front().y + rows.front().height - scroll < 0.0f)
        rows.pop_front();
    // hadRows limits this request to the update that removes the last row; credits that loaded no
    // rows don't trigger it.
    if (hadRows && rows.empty())
        RequestClose();
    skipTimer = std::max(skipTimer - params.step, 0.0f);
    const ScreenView* view = FindScreenView(0);
    const fpRect area = view != nullptr ? view->visibleArea : screenRect;
    const float virtualHeight = view != nullptr ? view->virtualHeight : area.height;
    skipPrompt->SetPosition(fpVector2(area.x + area.width * 0.5f, area.y + kPromptHeightShare * virtualHeight));
    const float half = kSkipPromptSeconds * 0.5f;
    // Fades in and out over the timer's run: 3 s left gives 0, 1.5 s gives 1, and 0.75 s gives 1 -
    // 0.5^3 = 0.875. The cube keeps the prompt near full strength for most of the time.
    skipPrompt->color.a = 1.0f - std::pow(std::abs(skipTimer - half) / half, 3.0f);
    skipPrompt->Update(params.step);
}

void CreditsMenu::Draw(RenderContext& context)
{
    float offset = 0.0f;
    if (context.viewIndex == viewIndex) {
        LayoutToView();
        MenuItem::Draw(context);
        // With two views the rows are positioned over the stacked height, so the menu's own view
        // shifts them up by its height: with a view 480 high, text at 500 appears at 20. Other
        // views draw without a shift.
        if (GetScreenViewCount() >= 2)
            if (const ScreenView* view = FindScreenView(viewIndex))
                offset = -view->visibleArea.height;
    }
    DrawRows(context, offset);
    if (context.viewIndex == viewIndex && viewIndex == 0 && skipTimer > 0.0f)
        skipPrompt->Render(context);
}

void CreditsMenu::DrawRows(RenderContext& context, float offset)
{
    if (context.quadBatch == nullptr)
        return;
    const Matrix4 place = Matrix4::Translation(frame.x, frame.y - scroll + offset, 0.0f);
    for (const CreditsRow& row : rows) {
        // Rows are ordered by y, so the first one below the frame ends the loop.
        if (row.y - scroll > frame.height)
            break;
        for (const boost::intrusive_ptr<TextLayout>& item : row.items)
            TextLayout::Draw(*item, *context.quadBatch, PackedColor::White(), place);
    }
}

} // namespace qrn
