#pragma once

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qrn {

class AssetHandler;
class Font;
class FontInternal;

// The loaded fonts of the current language, by the names texts ask for. A language change
// loads the new set's files and re-points the existing handles, so every holder draws with
// the new font without being told. Lives from System::Initialize to the shutdown and
// answers the localization's font change requests for its whole life.
class FontSet
{
public:
    using Completion = std::function<void()>;

    explicit FontSet(AssetHandler* assets);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Loads the font set of the current language: its "FontSetOverride" when that names a
    // set, else "default". Files load on the worker queue when allowed and called on the
    // main thread, else on this thread; the handles are re-pointed, replaced files
    // released, the completion run, texts resumed and FontsChanged raised on the main
    // thread, in that order. A load asked for while one runs follows it.
    void Load(bool asyncAllowed, const Completion& completion);
    // The worker's part of a load: reads the files (paths as the set names them) into the
    // asset cache, then hands them to the main thread to bind.
    void LoadFonts(const std::vector<FontSetDefinition::FontMatch>& matches, const Completion& completion);
    // Loads one file on this thread and binds the name's handle to it.
    void LoadFont(const std::string& path, mapped_const_string_ref name);

    // The font of that name; throws AssertReleaseError "Font not found: <name>".
    Font& GetFont(const std::string& name) const;
    // The font of that name, or null, for callers that accept a missing font.
    Font* FindFont(const std::string& name) const;
    const std::string& GetCurrentSet() const { return currentSet_; }

private:
    struct Request
    {
        bool asyncAllowed = false;
        Completion completion;
    };
    // A loaded file on its way to the handle of a name.
    struct LoadedFont
    {
        std::string path;
        mapped_const_string_ref name;
        std::shared_ptr<FontInternal> file;
    };

    void Start(const Request& request);
    std::shared_ptr<FontInternal> LoadFile(const std::string& path) const;
    void Bind(const LoadedFont& font);
    // Runs on the main thread once the new files are loaded.
    void Finish(const std::vector<LoadedFont>& loaded, const Completion& completion);
    void ReleaseFile(const std::string& path);
    bool IsBound(const std::string& path) const;

    AssetHandler* assets_;
    std::unordered_map<std::string, std::shared_ptr<FontInternal>> loadedFiles_;
    std::unordered_map<mapped_const_string_ref, std::shared_ptr<Font>> fontsByName_;
    // The file each name's handle points at.
    std::unordered_map<mapped_const_string_ref, std::string> boundFiles_;
    std::string currentSet_;
    // Main-thread state: a load is between its start and its finish; the loads asked for
    // meanwhile.
    bool loading_ = false;
    std::deque<Request> waiting_;
    // Files whose names the running load moves to other files.
    std::vector<std::string> replacing_;
    EventConnection languageConnection_;
};

// The path a font set's File names in the form both the loader and loadedFiles use: the
// last extension removed (from a '.' after the last '/' or '\').
std::string FontFileKey(std::string_view file);

} // namespace qrn
