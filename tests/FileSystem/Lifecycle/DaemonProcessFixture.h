// The daemon program as a real child process against the fake application's IPC server and the fake
// cloud (which asks for the drive's token on every call): a temporary folder with the cloud's tree
// ("Docs/a.txt", "Docs/b.txt", "Docs/Sub", "top.bin" of 300 KB), the child's start, waits and end, and
// readers of the mount, the cloud's folder and the daemon's logs. TearDown stops the child and repairs
// the mount, also when a test fails. Tests that need the cloud over TLS (the event socket is always "wss")
// set m_cloudOverTLS in their fixture's constructor: the daemon then trusts the fake cloud's certificate
// through ORVANE_TRUSTED_CERTIFICATES.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Common/Database/SQLiteDatabase.h"
#include "FileSystem/Lifecycle/DaemonMountComponentsFactory.h"
#include "FileSystem/Lifecycle/StaleMountRepair.h"
#include "FileSystem/Transfers/Upload/UploadDatabaseMigrator.h"
#include "FileSystem/Transfers/DaemonTransfers/UploadHandOffJournal.h"
#include "FileSystem/Volume/Deletes/PendingDeletesJournal.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/FakeApplicationIPC/FakeApplicationIPC.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/DatabaseColumn.h"
#include "tests/support/FilesBelow.h"
#include "tests/support/WaitFor.h"

namespace daemonprocess {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr const char* kDriveId = "6c1b2f0e-3a4d-4e5f-8a9b-0c1d2e3f4a5b";
inline constexpr const char* kDriveName = "Team Drive";
inline constexpr auto kWait = 30s;  // a start, mount or shutdown under a loaded machine

class DaemonProcessFixture : public ::testing::Test {
protected:
    using Path = std::filesystem::path;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-drivefs-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_base = pattern;
        fs::create_directories(m_base / "ipc");
        fs::create_directories(m_base / "data");
        fs::create_directories(m_base / "home");
        m_application = FakeApplicationIPC::start(m_base / "ipc");
        ASSERT_TRUE(m_application);
        fs::create_directories(m_base / "cloud/Docs/Sub");
        writeCloudFile("Docs/a.txt", "hello world");
        writeCloudFile("Docs/b.txt", "second");
        writeCloudFile("top.bin", bigContents());
        fakecloud::Options options;
        options.root = m_base / "cloud";
        options.requireAuthorization = true;
        options.watchRoot = m_watchCloudFolder;
        if (m_cloudOverTLS) {
            auto certificate = fakecloud::makeTestCertificate(m_base / "certificates", "cloud", {"localhost"}, {"127.0.0.1"});
            ASSERT_TRUE(certificate) << certificate.error();
            options.certificateFile = certificate->certificateFile;
            options.privateKeyFile = certificate->privateKeyFile;
            m_certificate = certificate->certificateFile;
        }
        auto cloud = fakecloud::FakeCloud::start(options);
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_token = m_cloud->issueAccessToken("jo");
        auto details = FakeApplicationIPC::driveDetails(kDriveId, kDriveName, m_base / "Orvane", m_cloud->baseURL());
        details["token"]["accessToken"] = m_token;
        m_application->setDriveDetails(details);
        m_application->setReply("connection_status", nlohmann::json{{"syncEnabled", true}});
    }

    // 300 KB of varied bytes: the read path fetches it in several chunks.
    static std::string bigContents()
    {
        std::string contents(300 * 1024, '\0');
        for (size_t index = 0; index < contents.size(); ++index)
            contents[index] = static_cast<char>((index * 7919) % 251);
        return contents;
    }
    void writeCloudFile(const std::string& relative, const std::string& contents)
    {
        std::ofstream(m_base / "cloud" / relative, std::ios::binary) << contents;
    }

    void TearDown() override
    {
        stopChild();
        (void)StaleMountRepair::repair(mountPath());
        m_application.reset();
        m_cloud.reset();
        std::error_code error;
        if (!StaleMountRepair::mountTypeAt(mountPath()))
            fs::remove_all(m_base, error);
    }

    fs::path mountPath() const { return m_base / "Orvane" / kDriveName; }

    std::vector<std::string> arguments(bool withDriveId = true) const
    {
        std::vector<std::string> list = {"-apiEndpoint", m_application->apiEndpoint(), "-notificationsEndpoint",
                                         m_application->notifyEndpoint()};
        if (withDriveId) {
            list.push_back("-driveId");
            list.push_back(kDriveId);
        }
        return list;
    }

    // The daemon in a process group of its own, its output and errors after the earlier runs' in
    // "daemon.out".
    void startChild(const std::vector<std::string>& list)
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            std::string_view entry(*variable);
            if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("HOME=") && !entry.starts_with("ORVANE_DATA_HOME=") &&
                !entry.starts_with(std::string(DKBackendProvider::kTrustedCertificatesVariable) + "="))
                environment.emplace_back(entry);
        }
        if (!m_certificate.empty())
            environment.push_back(std::string(DKBackendProvider::kTrustedCertificatesVariable) + "=" + m_certificate.string());
        environment.push_back("XDG_DATA_HOME=" + (m_base / "data").string());
        environment.push_back("HOME=" + (m_base / "home").string());
        m_child = std::make_unique<ChildProcess>();
        ASSERT_TRUE(m_child->start(ORVANE_DRIVEFS_PATH, list, std::move(environment),
                                   ChildProcess::Files{m_base / "daemon.out", std::nullopt, std::nullopt, true}));
    }

    // The running daemon's pid; 0 when none was started.
    pid_t childPid() const { return m_child ? m_child->pid() : 0; }

    // The child's exit status, or none when it is still running after `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        return m_child ? m_child->waitForExit(timeout) : std::nullopt;
    }

    void signalChild(int signal)
    {
        if (m_child)
            m_child->signal(signal);
    }

    // Kills the daemon (and what it started in its group) and waits for it.
    void stopChild() { m_child.reset(); }

    bool isMounted() const { return StaleMountRepair::mountTypeAt(mountPath()).has_value(); }

    // The file's bytes; "" also when it cannot be read (see readFileChecked where that matters).
    std::string readFile(const fs::path& path) const
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // The file's bytes by open(2), read(2) and close(2), or the call that failed, its errno and the bytes
    // read before it.
    static std::expected<std::string, std::string> readFileChecked(const fs::path& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return std::unexpected(callFailure("open", errno, ""));
        std::string bytes;
        char buffer[64 * 1024];
        for (;;) {
            const auto count = ::read(fd, buffer, sizeof buffer);
            if (count < 0) {
                const int error = errno;
                if (error == EINTR)
                    continue;
                ::close(fd);
                return std::unexpected(callFailure("read", error, bytes));
            }
            if (count == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        if (::close(fd) != 0)
            return std::unexpected(callFailure("close", errno, bytes));
        return bytes;
    }

    // Writes `contents` as the whole file (made or truncated) by open(2), write(2) and close(2); else the
    // call that failed, its errno and the bytes written before it.
    static std::expected<void, std::string> writeFileChecked(const fs::path& path, std::string_view contents)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return std::unexpected(callFailure("open", errno, ""));
        std::size_t written = 0;
        while (written < contents.size()) {
            const auto count = ::write(fd, contents.data() + written, contents.size() - written);
            if (count < 0) {
                const int error = errno;
                if (error == EINTR)
                    continue;
                ::close(fd);
                return std::unexpected(callFailure("write", error, contents.substr(0, written)));
            }
            written += static_cast<std::size_t>(count);
        }
        if (::close(fd) != 0)
            return std::unexpected(callFailure("close", errno, contents));
        return {};
    }

    static std::string callFailure(const char* call, int error, std::string_view before)
    {
        return std::string(call) + " failed with errno " + std::to_string(error) + " (" + std::strerror(error) + ") after " +
               std::to_string(before.size()) + " bytes \"" + std::string(before) + "\"";
    }

    // The size stat(2) gives, or "errno N" when it fails.
    static std::string fileSize(const fs::path& path)
    {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? std::to_string(status.st_size) : "errno " + std::to_string(errno);
    }

    // The errno of stat(2) on the path, 0 when it succeeds.
    static int statError(const fs::path& path)
    {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? 0 : errno;
    }

    // Ends the daemon as the system does at a log-out, and checks it ended cleanly.
    void endDaemon()
    {
        signalChild(SIGTERM);
        EXPECT_EQ(waitForExit(kWait), 0) << readFile(m_base / "daemon.out");
    }

    std::set<std::string> list(const fs::path& folder) const
    {
        std::set<std::string> names;
        DIR* directory = ::opendir(folder.c_str());
        if (!directory)
            return {"<opendir failed: " + std::to_string(errno) + ">"};
        while (auto* entry = ::readdir(directory))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        ::closedir(directory);
        return names;
    }

    std::string readRange(const fs::path& path, size_t size, off_t offset) const
    {
        int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return "<open failed: " + std::to_string(errno) + ">";
        std::string buffer(size, '\0');
        auto count = ::pread(fd, buffer.data(), size, offset);
        ::close(fd);
        buffer.resize(count < 0 ? 0 : static_cast<size_t>(count));
        return buffer;
    }

    // The last `count` lines of a text.
    static std::string lastLines(const std::string& text, size_t count)
    {
        size_t start = text.size();
        for (size_t found = 0; found <= count && start > 0; ++found)
            start = text.rfind('\n', start - 1);
        return start == std::string::npos ? text : text.substr(start);
    }

    // The lines of `text` that hold `part`.
    static std::string linesOf(const std::string& text, const std::string& part)
    {
        std::string found;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find(part) != std::string::npos)
                found += line + "\n";
        return found;
    }

    // The data of the analytics events of `kind` the application received, in order.
    std::vector<nlohmann::json> analyticsEventsOf(const std::string& kind) const
    {
        std::vector<nlohmann::json> events;
        for (const auto& call : m_application->callsOf("analytics_fireEvent"))
            if (call.params.value("kind", "") == kind)
                events.push_back(nlohmann::json::parse(call.params.value("data", "{}")));
        return events;
    }

    // The fake cloud's recorded requests of `method` to `path`.
    std::vector<fakecloud::RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        return m_cloud->requestsTo(path, method);
    }

    // Uploads of a cloud path, regular or chunked.
    std::vector<fakecloud::RecordedRequest> uploadsOf(const std::string& cloudPath) const
    {
        auto uploads = requestsTo("POST", "/api/v1/fs-content" + cloudPath);
        for (auto& chunk : requestsTo("POST", "/api/v1/fs-content-chunked" + cloudPath))
            uploads.push_back(chunk);
        return uploads;
    }

    // The cloud paths in the daemon's upload hand-off journal (none while it does not exist).
    std::set<std::string> handOffJournal() const { return handOffJournalColumn("cloudPath"); }
    // The ids of its entries: an engine's upload id, or a note of a written ("written:<path>") or a
    // released ("released:<path>") file.
    std::set<std::string> handOffJournalIds() const { return handOffJournalColumn("id"); }
    std::set<std::string> handOffJournalColumn(const std::string& column) const
    {
        return databaseColumn(UploadHandOffJournal::kFileName, "handOffs", column);
    }
    // The paths of the drive's removals the cloud has not confirmed yet (none while the journal does not
    // exist).
    std::set<std::string> pendingDeletes() const { return databaseColumn(PendingDeletesJournal::kFileName, "pendingDeletes", "path"); }
    // The values of `column` in `table` of every database of the daemon named `fileName`; none while there
    // is no such file or table.
    std::set<std::string> databaseColumn(const std::string& fileName, const std::string& table, const std::string& column) const
    {
        return databaseColumnBelow(m_base / "data", fileName, table, column);
    }

    // The prepared uploads in the daemon's upload database whose cloud path begins with `prefix`; 0 while
    // there is no database.
    std::size_t preparedUploadsOf(const std::string& prefix) const
    {
        for (const auto& file : filesBelow(m_base / "data")) {
            if (file.filename() != UploadDatabaseMigrator::kFileName)
                continue;
            auto database = SQLiteDatabase::open(file.string(), 0x1 /* read-only */);
            if (!database)
                return 0;
            auto statement = (*database)->prepare("SELECT COUNT(*) FROM PreparedUploads WHERE instr(cloudPath, ?) = 1",
                                                  std::optional<std::string>(prefix));
            if (!statement)
                return 0;
            auto rows = (*statement)->rows<std::int64_t>([](sqlite3_stmt* row) { return sqlite3_column_int64(row, 0); });
            return rows && !rows->empty() ? static_cast<std::size_t>(rows->front()) : 0;
        }
        return 0;
    }

    // Every log the daemon wrote and its output.
    std::string allLogs() const
    {
        std::string logs;
        for (const auto& file : filesBelow(m_base / "data"))
            if (file.extension() != ".db" && file.string().find("-wal") == std::string::npos &&
                file.string().find("-journal") == std::string::npos)
                logs += readFile(file);
        return logs + readFile(m_base / "daemon.out");
    }

    // The drive's metadata database below the application-support folder; empty when there is none.
    fs::path metadataDatabase() const
    {
        for (const auto& file : filesBelow(m_base / "data"))
            if (file.filename() == "OrvaneLocalBackup.db")
                return file;
        return {};
    }

    // Waits (bounded) until `done` holds; the cloud's folder on disk and the mount change asynchronously.
    static bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait)
    {
        return waitFor(done, timeout, 20ms);
    }

    void startAndWaitForMount()
    {
        auto mountedBefore = mountedCount(m_application->calls());
        startChild(arguments());
        ASSERT_TRUE(m_application->waitFor(
            [&](const std::vector<FakeApplicationIPC::Call>& calls) { return mountedCount(calls) > mountedBefore; }, kWait))
            << "child " << readFile("/proc/" + std::to_string(childPid()) + "/stat") << " waiting in "
            << readFile("/proc/" + std::to_string(childPid()) + "/wchan") << "\n"
            << lastLines(allLogs(), 60);
        ASSERT_TRUE(isMounted());
    }

    static int mountedCount(const std::vector<FakeApplicationIPC::Call>& calls)
    {
        int mounted = 0;
        for (auto& call : calls)
            mounted += call.method == "filesystem_status" && call.params.value("status", -1) == 0;
        return mounted;
    }

    // Starts the daemon and waits for "mounted"; then writes and reads a file through the mount, in a
    // cloud folder (the cloud's root takes no files).
    void startAndUseMount(const std::string& fileName)
    {
        startAndWaitForMount();
        if (HasFatalFailure())
            return;
        const auto file = mountPath() / "Docs" / fileName;
        auto written = writeFileChecked(file, "through the mount");
        ASSERT_TRUE(written) << "writing " << file << ": " << written.error() << "\n" << lastLines(allLogs(), 60);
        auto read = readFileChecked(file);
        ASSERT_TRUE(read) << "reading " << file << " back: " << read.error() << "\n" << lastLines(allLogs(), 60);
        EXPECT_EQ(*read, "through the mount") << "stat says " << fileSize(file) << " bytes\n" << lastLines(allLogs(), 60);
    }

    bool m_cloudOverTLS = false;  // set by a derived fixture's constructor
    bool m_watchCloudFolder = false;  // the fake cloud sees changes made in its folder (set likewise)
    fs::path m_base;
    fs::path m_certificate;  // the fake cloud's certificate when it serves TLS
    std::unique_ptr<FakeApplicationIPC> m_application;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_token;
    std::unique_ptr<ChildProcess> m_child;  // the last daemon started
};

}  // namespace daemonprocess
