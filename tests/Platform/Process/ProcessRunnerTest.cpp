/*
 * Starts real system programs through ProcessRunner::run and compares what comes back with what
 * the program did. Two levels of failure are kept apart: a program that cannot be started gives an
 * error in place of a result, while one that started gives a result even if it exits non-zero, is
 * killed or times out. The options built by the two helpers set a time limit or a working folder;
 * the other runs use the defaults.
 */
#include "Platform/Process/ProcessRunner.h"

#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Platform/FileSystem/PosixError.h"

using namespace std::chrono_literals;

namespace {

ProcessOptions withTimeout(std::chrono::milliseconds timeout)
{
    ProcessOptions options;
    options.timeout = timeout;
    return options;
}

ProcessOptions inFolder(const std::filesystem::path& folder)
{
    ProcessOptions options;
    options.workingDirectory = folder;
    return options;
}

}  // namespace

TEST(ProcessRunner, PassesEachArgumentUnchangedWithoutAShell)
{
    const std::vector<std::string> arguments = {"a b", "\"quoted\"", "semi;colon", "$HOME", "", "*", "back\\slash"};
    // printf repeats its format for every argument: one line per argument, exactly as received.
    std::vector<std::string> printfArgs = {"%s\\n"};
    // The seven arguments become seven lines, the empty one a bare newline. A shell in between
    // would expand $HOME and * and split at the semicolon.
    printfArgs.insert(printfArgs.end(), arguments.begin(), arguments.end());
    auto result = ProcessRunner::run("/usr/bin/printf", printfArgs);
    ASSERT_TRUE(result) << result.error().description();
    std::string expected;
    for (const auto& argument : arguments)
        expected += argument + "\n";
    EXPECT_EQ(result->standardOutput, expected);
    EXPECT_TRUE(result->succeeded());
}

TEST(ProcessRunner, ReportsExitStatusAndSeparatesOutputStreams)
{
    auto result = ProcessRunner::run("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 3);
    EXPECT_FALSE(result->terminationSignal);
    EXPECT_FALSE(result->succeeded());
    EXPECT_EQ(result->standardOutput, "out\n");
    EXPECT_EQ(result->standardError, "err\n");
}

TEST(ProcessRunner, FindsPlainProgramNamesOnPath)
{
    auto result = ProcessRunner::run("echo", {"hello"});
    ASSERT_TRUE(result);
    // The name has no slash, so it has to be looked up in the folders of PATH.
    EXPECT_EQ(result->standardOutput, "hello\n");
}

TEST(ProcessRunner, MissingOrNonExecutableProgramIsAStartError)
{
    auto missing = ProcessRunner::run("/nonexistent/program", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, kPOSIXErrorDomain);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(missing.error().userInfo["program"], "/nonexistent/program");

    auto notOnPath = ProcessRunner::run("orvane-no-such-program-here", {});
    ASSERT_FALSE(notOnPath);
    EXPECT_EQ(notOnPath.error().code, ENOENT);

    // A folder exists but cannot be executed, so the error is EACCES and not the ENOENT of the
    // cases above.
    auto folder = std::filesystem::temp_directory_path();
    auto notExecutable = ProcessRunner::run(folder.string(), {});
    ASSERT_FALSE(notExecutable);
    EXPECT_EQ(notExecutable.error().code, EACCES);
}

TEST(ProcessRunner, CollectsOutputLargerThanAPipeBuffer)
{
    // 4 MiB on each stream at once: a runner that reads one stream to its end first would dead-lock.
    auto result = ProcessRunner::run(
        "/bin/sh", {"-c", "head -c 4194304 /dev/zero | tr '\\0' a & head -c 4194304 /dev/zero | tr '\\0' b >&2; wait"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput.size(), 4194304u);
    EXPECT_EQ(result->standardError.size(), 4194304u);
    // The size alone would not show bytes of the other stream mixed in; the two streams carry
    // different letters for that.
    EXPECT_EQ(result->standardOutput.find_first_not_of('a'), std::string::npos);
}

TEST(ProcessRunner, TimeOutKillsTheProgramAndWhatItStarted)
{
    // The shell's child `sleep` holds the output pipe too; it must not keep the runner waiting.
    auto started = std::chrono::steady_clock::now();
    auto result = ProcessRunner::run("/bin/sh", {"-c", "echo begun; sleep 30; echo never"},
                                     withTimeout(300ms));
    auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->timedOut);
    EXPECT_EQ(result->terminationSignal, SIGKILL);
    EXPECT_FALSE(result->succeeded());
    // Output written before the kill is kept, and the shell did not live to reach its last echo.
    EXPECT_EQ(result->standardOutput, "begun\n");
    EXPECT_LT(elapsed, 20s);  // far below the 30 s sleep; only a hang would reach it
}

TEST(ProcessRunner, ReportsTheSignalThatEndedTheProgram)
{
    // $$ is the shell's own process id, so the program ends by a signal that the runner did not
    // send.
    auto result = ProcessRunner::run("/bin/sh", {"-c", "kill -TERM $$"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->terminationSignal, SIGTERM);
    // The status follows the shell convention: SIGTERM is 15, which gives 143.
    EXPECT_EQ(result->exitStatus, 128 + SIGTERM);
    EXPECT_FALSE(result->timedOut);
}

TEST(ProcessRunner, ChildGetsNoStrayDescriptorsAndRunsInTheGivenFolder)
{
    // A descriptor without close-on-exec, as a library might leave one.
    int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    // pwd has to print the same text as the expected path, so symbolic links are resolved first.
    auto folder = std::filesystem::canonical(std::filesystem::temp_directory_path());
    auto result = ProcessRunner::run("/bin/sh", {"-c", "pwd; ls /proc/self/fd | sort -n | tr '\\n' ' '"},
                                     inFolder(folder));
    ::close(stray);
    ASSERT_TRUE(result);
    // 0, 1, 2 and the descriptor ls opens to read the folder.
    EXPECT_EQ(result->standardOutput, folder.string() + "\n0 1 2 3 ");
}

TEST(ProcessRunner, StandardInputIsEmpty)
{
    // Without arguments cat copies its input until the end. An input left open would hold it until
    // the 10 s limit, which the timedOut check below would show.
    auto result = ProcessRunner::run("/bin/cat", {}, withTimeout(10s));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->timedOut);
    EXPECT_EQ(result->standardOutput, "");
    EXPECT_TRUE(result->succeeded());
}
