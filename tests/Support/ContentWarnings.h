#pragma once
// The content warnings said while a capture lives, in order; the lines already said are forgotten
// at its start so that each case hears its own.
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/ContentWarning.h"

namespace qrn::test {

class WarningCapture
{
public:
    WarningCapture()
    {
        Lines().clear();
        ForgetContentWarnings();
        SetContentWarningSink([](const std::string& line) { Lines().push_back(line); });
    }
    ~WarningCapture()
    {
        SetContentWarningSink(nullptr);
        ForgetContentWarnings();
    }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    const std::vector<std::string>& Said() const { return Lines(); }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

} // namespace qrn::test
