// Every input the fuzzers ever broke a reader with, kept in
// fuzz/regressions/<target>/, replayed through the target's own body: it
// must come back without an exception or a sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {
namespace {

namespace fs = std::filesystem;

// The source folder is compiled in as a macro, so the working directory of the test run does not
// matter.
const fs::path kRegressions = fs::path(QRN_SOURCE_DIR) / "fuzz" / "regressions";

struct RegressionCase
{
    std::string target;
    fs::path file;
};

// GoogleTest finds this by argument-dependent lookup and prints target/file as the parameter of a
// failed test.
void PrintTo(const RegressionCase& regression, std::ostream* out)
{
    *out << regression.target << "/" << regression.file.filename().string();
}

// Starts from the target table, not from the folders, so a target without saved inputs adds no
// case.
std::vector<RegressionCase> RegressionCases()
{
    std::vector<RegressionCase> cases;
    for (const FuzzTarget& target : FuzzTargets()) {
        const fs::path folder = kRegressions / target.name;
        if (!fs::is_directory(folder))
            continue;
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        // The order of a directory_iterator is unspecified; sorting keeps the test order the same
        // between machines.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            cases.push_back({target.name, file});
    }
    return cases;
}

// GoogleTest allows letters, digits and underscores here, and names must be unique. A file
// crash-1.bin of target wav becomes wav_crash_1_bin, so files of one target must differ in more
// than punctuation.
std::string CaseName(const ::testing::TestParamInfo<RegressionCase>& info)
{
    std::string name = info.param.target + "_" + info.param.file.filename().string();
    for (char& c : name) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

class FuzzRegression : public ::testing::TestWithParam<RegressionCase>
{};

TEST_P(FuzzRegression, ReplaysWithoutAFinding)
{
    std::ifstream in(GetParam().file, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().file;
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    const FuzzTarget* target = FindFuzzTarget(GetParam().target);
    ASSERT_NE(target, nullptr);
    // The outcome is ignored: accepting and refusing a saved input are both fine here.
    EXPECT_NO_THROW(target->run(bytes.data(), bytes.size())) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(Saved, FuzzRegression, ::testing::ValuesIn(RegressionCases()), CaseName);

// A folder the table no longer names would silently stop being replayed.
TEST(FuzzRegressions, EveryFolderNamesATarget)
{
    // Iterating a missing folder would throw, so this stops the test with a plain failure first.
    ASSERT_TRUE(fs::is_directory(kRegressions));
    for (const fs::directory_entry& entry : fs::directory_iterator(kRegressions)) {
        if (entry.is_directory()) {
            EXPECT_NE(FindFuzzTarget(entry.path().filename().string()), nullptr) << entry.path();
        }
    }
}

} // namespace
} // namespace qrn::fuzz
