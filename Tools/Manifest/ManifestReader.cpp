/*
 * Hands out a manifest's meaningful lines one by one, counting the skipped ones too so that
 * Where() gives true line numbers.
 */
#include "Tools/Manifest/ManifestReader.h"

#include <utility>

namespace qrn {

ManifestReader::ManifestReader(const std::string& text, std::string source) : lines_(text), source_(std::move(source))
{}

bool ManifestReader::Next()
{
    std::string line;
    while (std::getline(lines_, line)) {
        ++number_;
        // str() alone would keep the end-of-text state left by the previous line.
        rest_.clear();
        rest_.str(line);
        firstWord_.clear();
        if ((rest_ >> firstWord_) && firstWord_[0] != '#')
            return true;
    }
    firstWord_.clear();
    rest_.clear();
    rest_.str({});
    return false;
}

std::string ManifestReader::Where() const
{
    return source_ + ":" + std::to_string(number_) + ": ";
}

} // namespace qrn
