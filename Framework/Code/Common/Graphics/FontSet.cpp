/*
 * Keeps one lasting handle per font name and switches the files behind those handles when the
 * language changes. A request enters through Load, moves to the main thread, and Start works out
 * which names need another file. The files are read on the worker queue or in place, and Finish
 * binds them, releases what was replaced and starts the next waiting request. The loading_ flag
 * lets one such load run at a time, and replacing_ belongs to that load alone.
 */
#include "Framework/Code/Common/Graphics/FontSet.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/TextSuspension.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

namespace qrn {

namespace {

constexpr size_t kInitialBuckets = 11;
constexpr const char* kDefaultSetName = "default";

// The current language's own set when it names one that exists, else "default".
const FontSetDefinition& ChooseSet()
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    const LanguageDefinition* language =
        localization != nullptr ? LanguageDefinition::Find(localization->GetLanguage()) : nullptr;
    if (language != nullptr && !language->FontSetOverride.empty()) {
        if (const FontSetDefinition* own = FontSetDefinition::Find(language->FontSetOverride))
            return *own;
    }
    return FontSetDefinition::Table().Get(kDefaultSetName);
}

} // namespace

// The dot counts only when it lies in the last path part: "fonts/menu.fnt" becomes "fonts/menu",
// while "ui.v2/menu" stays whole because its dot at 2 comes before the separator at 5.
std::string FontFileKey(std::string_view file)
{
    const size_t dot = file.rfind('.');
    const size_t separator = file.find_last_of("/\\");
    if (dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator))
        file = file.substr(0, dot);
    return std::string(file);
}

FontSet::FontSet(AssetHandler* assets) : assets_(assets)
{
    loadedFiles_.rehash(kInitialBuckets);
    fontsByName_.rehash(kInitialBuckets);
    // The connection is made only here, so the localization handler has to exist before the set
    // for language changes to reach it.
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        languageConnection_ = localization->FontChangeRequested.Connect(
            [this](const LocalizationHandler::Continuation& continuation) { Load(true, continuation); });
}

FontSet::~FontSet() = default;

void FontSet::Load(bool asyncAllowed, const Completion& completion)
{
    SetTextSuspended(true);
    // Every change of the set's state happens on the main thread; a change announced
    // elsewhere starts there.
    if (!IsMainThread() && GetMainThreadQueue() != nullptr) {
        // The task holds a bare pointer to this set, so the set must outlive the queue's pending
        // work. Texts are already suspended while the task waits.
        PostToMainThread([this, asyncAllowed, completion] { Start({asyncAllowed, completion}); });
        return;
    }
    Start({asyncAllowed, completion});
}

void FontSet::Start(const Request& request)
{
    // Repeated here because Finish resumes texts before it starts a waiting request.
    SetTextSuspended(true);
    // A waiting request chooses its set only when it starts, so it loads for the language current
    // then, not the one current when it was asked for.
    if (loading_) {
        waiting_.push_back(request);
        return;
    }
    loading_ = true;
    const FontSetDefinition& next = ChooseSet();
    std::vector<FontSetDefinition::FontMatch> toLoad;
    // Only names whose file differs are loaded. Names the new set does not list keep their handle
    // and their file.
    for (const FontSetDefinition::FontMatch& match : next.fontMatches) {
        FontSetDefinition::FontMatch keyed{match.name, mapped_const_string_ref::InternString(FontFileKey(match.file))};
        auto bound = boundFiles_.find(match.name);
        if (bound != boundFiles_.end()) {
            if (bound->second == keyed.file.c_str())
                continue;
            // Only noted here: the old file goes on serving its handle until Finish has bound the
            // new one.
            replacing_.push_back(bound->second);
        }
        toLoad.push_back(keyed);
    }
    currentSet_ = next.Name.str();
    // With nothing to load the request still goes through Finish, so the completion and
    // FontsChanged follow even when the set is unchanged.
    if (!toLoad.empty() && request.asyncAllowed && IsMainThread() && GetWorkerQueue() != nullptr) {
        PostToWorker([this, toLoad, completion = request.completion] { LoadFonts(toLoad, completion); });
        return;
    }
    std::vector<LoadedFont> loaded;
    for (const FontSetDefinition::FontMatch& match : toLoad)
        loaded.push_back({match.file.str(), match.name, LoadFile(match.file.str())});
    Finish(loaded, request.completion);
}

// Touches none of the set's maps or flags; the results travel by value to Finish, which changes
// them on the main thread.
void FontSet::LoadFonts(const std::vector<FontSetDefinition::FontMatch>& matches, const Completion& completion)
{
    std::vector<LoadedFont> loaded;
    for (const FontSetDefinition::FontMatch& match : matches)
        loaded.push_back({match.file.str(), match.name, LoadFile(match.file.str())});
    PostToMainThread([this, loaded, completion] { Finish(loaded, completion); });
}

// Binds at once, outside the request sequence: no suspension, completion or event. The path is
// stored as given, so it has to be in FontFileKey form for a later Start to recognise the file as
// already bound.
void FontSet::LoadFont(const std::string& path, mapped_const_string_ref name)
{
    Bind({path, name, LoadFile(path)});
}

std::shared_ptr<FontInternal> FontSet::LoadFile(const std::string& path) const
{
    QRN_ASSERT(assets_ != nullptr, "a font set that loads files needs an asset handler");
    std::shared_ptr<FontInternal> file = assets_->Get<FontInternal>(mapped_const_string_ref::InternString(path));
    QRN_ASSERT(file != nullptr, "the asset kind \"Font\" is registered");
    return file;
}

// An existing Font object is re-pointed rather than replaced, because callers hold references to
// it.
void FontSet::Bind(const LoadedFont& font)
{
    loadedFiles_[font.path] = font.file;
    boundFiles_[font.name] = font.path;
    auto it = fontsByName_.find(font.name);
    if (it != fontsByName_.end())
        it->second->PointAt(font.file);
    else
        fontsByName_.emplace(font.name, std::make_shared<Font>(font.file));
}

void FontSet::Finish(const std::vector<LoadedFont>& loaded, const Completion& completion)
{
    for (const LoadedFont& font : loaded)
        Bind(font);
    // Only once no handle points at them any more.
    for (const std::string& path : replacing_) {
        // A replaced file can still serve another name. If two names swap files, both paths are in
        // replacing_ and both are still bound, so neither is released.
        if (!IsBound(path))
            ReleaseFile(path);
    }
    replacing_.clear();
    // Runs while loading_ is still set, so a Load called from the completion on the main thread
    // joins waiting_ instead of starting inside this one.
    if (completion)
        completion();
    loading_ = false;
    SetTextSuspended(false);
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        localization->FontsChanged.Raise();
    if (!waiting_.empty()) {
        // Copied before the pop destroys the element. Each Finish starts one request, whose own
        // Finish takes the next.
        const Request next = waiting_.front();
        waiting_.pop_front();
        Start(next);
    }
}

void FontSet::ReleaseFile(const std::string& path)
{
    auto it = loadedFiles_.find(path);
    // A path is listed twice in replacing_ when two names left the same file; the second pass ends
    // here.
    if (it == loadedFiles_.end())
        return;
    // The page is copied out first because erasing may destroy the font that holds it. The erase
    // in turn precedes the release call, so that the set's own reference does not count as a use.
    Texture page = it->second->GetPageTexture();
    loadedFiles_.erase(it);
    assets_->ReleaseIfUnused(AssetKey(typeid(FontInternal), mapped_const_string_ref::InternString(path)));
    if (page.physical != nullptr && assets_->GetTextureCache() != nullptr)
        GetTextureHandler(*assets_).ReleaseTexture(page);
}

bool FontSet::IsBound(const std::string& path) const
{
    for (const auto& [name, file] : boundFiles_) {
        if (file == path)
            return true;
    }
    return false;
}

// Entries of fontsByName_ are never erased, so the reference stays valid for the life of the set,
// across language changes.
Font& FontSet::GetFont(const std::string& name) const
{
    Font* font = FindFont(name);
    if (font == nullptr)
        ThrowAssertReleaseError("Font not found: " + name);
    return *font;
}

Font* FontSet::FindFont(const std::string& name) const
{
    auto it = fontsByName_.find(mapped_const_string_ref::InternString(name));
    return it == fontsByName_.end() ? nullptr : it->second.get();
}

} // namespace qrn
