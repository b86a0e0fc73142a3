/*
 * Checks that a state surface offers input to its handlers in the order they were added, stops at
 * the first that takes it, and destroys each handler once. Handlers write their name to a shared
 * log when asked and again when destroyed, so one list shows both.
 */
#include "Framework/Code/Common/UI/StateSurface.h"
#include "Framework/Code/Common/Input/UserInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qrn {
namespace state_surface_test {

class RecordingHandler : public ISurfaceInputHandler
{
public:
    // Keeps a reference to the log, so the log must outlive the handler, whose destructor still
    // writes to it.
    RecordingHandler(std::string name, bool takes, std::vector<std::string>& log)
        : name_(std::move(name)), takes_(takes), log_(log)
    {}
    ~RecordingHandler() override { log_.push_back("~" + name_); }
    bool HandleInput(UserInput&) override
    {
        log_.push_back(name_);
        return takes_;
    }

private:
    std::string name_;
    bool takes_;
    std::vector<std::string>& log_;
};

// Adds only the inherited constructors, so the tests see the base class's own behaviour.
class PlainState : public StateSurface
{
public:
    using StateSurface::StateSurface;
};

} // namespace state_surface_test

using namespace state_surface_test;

TEST(StateSurfaceTest, HandlersAreAskedInOrderUntilOneTakesTheInput)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, bool>> handlers;
        bool taken;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"none", {}, false, {}},
        {"both take: only the first sees it", {{"first", true}, {"second", true}}, true, {"first"}},
        {"the first refuses", {{"first", false}, {"second", true}}, true, {"first", "second"}},
        {"all refuse", {{"first", false}, {"second", false}, {"third", false}}, false, {"first", "second", "third"}},
    };
    for (const Case& c : cases) {
        // Declared outside the block below so that it still exists when the state destroys its
        // handlers.
        std::vector<std::string> log;
        {
            PlainState state(fpRect(0, 0, 1280, 720));
            for (const auto& [name, takes] : c.handlers)
                state.AddInputHandler(std::make_unique<RecordingHandler>(name, takes, log));
            UserInput input;
            EXPECT_EQ(state.HandleInput(input), c.taken) << c.what;
            EXPECT_EQ(log, c.asked) << c.what;
            // Drops the names of the asked handlers, leaving only destructor entries for the
            // comparison after the block.
            log.clear();
        }
        std::vector<std::string> destroyed;
        for (const auto& handler : c.handlers)
            destroyed.push_back("~" + handler.first);
        EXPECT_EQ(log, destroyed) << c.what << ": each handler goes once, in list order";
    }
}

TEST(StateSurfaceTest, TheRectangleIsKeptAsFloats)
{
    // These fractions are exact in binary, so plain equality works, and whole-number storage would
    // lose them.
    PlainState state(fpRect(0, 0, 1920.5f, 1080.25f));
    EXPECT_EQ(state.GetRect(), fpRect(0, 0, 1920.5f, 1080.25f));
    state.SetRect(fpRect(1.5f, 2.5f, 3, 4));
    EXPECT_EQ(state.GetRect(), fpRect(1.5f, 2.5f, 3, 4));
    UserInput input;
    // A null handler is ignored, not stored, so HandleInput has nothing to call.
    state.AddInputHandler(nullptr);
    EXPECT_EQ(state.GetInputHandlerCount(), 0u);
    EXPECT_FALSE(state.HandleInput(input));
}

} // namespace qrn
