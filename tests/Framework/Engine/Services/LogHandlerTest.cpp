/*
 * Checks the path of a log line from Write or LogLine to the listeners. A listener has an id, a
 * line template, a callback and a threshold per category; a line reaches it when the level is at
 * least the threshold for the line's category, and is then formatted with its own template.
 * LogLine finds the handler through GetInstance, so a test's local handler receives it while it
 * lives, and without one the line goes to stderr. Constructing a handler already adds the default
 * listener, which is why ids handed out here start at 2.
 */
#include "Framework/Code/Common/Services/LogHandler.h"

#include <boost/format.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace qrn {
namespace {

TEST(LogHandlerTest, DefaultListenerHoldsIdOneAndIdsAreNeverReused)
{
    LogHandler handler;
    EXPECT_EQ(LogHandler::GetInstance(), &handler);
    const LogHandler::Listener* def = handler.FindListener(1);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->tag, 25);
    EXPECT_EQ(def->thresholds[0], LogHandler::LevelDebug);
    // The default template right-aligns its first directive in 25 columns.
    boost::format line(*def->lineTemplate);
    // The arguments come in a fixed order: the first is the message, the fifth the category, the
    // sixth the time. "12:00" has 5 characters, so 20 spaces fill its 25 columns.
    line % "msg" % "" % "" % "" % "Cat" % "12:00";
    EXPECT_EQ(line.str(), std::string(20, ' ') + "12:00 Cat: msg");

    const int32_t a = handler.AddListener(boost::format("%1%"), {}, 24, LogHandler::LevelWarning);
    EXPECT_EQ(a, 2);
    // The result is the number of listeners removed, so a second try with the same id, or an
    // unknown id, gives 0 and does no harm.
    EXPECT_EQ(handler.RemoveListener(a), 1);
    EXPECT_EQ(handler.RemoveListener(a), 0);
    EXPECT_EQ(handler.RemoveListener(99), 0);
    const int32_t b = handler.AddListener(boost::format("%1%"), {}, 0, LogHandler::LevelFatal);
    // Id 2 is free again but not handed out: a caller still holding the old id must not hit
    // somebody else's listener.
    EXPECT_EQ(b, 3);
    const LogHandler::Listener* rec = handler.FindListener(b);
    ASSERT_NE(rec, nullptr);
    // The one level given to AddListener fills the threshold of each category; single ones can be
    // changed afterwards.
    for (int i = 0; i < LogHandler::kCategoryCount; ++i)
        EXPECT_EQ(rec->thresholds[i], LogHandler::LevelFatal);
    // The default listener and the one just added.
    EXPECT_EQ(handler.GetListenerCount(), 2u);
}

TEST(LogHandlerTest, ListenerTemplateToleratesMissingAndExtraArguments)
{
    LogHandler handler;
    const int32_t id = handler.AddListener(boost::format("%1%"), {}, 0, LogHandler::LevelError);
    // Works on a copy, because feeding arguments changes a boost::format and the stored template
    // has to stay unfed for later lines.
    boost::format line(*handler.FindListener(id)->lineTemplate);
    // Plain boost::format throws on surplus arguments and on missing ones. A template that uses
    // only "%1%" is normal, though, so the stored one has to tolerate both.
    line % "text" % "extra" % "more";
    EXPECT_EQ(line.str(), "text");
    boost::format empty(*handler.FindListener(id)->lineTemplate);
    EXPECT_NO_THROW(empty.str());
}

TEST(LogHandlerTest, WriteFormatsForEachListenerWhoseThresholdTheLevelReaches)
{
    LogHandler handler;
    std::vector<std::string> warnings;
    std::vector<std::string> fatal;
    // "%5%|%2%|%1%" picks category, level name and message, in an order of its own.
    const int32_t id = handler.AddListener(
        boost::format("%5%|%2%|%1%"), [&](const std::string& line, LogHandler::LevelType) { warnings.push_back(line); },
        24, LogHandler::LevelWarning);
    handler.AddListener(
        boost::format("%1%"), [&](const std::string& line, LogHandler::LevelType) { fatal.push_back(line); }, 0,
        LogHandler::LevelFatal);
    // One category of the first listener asks for errors and worse only.
    handler.FindListener(id)->thresholds[static_cast<int32_t>(LogCategory::Localization)] = LogHandler::LevelError;

    // Passes the first listener at exactly its threshold; the second one wants fatal lines only.
    handler.Write(LogCategory::Files, LogHandler::LevelWarning, "archive dropped");
    handler.Write(LogCategory::Files, LogHandler::LevelInfo, "too quiet");
    // A warning would do for the other categories of this listener, but Localization was raised to
    // errors above.
    handler.Write(LogCategory::Localization, LogHandler::LevelWarning, "below this category's threshold");
    handler.Write(LogCategory::LevelEditorPipe, LogHandler::LevelFatal, "gone");
    EXPECT_EQ(warnings, (std::vector<std::string>{"Files|Warning|archive dropped", "LevelEditorPipe|Fatal|gone"}));
    EXPECT_EQ(fatal, (std::vector<std::string>{"gone"}));

    // LogLine goes through the live handler.
    LogLine(LogCategory::General, LogHandler::LevelError, "through the handler");
    // An error is still below fatal, so only the first listener's list grows.
    EXPECT_EQ(warnings.back(), "General|Error|through the handler");
}

TEST(LogHandlerTest, ALevelSetForAListenerCountsInEveryCategoryAndOnlyKnownWordsAreLevels)
{
    LogHandler handler;
    EXPECT_EQ(handler.GetDefaultListenerId(), 1);
    std::vector<std::string> lines;
    const int32_t id = handler.AddListener(
        boost::format("%1%"), [&](const std::string& line, LogHandler::LevelType) { lines.push_back(line); }, 0,
        LogHandler::LevelDebug);
    // Raised for one category so that the next call has something to overwrite.
    handler.FindListener(id)->thresholds[static_cast<int32_t>(LogCategory::Saves)] = LogHandler::LevelFatal;
    ASSERT_TRUE(handler.SetListenerLevel(id, LogHandler::LevelNotice));
    // An id nobody holds is reported by false and changes no listener.
    EXPECT_FALSE(handler.SetListenerLevel(99, LogHandler::LevelNotice));
    handler.Write(LogCategory::General, LogHandler::LevelInfo, "too quiet");
    handler.Write(LogCategory::General, LogHandler::LevelNotice, "turn begun");
    // Arrives because SetListenerLevel replaced the fatal threshold of Saves too; had that one
    // survived, this line would be missing.
    handler.Write(LogCategory::Saves, LogHandler::LevelNotice, "save written");
    handler.Write(LogCategory::Audio, LogHandler::LevelError, "no device");
    EXPECT_EQ(lines, (std::vector<std::string>{"turn begun", "save written", "no device"}));

    const struct
    {
        const char* text;
        bool known;
        LogHandler::LevelType level;
    } cases[] = {
        {"trace", true, LogHandler::LevelTrace},     {"debug", true, LogHandler::LevelDebug},
        {"Info", true, LogHandler::LevelInfo},       {"NOTICE", true, LogHandler::LevelNotice},
        {"warning", true, LogHandler::LevelWarning}, {"error", true, LogHandler::LevelError},
        {"fatal", true, LogHandler::LevelFatal},     {"", false, LogHandler::LevelError},
        {"warn", false, LogHandler::LevelError},     {"notice ", false, LogHandler::LevelError},
        {"3", false, LogHandler::LevelError},
    };
    for (const auto& c : cases) {
        // Starts at LevelError, so the rows with unknown words also show that a failed parse
        // leaves the caller's level untouched. Case does not matter, but short forms, trailing
        // spaces and digits are refused.
        LogHandler::LevelType level = LogHandler::LevelError;
        EXPECT_EQ(LogHandler::ParseLevelName(c.text, level), c.known) << '"' << c.text << '"';
        EXPECT_EQ(level, c.level) << '"' << c.text << '"';
    }
}

TEST(LogHandlerTest, TheTimeOfALineIsTheLocalTimeToTheMillisecond)
{
    LogHandler handler;
    std::vector<std::string> times;
    // The template consists of the sixth argument alone, so the lines collected are pure time
    // texts.
    handler.AddListener(
        boost::format("%6%"), [&](const std::string& line, LogHandler::LevelType) { times.push_back(line); }, 0,
        LogHandler::LevelDebug);
    for (int i = 0; i < 3; ++i)
        LogLine(LogCategory::General, LogHandler::LevelInfo, "tick");
    ASSERT_EQ(times.size(), 3u);
    // Two digits for hours, minutes and seconds and three for the milliseconds, zero-padded:
    // "09:05:07.042" matches, "9:5:7.42" does not.
    const std::regex clock(R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3})");
    for (const std::string& time : times)
        EXPECT_TRUE(std::regex_match(time, clock)) << time;
}

TEST(LogHandlerTest, ThreadsWriteWhileListenersComeAndGoAndAListenerMayLogItself)
{
    LogHandler handler;
    std::mutex lock;
    std::vector<std::string> lines;
    const int32_t echo = handler.AddListener(
        boost::format("%1%"),
        [&](const std::string& line, LogHandler::LevelType level) {
            // The nested Write comes back into this same callback, so it has to happen before the
            // lock is taken: std::mutex cannot be locked twice by one thread. The handler in turn
            // must allow a Write from inside a listener.
            if (line == "ping")
                handler.Write(LogCategory::General, level, "pong");
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(line);
        },
        0, LogHandler::LevelDebug);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop)
            LogLine(LogCategory::Files, LogHandler::LevelDebug, "from the writer");
    });
    // Waits for the writer's first line. Otherwise the loop below could be over before the thread
    // runs at all, and the first line would not be certain to be the writer's. The guard ends with
    // the loop body, so the lock is free during the yield.
    for (bool heard = false; !heard; std::this_thread::yield()) {
        std::lock_guard<std::mutex> guard(lock);
        heard = !lines.empty();
    }
    // Changes the set of listeners 200 times while the other thread is walking through it.
    for (int i = 0; i < 200; ++i)
        handler.RemoveListener(handler.AddListener(
            boost::format("%1%"), [](const std::string&, LogHandler::LevelType) {}, 23, LogHandler::LevelDebug));
    stop = true;
    // After the join no writer line can slip in behind the two expected last, and "lines" can be
    // read without the lock.
    writer.join();
    handler.Write(LogCategory::General, LogHandler::LevelInfo, "ping");
    // The callback refers to "lock" and "lines", which are destroyed before the handler, so it is
    // taken out first.
    handler.RemoveListener(echo);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "from the writer");
    // "pong" stands before "ping" because the nested call finishes before the outer one stores its
    // own line.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), (std::vector<std::string>{"pong", "ping"}));
}

TEST(LogHandlerTest, LogLineWithoutAHandlerWritesToStderr)
{
    // With a handler alive the line would go to its listeners and leave stderr without this text,
    // so a leftover one ends the test here.
    ASSERT_EQ(LogHandler::GetInstance(), nullptr);
    ::testing::internal::CaptureStderr();
    LogLine(LogCategory::Files, LogHandler::LevelWarning, "no handler");
    // This path writes category and text only, with neither level nor time.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Files: no handler\n");
}

} // namespace
} // namespace qrn
