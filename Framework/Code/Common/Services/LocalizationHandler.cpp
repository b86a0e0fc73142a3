/*
 * Chooses a language, parses its string tables and serves the texts by key. SelectLanguage tries
 * candidate names in turn, and LoadLanguage parses a candidate's files into staging_ while lookups
 * go on reading live_. After a successful parse the language name changes at once, but the tables
 * swap only in FinishLanguageChange, which waits for the font reload if one is needed. Until then
 * GetLanguage can name the new language while GetString returns the old texts. Lookups take no
 * lock on live_, so none may overlap the swap on the main thread.
 */
#include "Framework/Code/Common/Services/LocalizationHandler.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/Platform/Locale.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include <algorithm>
#include <memory>

namespace qrn {

namespace {

LocalizationHandler* g_instance = nullptr;

std::string SettingText(const char* name)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings ? settings->GetString(name) : std::string();
}

// Turns each backslash followed by n into a line break, then strips one pair of quotes around the
// whole token. Other backslashes stay, and so does a token that is a single quote, because the
// size must exceed one.
std::string Unescape(const std::string& token)
{
    std::string out;
    out.reserve(token.size());
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '\\' && i + 1 < token.size() && token[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += token[i];
        }
    }
    if (out.size() > 1 && out.front() == '"' && out.back() == '"')
        out = out.substr(1, out.size() - 2);
    return out;
}

// The completion is copied into the posted task, which may run after the caller's reference is
// gone. An empty completion posts nothing.
void PostCompletion(const LocalizationHandler::Completion& completion, IWorkQueue& queue, bool loaded)
{
    if (completion)
        queue.Post([completion, loaded] { completion(loaded); });
}

} // namespace

LocalizationHandler::LocalizationHandler()
{
    live_.reserve(11);
    live_.max_load_factor(1.0f);
    staging_.reserve(11);
    staging_.max_load_factor(1.0f);
    g_instance = this;
}

LocalizationHandler::~LocalizationHandler()
{
    // A newer handler may have taken the pointer over, and then it must stay.
    if (g_instance == this)
        g_instance = nullptr;
}

LocalizationHandler* LocalizationHandler::GetInstance()
{
    return g_instance;
}

std::string GetPreferredUILanguage()
{
    std::string language = GetSystemPreferredLanguage();
    return language.empty() ? SettingText("Language.Fallback") : language;
}

void LocalizationHandler::SelectLanguage(const std::string& tableFolder)
{
    tableFolder_ = tableFolder;
    // Stands in when there is no main-thread queue. The completions passed below are empty, so
    // nothing is posted to it, not even when a font reload finishes after this call has returned.
    PumpedWorkQueue fallbackQueue;
    IWorkQueue& queue = GetMainThreadQueue() ? static_cast<IWorkQueue&>(*GetMainThreadQueue()) : fallbackQueue;

    const std::string custom = SettingText("Language.Custom");
    // A custom language without a definition is passed over, even if its table exists.
    if (!custom.empty() && LanguageDefinition::Find(custom) && LoadLanguage(custom, {}, queue))
        return;

    const std::string system = GetPreferredUILanguage();
    std::string language;
    // The full name goes first: pt-BR is looked up as such, then as pt. If neither is declared,
    // language stays empty and the fallback setting decides.
    if (const LanguageDefinition* definition = LanguageDefinition::Find(system)) {
        language = definition->File;
    } else if (const size_t dash = system.find('-'); dash != std::string::npos) {
        if (const LanguageDefinition* base = LanguageDefinition::Find(system.substr(0, dash)))
            language = base->File;
    }
    if (!language.empty() && LoadLanguage(language, {}, queue))
        return;

    if (!LoadLanguage(SettingText("Language.Fallback"), {}, queue))
        ThrowAssertReleaseError("Default language file not present.");
}

bool LocalizationHandler::LoadLanguage(const std::string& language, const Completion& completion, IWorkQueue& queue)
{
    const std::string current = GetLanguage();
    if (language == current) {
        PostCompletion(completion, queue, true);
        return true;
    }
    std::vector<std::string> extra;
    FileHandler::ListFiles(FileHandler::ContentRoot, extra, tableFolder_, (language + "_*.csv").c_str(), 1);
    // The first entry of a key wins, so the order of files matters: the main table leads, and
    // sorting keeps the winner among the extra tables independent of the listing order.
    std::sort(extra.begin(), extra.end());
    std::vector<std::string> paths{JoinPath(PathRange(tableFolder_), PathRange(language)) + ".csv"};
    paths.insert(paths.end(), extra.begin(), extra.end());

    staging_.clear();
    bool loaded = false;
    // ParseTable stands left of the || so that every file is parsed even after one has succeeded.
    // One readable file is enough.
    for (const std::string& path : paths)
        loaded = ParseTable(path) || loaded;

    if (loaded) {
        // Must come before the new name is stored, since NeedsFontReload compares with the current
        // one. The first load requests no fonts, although NeedsFontReload alone would answer true
        // then.
        const bool fontChange = !current.empty() && NeedsFontReload(language);
        {
            std::lock_guard<std::mutex> guard(languageLock_);
            currentLanguage_ = language;
        }
        // The comparison is exact, but a ja-JP that had no table of its own arrives here as ja.
        breakAtSpaces_ = language != "ja" && language != "zh-Hans";
        // The live table is only ever replaced on the main thread, whichever
        // thread loads or runs the continuation.
        Continuation continuation = [this, completion, &queue] {
            // The queue is held by reference: a caller that passes a completion must keep the
            // queue alive until the completion has been posted.
            if (IsMainThread())
                FinishLanguageChange(completion, queue);
            else
                PostToMainThread([this, completion, &queue] { FinishLanguageChange(completion, queue); });
        };
        // With other fonts needed, the tables swap only once a listener of the event runs the
        // continuation; true is returned without waiting for that.
        if (fontChange)
            FontChangeRequested.Raise(continuation);
        else
            continuation();
        return true;
    }
    // No file could be read, so pt-BR is tried again as pt. The cut is at the first dash, so the
    // shorter name has none left and there is at most one retry.
    if (const size_t dash = language.find('-'); dash != std::string::npos)
        return LoadLanguage(language.substr(0, dash), completion, queue);
    PostCompletion(completion, queue, false);
    return false;
}

bool LocalizationHandler::NeedsFontReload(const std::string& language) const
{
    const std::string current = GetLanguage();
    if (current.empty())
        return true;
    const LanguageDefinition* next = LanguageDefinition::Find(language);
    const LanguageDefinition* now = LanguageDefinition::Find(current);
    if (!next || !now)
        return false;
    return next->FontSetOverride != now->FontSetOverride;
}

std::string LocalizationHandler::GetLanguage() const
{
    // LoadLanguage may replace the name on another thread, hence the copy under the lock.
    std::lock_guard<std::mutex> guard(languageLock_);
    return currentLanguage_;
}

bool LocalizationHandler::ParseLine(const std::string& line, std::string& key, std::string& text)
{
    if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t\n\v\f\r") == std::string::npos)
        return false;
    const std::vector<std::string> tokens = SplitList(line, "\t");
    // A third column is allowed and ignored; a line with any other number of columns is skipped.
    if (tokens.size() != 2 && tokens.size() != 3)
        return false;
    key = Unescape(tokens[0]);
    text = Unescape(tokens[1]);
    return true;
}

bool LocalizationHandler::ParseTable(const std::string& path)
{
    std::vector<std::string> lines;
    // A file without lines counts as not loaded, while one whose lines are all skipped still
    // counts as loaded.
    if (FileHandler::ReadLines(path, lines, FileHandler::ContentRoot, false) == 0 || lines.empty())
        return false;
    std::string key;
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!ParseLine(lines[i], key, text))
            continue;
        // Interned text ends at a zero byte, so such a key could never be
        // looked up (a table saved as UTF-16 has one on every line).
        if (key.find('\0') != std::string::npos) {
            LogLine(LogCategory::Localization, LogHandler::LevelWarning,
                    "String table line skipped, its key holds a zero byte: " + path + " line " + std::to_string(i + 1));
            continue;
        }
        if (staging_.count(key))
            continue; // the first entry of a key wins
        // The map's key is only a view, so it must point at the interned text and not at the local
        // key, which the next line overwrites.
        const mapped_const_string_ref interned = mapped_const_string_ref::InternString(key);
        staging_.emplace(std::string_view(interned.c_str(), key.size()), Entry{interned, text});
    }
    return true;
}

void LocalizationHandler::FinishLanguageChange(const Completion& completion, IWorkQueue& queue)
{
    // The swap comes first so that listeners of LanguageChanged read the new texts. The old table
    // stays in staging_, which keeps references returned by GetString valid until the next load
    // clears it.
    live_.swap(staging_);
    LanguageChanged.Raise();
    PostCompletion(completion, queue, true);
}

void LocalizationHandler::WarnMissing(std::string_view key) const
{
    // Before a table is live every key would be missing, so nothing is reported.
    if (key.empty() || live_.empty())
        return;
    {
        // The lock ends before the line is logged, so a log listener that asks for a missing text
        // can enter here again. The set is not emptied on a language change: a key is reported
        // once per handler, not once per language.
        std::lock_guard<std::mutex> guard(missingLock_);
        if (!missing_.emplace(key).second)
            return;
    }
    LogLine(LogCategory::Localization, LogHandler::LevelWarning,
            "Language/" + GetLanguage() + "*.csv: no text for the key '" + std::string(key) + "', it shows empty");
}

const std::string& LocalizationHandler::GetString(std::string_view key) const
{
    static const std::string empty;
    auto it = live_.find(key);
    if (it == live_.end()) {
        WarnMissing(key);
        return empty;
    }
    return it->second.text;
}

bool LocalizationHandler::HasString(std::string_view key) const
{
    return live_.count(key) != 0;
}

std::vector<mapped_const_string_ref> LocalizationHandler::GetKeys() const
{
    std::vector<mapped_const_string_ref> keys;
    keys.reserve(live_.size());
    for (const auto& [view, entry] : live_)
        keys.push_back(entry.key);
    return keys;
}

SafeFormat LocalizationHandler::GetFormat(std::string_view key) const
{
    auto it = live_.find(key);
    if (it == live_.end()) {
        WarnMissing(key);
        return SafeFormat::Invalid();
    }
    return SafeFormat(it->second.text);
}

} // namespace qrn
