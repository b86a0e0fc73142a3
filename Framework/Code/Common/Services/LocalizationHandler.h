#pragma once

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Services/SafeFormat.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qrn {

class IWorkQueue;

// The string tables of the chosen language ("Language/<lang>.csv" and
// "<lang>_*.csv", tab-separated). A new language is parsed aside; the switch
// of the live table and LanguageChanged always happen on the main thread.
class LocalizationHandler
{
public:
    using Continuation = std::function<void()>;
    using Completion = std::function<void(bool loaded)>;

    LocalizationHandler();
    ~LocalizationHandler();
    LocalizationHandler(const LocalizationHandler&) = delete;
    LocalizationHandler& operator=(const LocalizationHandler&) = delete;

    // The handler made most recently and still alive, or null.
    static LocalizationHandler* GetInstance();

    // Raised with a continuation when the new language needs other fonts; the
    // font set reloads and then runs it once, on any thread.
    Event<const Continuation&> FontChangeRequested;
    Event<> FontsChanged;
    Event<> LanguageChanged;

    // "Language.Custom", then the system's preferred language, then
    // "Language.Fallback"; throws AssertReleaseError when none loads.
    void SelectLanguage(const std::string& tableFolder);
    // The completion (may be empty) is posted to the queue with the outcome.
    bool LoadLanguage(const std::string& language, const Completion& completion, IWorkQueue& queue);
    // True when no language is loaded yet, else when the font sets of the two
    // languages differ; an undeclared language needs no font change.
    bool NeedsFontReload(const std::string& language) const;
    std::string GetLanguage() const;
    bool BreakAtSpaces() const { return breakAtSpaces_; }

    // The shared empty text when the key is absent; a key absent from a loaded table is logged
    // once.
    const std::string& GetString(std::string_view key) const;
    bool HasString(std::string_view key) const;
    std::vector<mapped_const_string_ref> GetKeys() const;
    SafeFormat GetFormat(std::string_view key) const;

    // One table line as key and text; false for a skipped line.
    static bool ParseLine(const std::string& line, std::string& key, std::string& text);

private:
    struct Entry
    {
        mapped_const_string_ref key;
        std::string text;
    };
    using Table = std::unordered_map<std::string_view, Entry>;

    bool ParseTable(const std::string& path);
    void WarnMissing(std::string_view key) const;
    void FinishLanguageChange(const Completion& completion, IWorkQueue& queue);

    Table live_;
    Table staging_;
    mutable std::mutex languageLock_;
    mutable std::mutex missingLock_;
    mutable std::unordered_set<std::string> missing_; // keys asked for that the table lacks
    std::string currentLanguage_;
    std::string tableFolder_;
    std::atomic<bool> breakAtSpaces_{true};
};

// The system's preferred language, else "Language.Fallback".
std::string GetPreferredUILanguage();

} // namespace qrn
