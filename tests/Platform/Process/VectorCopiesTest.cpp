#include "Platform/Process/VectorCopies.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"

using platform::tunablesForVectorCopies;

TEST(VectorCopies, TunablesKeepWhatIsSetAndAddTheThresholdOnlyWhenMissing)
{
    const std::string threshold = "glibc.cpu.x86_rep_movsb_threshold=1073741824";
    struct Case {
        const char* current;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {nullptr, threshold},
        {"", threshold},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:" + threshold},
        {"glibc.malloc.check=3:glibc.cpu.hwcaps=-AVX512F", "glibc.malloc.check=3:glibc.cpu.hwcaps=-AVX512F:" + threshold},
        // The user's own threshold stays, wherever it stands.
        {"glibc.cpu.x86_rep_movsb_threshold=4096", std::nullopt},
        {"glibc.malloc.check=3:glibc.cpu.x86_rep_movsb_threshold=0", std::nullopt},
        // Names that only begin like it are other tunables.
        {"glibc.cpu.x86_rep_movsb_threshold_x=1", "glibc.cpu.x86_rep_movsb_threshold_x=1:" + threshold},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tunablesForVectorCopies(c.current), c.expected) << (c.current ? c.current : "(unset)");
}

// A child process relaunches into a shell that records what it was given: the threshold is set and the
// arguments pass unchanged; with the threshold set already, nothing is executed. This test's process
// runs no other thread, so the child may allocate before its exec as the daemon's main does.
TEST(VectorCopies, RelaunchPassesTheArgumentsWithTheThresholdSetOnce)
{
    TemporaryFolder folder("orvane-vector-copies");
    auto run = [&](const char* tunables) {
        const auto output = folder.path() / "seen";
        std::filesystem::remove(output);
        auto status = runInChildProcess([&] {
            if (tunables)
                ::setenv("GLIBC_TUNABLES", tunables, 1);
            else
                ::unsetenv("GLIBC_TUNABLES");
            std::string script = "printf '%s|%s' \"$GLIBC_TUNABLES\" \"$1\" > '" + output.string() + "'";
            char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(), const_cast<char*>("sh"),
                            const_cast<char*>("an argument"), nullptr};
            platform::relaunchWithVectorCopies(argv, "/bin/sh");
            return 42;  // not relaunched
        });
        std::ifstream in(output);
        std::stringstream seen;
        seen << in.rdbuf();
        return std::make_pair(status.value_or(-1), seen.str());
    };

    auto [code, seen] = run("glibc.malloc.check=3");
    if (!platform::processorHasFastStringMoves()) {
        EXPECT_EQ(code, 42);  // glibc never copies with string moves here: nothing to do
        GTEST_SKIP() << "this processor has no enhanced string moves";
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen, "glibc.malloc.check=3:glibc.cpu.x86_rep_movsb_threshold=1073741824|an argument");

    auto [again, nothing] = run("glibc.cpu.x86_rep_movsb_threshold=1073741824");
    EXPECT_EQ(again, 42);
    EXPECT_TRUE(nothing.empty());
}
