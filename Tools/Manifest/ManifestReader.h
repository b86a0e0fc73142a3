#pragma once

#include <sstream>
#include <string>

namespace qrn {

// Walks a manifest text line by line. Blank lines and lines whose first word starts with '#'
// are skipped; every other line is handed out as its first word and a stream of the rest.
class ManifestReader
{
public:
    // source names the text in error prefixes, a file path as a rule.
    ManifestReader(const std::string& text, std::string source);

    // Moves to the next line with something on it; false at the end of the text.
    bool Next();
    const std::string& FirstWord() const { return firstWord_; }
    // The words after the first one.
    std::istringstream& Rest() { return rest_; }
    // "source:N: ", with N the current line's number counted from 1: errors about it start so.
    std::string Where() const;

private:
    std::istringstream lines_;
    std::string source_;
    int number_ = 0;
    std::string firstWord_;
    std::istringstream rest_;
};

} // namespace qrn
