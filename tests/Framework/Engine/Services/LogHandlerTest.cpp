#include "Framework/Code/Common/Services/LogHandler.h"

#include <boost/format.hpp>
#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(LogHandlerTest, DefaultListenerHoldsIdOneAndIdsAreNeverReused) {
    LogHandler handler;
    EXPECT_EQ(LogHandler::GetInstance(), &handler);
    const LogHandler::Listener* def = handler.FindListener(1);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->tag, 25);
    EXPECT_EQ(def->thresholds[0], LogHandler::LevelDebug);
    // The default template right-aligns its first directive in 25 columns.
    boost::format line(*def->lineTemplate);
    line % "msg" % "" % "" % "" % "Cat" % "12:00";
    EXPECT_EQ(line.str(), std::string(20, ' ') + "12:00 Cat: msg");

    const int32_t a = handler.AddListener(boost::format("%1%"), {}, 24, LogHandler::LevelWarning);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(handler.RemoveListener(a), 1);
    EXPECT_EQ(handler.RemoveListener(a), 0);
    EXPECT_EQ(handler.RemoveListener(99), 0);
    const int32_t b = handler.AddListener(boost::format("%1%"), {}, 0, LogHandler::LevelFatal);
    EXPECT_EQ(b, 3);
    const LogHandler::Listener* rec = handler.FindListener(b);
    ASSERT_NE(rec, nullptr);
    for (int i = 0; i < LogHandler::kCategoryCount; ++i)
        EXPECT_EQ(rec->thresholds[i], LogHandler::LevelFatal);
    EXPECT_EQ(handler.GetListenerCount(), 2u);
}

TEST(LogHandlerTest, ListenerTemplateToleratesMissingAndExtraArguments) {
    LogHandler handler;
    const int32_t id = handler.AddListener(boost::format("%1%"), {}, 0, LogHandler::LevelError);
    boost::format line(*handler.FindListener(id)->lineTemplate);
    line % "text" % "extra" % "more";
    EXPECT_EQ(line.str(), "text");
    boost::format empty(*handler.FindListener(id)->lineTemplate);
    EXPECT_NO_THROW(empty.str());
}

} // namespace
} // namespace qrn
