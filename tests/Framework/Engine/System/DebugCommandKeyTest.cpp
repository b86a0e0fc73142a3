/*
 * Builds a DebugCommandKey from temporary strings, overwrites those strings, and checks that the
 * key still reports the original kind, category and name.
 */
#include <gtest/gtest.h>

#include <string>

#include "Framework/Code/Common/Engine/DebugCommandKey.h"

namespace qrn {
namespace {

TEST(DebugCommandKeyTest, KeepsItsOwnCopiesOfTheNames)
{
    const struct
    {
        int32_t kind;
        const char* category;
        const char* name;
    } cases[] = {{0, "system", "slowMo"},
                 {0, "perf", "disableVSync"},
                 {1, "state", "restart"},
                 {1, "game debug", "killAll"},
                 {0, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller's buffers go away right after the key is built.
        std::string category = c.category;
        std::string name = c.name;
        const DebugCommandKey key(c.kind, category, name);
        // A key that merely pointed into these strings would now read "changed", so the
        // expectations compare against the literals in the table.
        category.assign("changed");
        name.assign("changed");
        EXPECT_EQ(key.kind, c.kind);
        EXPECT_EQ(key.category, c.category);
        EXPECT_EQ(key.name, c.name);
    }
}

} // namespace
} // namespace qrn
