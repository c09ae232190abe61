/*
 * Checks how DKShellCommandRunner passes arguments to programs, what it returns for their output
 * and exit status, and how administrator runs go through a launcher. The fixture writes small
 * shell scripts into a temporary folder and hands one of them to the runner as the launcher, so no
 * real permission dialog is involved. The recording script appends to "launched", which the tests
 * read back to see what was started.
 */
#include "Common/Shell/DKShellCommandRunner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Platform/FileSystem/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder with stand-ins for pkexec: one that runs its arguments (recording them, one per
// line, in "launched"), and one that refuses as pkexec does when the user dismisses the dialog.
class DKShellCommandRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "shellrunner.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // "$@" keeps every argument whole, and exec replaces the shell with the program, so its
        // output and exit status go straight to the runner.
        writeScript("launcher", "printf '%s\\n' \"$@\" >> '" + (m_root / "launched").string() + "'\nexec \"$@\"\n");
        writeScript("refusing-launcher", "exit 126\n");
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path writeScript(const std::string& name, const std::string& body)
    {
        auto path = m_root / name;
        EXPECT_TRUE(writeFileAtomically(path, "#!/bin/sh\n" + body, 0700));
        return path;
    }
    // A missing file reads as an empty string, which here means that the launcher never ran.
    std::string launched() { return readWholeFile(m_root / "launched").value_or(""); }

    fs::path m_root;
};

}  // namespace

TEST_F(DKShellCommandRunnerTest, ParametersReachTheProgramUnchanged)
{
    DKShellCommandRunner runner;
    const std::vector<std::string> params = {"%s|", "two words", "'single'", "\"double\"", "a;b", "$PATH", "`id`"};
    // printf reuses its format "%s|" for every further argument, so each bar marks where one
    // argument ended. A shell in between would have split, expanded or run some of them.
    EXPECT_EQ(runner.runCommand("/usr/bin/printf", params),
              "two words|'single'|\"double\"|a;b|$PATH|`id`|");
    EXPECT_EQ(runner.runCommand("echo", {}), "\n");  // no parameters: no arguments
}

TEST_F(DKShellCommandRunnerTest, ExitStatusAndOutputCases)
{
    DKShellCommandRunner runner;
    int status = -1;
    EXPECT_EQ(runner.runCommand("/bin/sh", {"-c", "exit 1"}, &status), "");
    EXPECT_EQ(status, 1);

    // More than a pipe buffer holds.
    auto big = runner.runCommand("/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' x"}, &status);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), 300000u);
    EXPECT_EQ(status, 0);

    EXPECT_EQ(runner.runCommand("/usr/bin/printf", {"\\377\\376"}), std::nullopt);  // not UTF-8

    // A program that cannot be found gives empty output and status 127, not nullopt.
    EXPECT_EQ(runner.runCommand("orvane-no-such-tool", {}, &status), "");
    EXPECT_EQ(status, 127);
}

TEST_F(DKShellCommandRunnerTest, AdminRunGoesThroughTheLauncherWithAnArgumentVector)
{
    DKShellCommandRunner runner(m_root / "launcher");
    EXPECT_EQ(runner.runCommandAsAdmin("/usr/bin/printf", {"%s", "a b;c"}), "a b;c");
    EXPECT_EQ(launched(), "/usr/bin/printf\n%s\na b;c\n");

    DKShellCommandRunner refused(m_root / "refusing-launcher");
    EXPECT_EQ(refused.runCommandAsAdmin("/bin/echo", {"x"}),
              "Unable to execute command as administrator. error 126");

    DKShellCommandRunner missing(m_root / "no-launcher");
    EXPECT_EQ(missing.runCommandAsAdmin("/bin/echo", {"x"}),
              "Unable to execute command as administrator. error 2");
}

TEST_F(DKShellCommandRunnerTest, AdminSequenceStopsAtTheFirstOutputOrFailure)
{
    DKShellCommandRunner runner(m_root / "launcher");
    const std::string marker = (m_root / "second-ran").string();

    EXPECT_EQ(runner.runCommandsAsAdmin({"/bin/echo", "/usr/bin/touch"}, {{"x"}}),
              "Commands and params size doesn't match");
    EXPECT_EQ(launched(), "");  // nothing ran, nothing was asked

    // Output of a command becomes the result of the sequence and keeps the next command from
    // running; nullopt, as in the last run below, means that the commands succeeded without
    // output.
    EXPECT_EQ(runner.runCommandsAsAdmin({"/bin/echo", "/usr/bin/touch"}, {{"stopped here"}, {marker}}),
              "stopped here\n");
    EXPECT_FALSE(fs::exists(marker));

    EXPECT_EQ(runner.runCommandsAsAdmin({"/bin/sh", "/usr/bin/touch"}, {{"-c", "exit 3"}, {marker}}),
              "Command /bin/sh failed with exit status 3");
    EXPECT_FALSE(fs::exists(marker));

    EXPECT_EQ(runner.runCommandsAsAdmin({"/bin/true", "/usr/bin/touch"}, {{}, {marker}}), std::nullopt);
    EXPECT_TRUE(fs::exists(marker));

    DKShellCommandRunner refused(m_root / "refusing-launcher");
    EXPECT_EQ(refused.runCommandsAsAdmin({"/bin/true"}, {{}}),
              "Unable to execute command as administrator. error 126");
}
