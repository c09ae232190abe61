// Sequential (1 MiB reads, first and second pass) and random (4 KiB) reads of one local file through our
// loopback volume and through libfuse3's passthrough example over the same folder. Prints MB/s and the
// ratio ours / passthrough for each. Run as root (mounts). Usage: FuseReadBenchmark [size in MiB]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFS.h"
#include "tests/support/FuseMount/FuseMount.h"

// Writes a test file into a temporary folder, exposes that folder through two mounts at the same
// time and times identical reads through each. main runs the whole sequence: fill the file, mount
// ours in this process, start the other as a child process, wait for its file to appear, measure,
// then take both mounts down before deleting the folder. The timing helpers know only a path, so
// both sides go through the same code, and a file that can't be opened counts as 0 MB/s.
extern char** environ;

namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kRandomRead = 4096;
constexpr int kRandomReads = 20000;

double sequentialMBps(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    std::vector<char> buffer(kChunk);
    std::size_t total = 0;
    auto start = std::chrono::steady_clock::now();
    // The signed count ends the loop both at end of file (0) and on a failed read (-1).
    for (ssize_t count; (count = ::read(fd, buffer.data(), buffer.size())) > 0;)
        total += static_cast<std::size_t>(count);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    // MB here is 10^6 bytes: a 256 MiB file is 268.4 MB, so reading it in 0.5 s gives 536.9.
    return total / 1e6 / seconds;
}

double randomMBps(const std::string& path, std::size_t size)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    // The fixed seed gives both mounts the same sequence of offsets.
    std::mt19937_64 random(42);
    // Draws block numbers, not bytes: 256 MiB has blocks 0 to 65535, so reads are aligned and the
    // last possible one starts at 268431360 and ends exactly at the end of the file.
    std::uniform_int_distribution<std::size_t> offsets(0, size / kRandomRead - 1);
    std::vector<char> buffer(kRandomRead);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRandomReads; ++i)
        (void)::pread(fd, buffer.data(), kRandomRead, static_cast<off_t>(offsets(random) * kRandomRead));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    return kRandomReads * kRandomRead / 1e6 / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data()))
        return 1;
    std::filesystem::path base = pattern;
    std::filesystem::create_directories(base / "data");
    std::filesystem::create_directories(base / "passthrough");
    {
        // The enclosing block closes the stream, which flushes the file before either mount reads
        // it.
        std::ofstream file(base / "data" / "file", std::ios::binary);
        std::vector<char> block(kChunk);
        std::mt19937 random(7);
        for (auto& byte : block)
            byte = static_cast<char>(random());
        for (std::size_t i = 0; i < mebibytes; ++i)
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    std::size_t size = mebibytes * kChunk;

    auto manager = std::make_shared<DKOrvaneVFSManager>();
    manager->registerVFS(std::make_shared<DKLoopbackVFS>(base / "data"));
    auto delegate = std::make_shared<DKOrvaneVFS>(manager, nullptr, nullptr, [] { return std::string(); },
                                                  [](const std::string&) {});
    auto mount = FuseMount::mount(delegate);
    if (!mount) {
        std::fprintf(stderr, "mount failed: %s\n", mount.error().message.c_str());
        return 1;
    }

    // libfuse's passthrough serves the whole tree; the file is reached below the folder's path.
    std::string mountPoint = (base / "passthrough").string();
    // -f keeps the child in the foreground, so the spawned pid stays the serving process that is
    // signalled and reaped at the end.
    std::vector<std::string> arguments{ORVANE_PASSTHROUGH_PATH, "-f", mountPoint};
    std::vector<char*> argv2;
    // These pointers lead into the strings of arguments, which must stay unchanged until the
    // spawn.
    for (auto& argument : arguments)
        argv2.push_back(argument.data());
    argv2.push_back(nullptr);
    pid_t passthrough = 0;
    if (posix_spawn(&passthrough, argv2[0], nullptr, nullptr, argv2.data(), environ) != 0 || passthrough <= 0)
        return 1;
    // Joined as strings because path's operator/ would drop the mount point before an absolute
    // path. The result looks like /tmp/X/passthrough/tmp/X/data/file.
    std::string theirs = mountPoint + (base / "data" / "file").string();
    // The spawn returns before the child has mounted, so this polls for up to 200 × 50 ms = 10 s.
    for (int attempt = 0; attempt < 200 && !std::filesystem::exists(theirs); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string ours = ((*mount)->path() / "file").string();

    struct Row {
        const char* name;
        double ours;
        double theirs;
    } rows[3];
    // The order matters: braces evaluate left to right, and the next row is a second pass only
    // because this one has already read the file.
    rows[0] = {"sequential, first pass", sequentialMBps(ours), sequentialMBps(theirs)};
    rows[1] = {"sequential, second pass", sequentialMBps(ours), sequentialMBps(theirs)};
    rows[2] = {"random 4 KiB", randomMBps(ours, size), randomMBps(theirs, size)};
    std::printf("%zu MiB file\n", mebibytes);
    for (const auto& row : rows)
        std::printf("%-24s ours %8.1f MB/s  passthrough %8.1f MB/s  ratio %.2f\n", row.name, row.ours, row.theirs,
                    row.theirs > 0 ? row.ours / row.theirs : 0.0);

    ::umount2(mountPoint.c_str(), 0);
    ::kill(passthrough, SIGTERM);
    int status = 0;
    ::waitpid(passthrough, &status, 0);
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    // Both mounts have to be gone before remove_all, which would otherwise descend through the
    // passthrough mount into the whole file tree.
    mount->reset();
    std::error_code error;
    std::filesystem::remove_all(base, error);
    return 0;
}
