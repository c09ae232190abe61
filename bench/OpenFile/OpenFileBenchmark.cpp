// A double-clicked Office document against what the desktop does without us: the time from `gio open` of
// a document on the mount until the stand-in office program holds it, through OrvaneConnect (its entry
// the types' default: a second start forwards the file, the open-file pipeline asks the cloud about
// locks and hands the document on) against the stand-in as the types' direct default (after
// `orvanecli settings double-click disable` gave the types back). Real processes: the fake cloud,
// OrvaneConnect, OrvaneDriveFS and the stand-in. ORVANE_BENCH_OPEN_ROUNDS sets the rounds of each way
// (default 10); the medians and their ratio are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "Platform/FileSystem/AtomicFile.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/StandInOffice/StandInDesktopEntries.h"

namespace fs = std::filesystem;
using namespace orvane_test;
using namespace std::chrono_literals;

namespace {

std::size_t linesOf(const fs::path& file)
{
    std::istringstream lines(readAll(file));
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        ++count;
    return count;
}

// Seconds of each round from `gio open` until the stand-in recorded the document; empty when one failed.
std::vector<double> openRounds(RealDaemonWorld& world, const fs::path& document, const fs::path& control, int rounds)
{
    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
        auto before = linesOf(control / "holding") + linesOf(control / "failed");
        auto start = std::chrono::steady_clock::now();
        ChildProcess gio;
        if (!gio.start("/usr/bin/gio", {"open", document.string()}, world.environment(), world.root() / "gio-open.txt") ||
            gio.waitForExit(60s) != 0) {
            std::cerr << "gio open failed: " << readAll(world.root() / "gio-open.txt") << "\n";
            return {};
        }
        if (!waitFor([&] { return linesOf(control / "holding") + linesOf(control / "failed") > before; }, kRealProcessTimeout, 2ms)) {
            std::cerr << "the stand-in never got the document\n" << world.logs() << "\n";
            return {};
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    const char* given = std::getenv("ORVANE_BENCH_OPEN_ROUNDS");
    int rounds = given ? std::max(1, std::atoi(given)) : 10;
    RealDaemonWorld world;
    fs::create_directories(world.cloudFolder() / "Shared");
    if (!writeFileAtomically(world.cloudFolder() / "Shared" / "Plan.docx", std::string("PK\003\004plan")))
        return 1;
    auto control = world.root() / "standin";
    fs::create_directories(control);
    // Each stand-in lets the document go at once: the rounds measure the hand-over alone.
    std::ofstream(control / "release") << "done";
    standin::writeEntries(world.root() / "share" / "applications", world.root() / "config" / "mimeapps.list", ORVANE_STANDIN_OFFICE);
    world.addEnvironment("ORVANE_STANDIN_CONTROL=" + control.string());
    if (!world.startCloud() || !world.startApplication() || !world.addDrive("Bench") || !world.waitForMountedDaemon("Bench")) {
        std::cerr << "the drive could not be mounted\n" << world.logs() << "\n";
        return 1;
    }
    auto document = world.mountPoint("Bench") / "Shared" / "Plan.docx";
    if (!waitFor([&] { return fs::exists(document); }, kRealProcessTimeout, 100ms))
        return 1;
    (void)openRounds(world, document, control, 1);  // the first open settles the daemon's and the application's caches
    auto throughApplication = openRounds(world, document, control, rounds);
    auto disable = world.runTool({"settings", "double-click", "disable"});
    if (disable.status != 0) {
        std::cerr << "double-click disable failed: " << disable.output << "\n";
        return 1;
    }
    (void)openRounds(world, document, control, 1);
    auto direct = openRounds(world, document, control, rounds);
    if (throughApplication.empty() || direct.empty())
        return 1;
    double through = median(throughApplication);
    double alone = median(direct);
    std::printf("\ngio open until the office program holds the document (median of %d): through the application %.3f s, "
                "the office program as direct default %.3f s, ratio application/direct %.2f\n",
                rounds, through, alone, through / alone);
    (void)world.quitApplication();
    return 0;
}
