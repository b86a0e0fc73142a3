/*
 * Keeps a mutex-guarded map of named options and runs their handlers against a list of tokens.
 * Program arguments and free text both end up in Dispatch, which copies a matching option under
 * the lock and calls its handler once the lock is released. An option has to be registered before
 * the parse that should find it, because unmatched tokens are passed over and not remembered.
 */
#include "Framework/Code/Common/Services/CommandLine.h"

#include <cctype>
#include <map>
#include <mutex>

namespace qrn {

namespace {

struct Registry
{
    std::mutex lock;
    std::map<std::string, CommandLineOption> options;
};

Registry& GetRegistry()
{
    // Built on first use, so options can be registered even while other static objects are still
    // being constructed.
    static Registry registry;
    return registry;
}

bool IsBlank(char c)
{
    // std::isspace is undefined for negative values other than EOF, which a plain char above 127
    // may become without the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

void CommandLine::RegisterOption(const CommandLineOption& option)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.options[option.name] = option;
}

void CommandLine::UnregisterOption(const std::string& name)
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.options.erase(name);
}

void CommandLine::ClearOptions()
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.options.clear();
}

void CommandLine::ParseArguments(int argc, const char* const* argv)
{
    std::vector<std::string> tokens;
    for (int i = 1; i < argc; ++i)
        tokens.emplace_back(argv[i] ? argv[i] : "");
    Dispatch(tokens);
}

// Only quotes separate tokens, blanks do not: -map "two words" gives "-map" and "two words", while
// -map two stays the single token "-map two".
std::vector<std::string> CommandLine::Tokenize(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('"', start);
        if (end == std::string::npos)
            end = text.size();
        size_t first = start;
        size_t last = end;
        while (first < last && IsBlank(text[first]))
            ++first;
        while (last > first && IsBlank(text[last - 1]))
            --last;
        if (last > first)
            tokens.emplace_back(text, first, last - first);
        start = end + 1;
    }
    return tokens;
}

void CommandLine::ParseText(const std::string& text)
{
    Dispatch(Tokenize(text));
}

void CommandLine::Dispatch(const std::vector<std::string>& tokens)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        // Skips empty tokens and a lone "-", which has no name to look up.
        if (t.size() < 2 || t[0] != '-')
            continue;
        CommandLineOption option;
        {
            Registry& r = GetRegistry();
            std::lock_guard<std::mutex> guard(r.lock);
            auto it = r.options.find(t.substr(1));
            if (it == r.options.end())
                continue;
            option = it->second; // a copy: the handler may change the registry
        }
        const size_t n = option.argumentCount < 0 ? 0 : static_cast<size_t>(option.argumentCount);
        // With 3 tokens and i = 1, one argument fits (2 < 3) but two do not (3 >= 3). A skipped
        // option moves on by one token only, so the tokens after it are still tried as options.
        if (i + n >= tokens.size())
            continue;
        std::vector<std::string> arguments(tokens.begin() + static_cast<ptrdiff_t>(i + 1),
                                           tokens.begin() + static_cast<ptrdiff_t>(i + 1 + n));
        InvokeOption(option, arguments);
        // Steps over the consumed arguments, so one that starts with '-' is not taken for an
        // option.
        i += n;
    }
}

void CommandLine::InvokeOption(const CommandLineOption& option, const std::vector<std::string>& arguments)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (option.handler)
        option.handler(arguments);
}

} // namespace qrn
