// The clipboard of an application without a toolkit display: the text goes to the desktop's clipboard
// program on its standard input, and another program reads it back from the X display (run under Xvfb).
// A program that never ends does not hold the caller.
#include <gtest/gtest.h>

#include "App/FinderActions/CommandPasteboard.h"
#include "Platform/Process/ProcessRunner.h"
#include "tests/support/WaitFor.h"

namespace {

std::string clipboardText()
{
    auto read = ProcessRunner::run("xclip", {"-o", "-selection", "clipboard"}, ProcessOptions{std::chrono::seconds(5), std::nullopt});
    return read && read->succeeded() ? read->standardOutput : std::string("<unreadable>");
}

TEST(CommandPasteboard, TheClipboardHoldsTheTextAsGiven)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    const std::string texts[] = {
        "https://cloud.example/l/1",
        "budget 'final'.xlsx\nPassword: a;b $(rm -rf x) \"q\"\nhttps://cloud.example/l/2",
    };
    for (const auto& text : texts) {
        ASSERT_TRUE(CommandPasteboard::run({"xclip", "-selection", "clipboard"}, text)) << text;
        std::string seen;
        EXPECT_TRUE(waitFor([&] { return (seen = clipboardText()) == text; }, std::chrono::seconds(5))) << seen;
    }
}

TEST(CommandPasteboard, AProgramThatNeverEndsIsStoppedAndReported)
{
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(CommandPasteboard::run({"sh", "-c", "exec sleep 120"}, "text"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, CommandPasteboard::kTimeout + std::chrono::seconds(10));
    EXPECT_FALSE(CommandPasteboard::run({"orvane-no-such-clipboard-program"}, "text"));
}

}  // namespace
