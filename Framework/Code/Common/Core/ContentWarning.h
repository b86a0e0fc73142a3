#pragma once
// Warnings about content that reads on past a fault (an unknown word, a name that resolves to
// nothing, a count cut to what it counts). Each line starts with the file and the element being
// read and is said once per run, through the sink the log installs.
#include <string>
#include <string_view>

namespace qrn {

// The file and the element warnings of this thread name while the scope lives; scopes nest, the
// innermost one names.
class ContentScope
{
public:
    ContentScope(std::string file, std::string element);
    ~ContentScope();
    ContentScope(const ContentScope&) = delete;
    ContentScope& operator=(const ContentScope&) = delete;

private:
    std::string file_;
    std::string element_;
    const ContentScope* outer_;

    friend std::string ContentWarningLine(std::string_view what);
};

// "<file>: <element>: <what>" in the innermost scope; what alone outside any.
std::string ContentWarningLine(std::string_view what);

// Says the line of what once: a line already said is dropped.
void WarnContent(std::string_view what);
// The same, for a file and an element outside the current scope.
void WarnContent(std::string_view file, std::string_view element, std::string_view what);

using ContentWarningSink = void (*)(const std::string& line);
// Where the lines go; null (the start) writes them to stderr.
void SetContentWarningSink(ContentWarningSink sink);
// Forgets the lines already said, so a new run (or test) hears them again.
void ForgetContentWarnings();

} // namespace qrn
