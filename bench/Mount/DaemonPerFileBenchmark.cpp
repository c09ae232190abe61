// What the daemon spends per file an unpacking program writes: `tar xf` of an archive of small files in
// nested folders onto a real mount of the daemon over the fake cloud (the process tests' set-up). Prints
// the wall-clock time of the tar and until the cloud holds every file, the daemon's CPU (user + system,
// /proc) per file, the threads it started, its futex and pwrite64 calls during the run (`perf stat` on the
// daemon's process, when perf may trace it), and the requests per file the fake cloud's log counts, by
// route.
//   ORVANE_BENCH_FILES (default 2000) files of ORVANE_BENCH_FILE_BYTES (default 12,000) bytes, 100 to a
//   folder, two levels deep (ORVANE_BENCH_ATTACH below). Run it from a build with ORVANE_BUILD_BENCH=ON:
//   build-test/bench/Mount/DaemonPerFileBenchmark
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/ChildProcesses.h"

namespace {

using namespace daemonprocess;

int fromEnvironment(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

// User + system seconds of the whole process (its ended threads included).
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index == 14 || index == 15)
            ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

class DaemonPerFileBenchmark : public DaemonProcessFixture {};

}  // namespace

TEST_F(DaemonPerFileBenchmark, TarOfSmallFiles)
{
    const int files = fromEnvironment("ORVANE_BENCH_FILES", 2000);
    const int bytes = fromEnvironment("ORVANE_BENCH_FILE_BYTES", 12'000);
    const fs::path source = m_base / "source/tree";
    std::vector<std::string> names;
    for (int index = 0; index < files; ++index) {
        const std::string name = "part-" + std::to_string(index / 500) + "/dir-" + std::to_string(index / 100) +
                                 "/file-" + std::to_string(index) + ".c";
        fs::create_directories((source / name).parent_path());
        std::string contents(static_cast<size_t>(bytes), 'a' + static_cast<char>(index % 26));
        std::ofstream(source / name, std::ios::binary) << contents;
        names.push_back(name);
    }
    const fs::path archive = m_base / "tree.tar";
    ASSERT_EQ(std::system(("tar cf '" + archive.string() + "' -C '" + (m_base / "source").string() + "' tree").c_str()), 0);

    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path destination = mountPath() / "Docs";
    (void)readFile(destination / "a.txt");  // the folder listed, as a user's shell would have it
    m_cloud->clearRequests();
    const pid_t daemon = childPid();

    const bool perfWorks = std::system("perf stat -e task:task_newtask true >/dev/null 2>&1") == 0;
    const fs::path perfOutput = m_base / "perf.txt";
    std::unique_ptr<ChildProcess> perf;
    // ORVANE_BENCH_ATTACH: a shell command attached to the daemon instead of the counts, "$1" the daemon's
    // process id and "$2" ORVANE_BENCH_ATTACH_OUTPUT, interrupted once the cloud holds the files (e.g.
    // 'exec perf record -g -F 499 -p "$1" -o "$2"', where the CPU goes).
    const char* attach = std::getenv("ORVANE_BENCH_ATTACH");
    const char* attachOutput = std::getenv("ORVANE_BENCH_ATTACH_OUTPUT");
    if (attach && attachOutput) {
        perf = std::make_unique<ChildProcess>(
            "/bin/sh", std::vector<std::string>{"-c", attach, "sh", std::to_string(daemon), attachOutput});
    } else if (perfWorks) {
        perf = std::make_unique<ChildProcess>(
            "/bin/sh", std::vector<std::string>{"-c", "exec perf stat -x, -e task:task_newtask,syscalls:sys_enter_futex,syscalls:sys_enter_pwrite64 -p \"$1\" -o \"$2\"",
                                                "sh", std::to_string(daemon), perfOutput.string()});
        ::usleep(300'000);  // perf attaches
    }
    const double cpuBefore = cpuSeconds(daemon);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system(("tar xf '" + archive.string() + "' -C '" + destination.string() + "'").c_str()), 0);
    const auto written = std::chrono::steady_clock::now();
    const double cpuWritten = cpuSeconds(daemon);
    ASSERT_TRUE(eventually(
        [&] {
            for (auto it = names.rbegin(); it != names.rend(); ++it)
                if (!fs::exists(m_base / "cloud/Docs/tree" / *it))
                    return false;
            return handOffJournal().empty();
        },
        std::chrono::minutes(10)))
        << lastLines(allLogs(), 40);
    const auto held = std::chrono::steady_clock::now();
    const double cpuHeld = cpuSeconds(daemon);
    std::string perfText = "perf unavailable";
    if (perf) {
        perf->signal(SIGINT);
        (void)perf->waitForExit(std::chrono::seconds(10));
        perfText = attach && attachOutput ? std::string("attached: ") + attachOutput : readFile(perfOutput);
    }
    std::map<std::string, int> routes;
    for (const auto& request : m_cloud->requests()) {
        std::string route = request.path;
        for (const char* prefix : {"/api/v1/fs-content-chunked", "/api/v1/fs-content", "/api/v1/fs", "/rest/public/FsMeta/1.0"})
            if (route.starts_with(prefix)) {
                route = prefix;
                break;
            }
        ++routes[request.method + " " + route];
    }
    using Seconds = std::chrono::duration<double>;
    std::printf("\n%d files of %d bytes, tar xf onto the drive\n", files, bytes);
    std::printf("  tar: %.2f s, until the cloud holds them: %.2f s\n", Seconds(written - start).count(),
                Seconds(held - start).count());
    std::printf("  daemon CPU: %.2f s during the tar, %.2f s until held: %.2f ms per file\n", cpuWritten - cpuBefore,
                cpuHeld - cpuBefore, 1000 * (cpuHeld - cpuBefore) / files);
    std::printf("  perf (threads started, futex and pwrite64 calls; csv):\n%s\n", perfText.c_str());
    std::printf("  requests per file, by route:\n");
    for (const auto& [route, count] : routes)
        std::printf("    %-48s %6d  %.2f\n", route.c_str(), count, static_cast<double>(count) / files);
    endDaemon();
}
