// Temporary names and hard links through the real daemon's mount over the fake cloud: a hard link is
// refused (the cloud keeps none) and a program's rename fallback reaches the cloud; a file renamed to a
// temporary name of any kind the drive keeps local reads under that name and keeps its cloud file
// hidden (also across restarts, while the temporary copy exists), and a temporary file renamed to a real
// name is uploaded under it; browsers' downloads end in the cloud under their names, with no temporary
// name there.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/FileSystem/Lifecycle/WholeWrite.h"

namespace {

using namespace daemonprocess;

class TemporaryNamesProcessTest : public DaemonProcessFixture {
protected:
    // The names the mount lists in the folder that stat(2) does not find ("ls" shows them as "?????????").
    std::set<std::string> unreachableNames(const fs::path& folder) const
    {
        std::set<std::string> names;
        for (const auto& name : list(folder))
            if (statError(folder / name) != 0)
                names.insert(name);
        return names;
    }
    // Every file below the cloud's folder ("Docs/a.txt") with its bytes.
    std::map<std::string, std::string> cloudFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& file : filesBelow(m_base / "cloud"))
            files[fs::relative(file, m_base / "cloud").string()] = readFile(file);
        return files;
    }
    // The cloud's files, for messages.
    std::set<std::string> cloudPaths() const
    {
        std::set<std::string> paths;
        for (const auto& [path, bytes] : cloudFiles())
            paths.insert(path);
        return paths;
    }
    // The requests that sent the cloud a file, or asked it to make or move an item, under the name
    // ("METHOD path"); queries (GET, the item-info and lock-state POSTs) are left out.
    std::vector<std::string> cloudAskedToStore(const std::string& name) const
    {
        std::vector<std::string> asked;
        for (const auto& request : m_cloud->requests())
            if (request.method != "GET" && request.path != "/rest/public/1.0/fsi" &&
                (request.path.find(name) != std::string::npos || request.body.find(name) != std::string::npos))
                asked.push_back(request.method + " " + request.path + " " + request.body.substr(0, 200));
        return asked;
    }
};

// One kind of name the drive keeps local (a rule of its list of temporary and system items).
struct TemporaryName {
    const char* rule;
    const char* name;
};

const std::vector<TemporaryName> kTemporaryNames = {
    {"extension tmp", "y.tmp"},
    {"prefix .hidden", ".hidden"},
    {"item .tmp", ".tmp-9"},
    {"item .crdownload", "report.pdf.crdownload"},
    {"suffix ~", "notes.txt~"},
    {"server items' pattern (part)", "ff.pdf.part"},
    {"path pattern (.download)", "clip.download"},
};

}  // namespace

// The user's case: `echo data > tmp1; ln tmp1 final1` answered 0, and final1 was never listed nor
// uploaded and went with the cache. A link of a file just written and of one the cloud holds are both
// refused with EPERM and make no name, and so are a link from a temporary name to an ordinary one (a
// program that publishes its state by `link(state.tmp, state.json)`, which got ENOENT and never took its
// fallback) and from an ordinary name to a temporary one; the program's fallback, a rename, takes the
// file to the cloud. Between two temporary names the link is made in the local copies.
TEST_F(TemporaryNamesProcessTest, AHardLinkIsRefusedAndTheProgramsRenameFallbackReachesTheCloud)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    ASSERT_TRUE(writeWhole(docs / "tmp1", "data")) << std::strerror(errno);
    ASSERT_TRUE(writeWhole(docs / "state.tmp", "published state")) << std::strerror(errno);
    ASSERT_EQ(readFile(docs / "a.txt"), "hello world");
    for (const auto& [source, link] : {std::pair<std::string, std::string>{"tmp1", "final1"},
                                       {"a.txt", "a link.txt"},
                                       {"state.tmp", "state.json"},
                                       {"a.txt", "a.tmp"}}) {
        SCOPED_TRACE(source);
        errno = 0;
        EXPECT_EQ(::link((docs / source).c_str(), (docs / link).c_str()), -1);
        EXPECT_EQ(errno, EPERM) << std::strerror(errno);
        EXPECT_EQ(statError(docs / link), ENOENT);
        EXPECT_EQ(list(docs).count(link), 0u);
    }
    EXPECT_EQ(::link((docs / "state.tmp").c_str(), (docs / "state 2.tmp").c_str()), 0) << std::strerror(errno);
    EXPECT_EQ(readFile(docs / "state 2.tmp"), "published state");
    // A program that stores its file through link() and renames when it is refused.
    ASSERT_TRUE(writeWhole(docs / "state.new", "the stored state")) << std::strerror(errno);
    if (::link((docs / "state.new").c_str(), (docs / "state").c_str()) != 0) {
        EXPECT_EQ(errno, EPERM) << std::strerror(errno);
        EXPECT_EQ(::rename((docs / "state.new").c_str(), (docs / "state").c_str()), 0) << std::strerror(errno);
    }
    EXPECT_EQ(readFile(docs / "state"), "the stored state");
    EXPECT_TRUE(eventually([&] {
        return readFile(m_base / "cloud/Docs/state") == "the stored state" && readFile(m_base / "cloud/Docs/tmp1") == "data" &&
               handOffJournal().empty();
    })) << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 30);
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/final1"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/a link.txt"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/state.json"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/state.new"));
    EXPECT_EQ(readFile(m_base / "cloud/Docs/a.txt"), "hello world");
    endDaemon();
}

// Each rule of the drive's temporary names, both ways, in an online folder. A cloud file never read
// (no local copy) renamed to the temporary name reads there with its bytes at once, its old name is gone
// from the mount while the cloud keeps it, the temporary name never reaches the cloud, and rm removes it.
// A temporary file renamed to a real name, in its folder or into another one, is uploaded under that name.
// Before, names of the list that the cloud side took for ordinary ones were renamed in the cloud and then
// not found in the mount (`mv a .hidden`, then stat: ENOENT), and a rename from them failed with ENOENT.
TEST_F(TemporaryNamesProcessTest, EachKindOfTemporaryNameKeepsTheFileReachableBothWays)
{
    for (size_t index = 0; index < kTemporaryNames.size(); ++index)
        writeCloudFile("Docs/cloud " + std::to_string(index) + ".txt", "cloud bytes of " + std::string(kTemporaryNames[index].rule));
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";

    for (size_t index = 0; index < kTemporaryNames.size(); ++index) {
        const auto& test = kTemporaryNames[index];
        SCOPED_TRACE(test.rule);
        const std::string cloudName = "cloud " + std::to_string(index) + ".txt";
        const std::string contents = "cloud bytes of " + std::string(test.rule);
        // An ordinary name to a temporary one.
        errno = 0;
        ASSERT_EQ(::rename((docs / cloudName).c_str(), (docs / test.name).c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(statError(docs / test.name), 0);
        EXPECT_EQ(readFile(docs / test.name), contents);
        EXPECT_EQ(statError(docs / cloudName), ENOENT);
        const auto names = list(docs);
        EXPECT_EQ(names.count(test.name), 1u) << testing::PrintToString(names);
        EXPECT_EQ(names.count(cloudName), 0u) << testing::PrintToString(names);
        EXPECT_EQ(unreachableNames(docs), std::set<std::string>{});
        // Nothing is deleted in the cloud by the move.
        EXPECT_EQ(readFile(m_base / "cloud/Docs" / cloudName), contents);
        EXPECT_EQ(::unlink((docs / test.name).c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(statError(docs / test.name), ENOENT);
        EXPECT_EQ(list(docs).count(test.name), 0u);

        // A temporary name to an ordinary one, in the same folder and into another.
        for (const auto& folder : {std::string("Docs"), std::string("Docs/Sub")}) {
            SCOPED_TRACE(folder);
            const std::string saved = "saved " + std::to_string(index) + ".txt";
            const std::string written = "written in case " + std::to_string(index) + " for " + folder;
            ASSERT_TRUE(writeWhole(docs / test.name, written)) << std::strerror(errno);
            EXPECT_EQ(readFile(docs / test.name), written);
            errno = 0;
            ASSERT_EQ(::rename((docs / test.name).c_str(), (mountPath() / folder / saved).c_str()), 0) << std::strerror(errno);
            EXPECT_EQ(readFile(mountPath() / folder / saved), written);
            EXPECT_EQ(statError(docs / test.name), ENOENT);
            EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud" / folder / saved) == written; }))
                << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 30);
        }
    }
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); })) << testing::PrintToString(handOffJournal());
    const auto cloud = cloudFiles();
    for (const auto& test : kTemporaryNames) {
        for (const auto& [path, bytes] : cloud)
            EXPECT_EQ(fs::path(path).filename().string().find(test.name), std::string::npos) << path;
        EXPECT_EQ(cloudAskedToStore(test.name), std::vector<std::string>{}) << test.name;
    }
    // The cloud files that took the temporary names stay hidden, also after the folder's later listings.
    const auto names = list(docs);
    for (size_t index = 0; index < kTemporaryNames.size(); ++index)
        EXPECT_EQ(names.count("cloud " + std::to_string(index) + ".txt"), 0u) << testing::PrintToString(names);
    EXPECT_EQ(unreachableNames(docs), std::set<std::string>{});
    EXPECT_EQ(unreachableNames(docs / "Sub"), std::set<std::string>{});
    endDaemon();
}

// A file whose upload has not ended, renamed to a temporary name, and one renamed the moment its upload
// ended: each reads under its temporary name, its old name is gone from the mount (and no name is listed
// that stat does not find), the temporary name is never uploaded, and rm removes it.
TEST_F(TemporaryNamesProcessTest, AFileUploadingOrJustUploadedRenamedToATemporaryNameStaysLocalUnderIt)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    ASSERT_TRUE(writeWhole(docs / "uploaded.txt", "just uploaded")) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/uploaded.txt") == "just uploaded" && handOffJournal().empty(); }))
        << lastLines(allLogs(), 30);
    errno = 0;
    ASSERT_EQ(::rename((docs / "uploaded.txt").c_str(), (docs / "uploaded.txt.part").c_str()), 0) << std::strerror(errno);
    EXPECT_EQ(readFile(docs / "uploaded.txt.part"), "just uploaded");
    EXPECT_EQ(statError(docs / "uploaded.txt"), ENOENT);
    EXPECT_EQ(list(docs).count("uploaded.txt"), 0u);
    fakecloud::Fault held;
    held.method = "POST";
    held.path = "/api/v1/fs-content*";
    held.hold = true;
    m_cloud->addFault(held);
    ASSERT_TRUE(writeWhole(docs / "uploading.txt", "not in the cloud yet")) << std::strerror(errno);
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);
    errno = 0;
    ASSERT_EQ(::rename((docs / "uploading.txt").c_str(), (docs / ".hidden uploading").c_str()), 0) << std::strerror(errno);
    EXPECT_EQ(readFile(docs / ".hidden uploading"), "not in the cloud yet");
    EXPECT_EQ(statError(docs / "uploading.txt"), ENOENT);
    EXPECT_EQ(list(docs).count("uploading.txt"), 0u);
    EXPECT_EQ(unreachableNames(docs), std::set<std::string>{});
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    // Whatever the held upload did, the mount lists no name it cannot reach, and the temporary one stays.
    ASSERT_TRUE(writeWhole(docs / "after.txt", "after")) << std::strerror(errno);
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/after.txt") == "after" && handOffJournal().empty(); }))
        << lastLines(allLogs(), 30);
    EXPECT_EQ(unreachableNames(docs), std::set<std::string>{}) << testing::PrintToString(cloudPaths()) << linesOf(allLogs(), "uploading");
    for (const auto* old : {"uploaded.txt", "uploading.txt"}) {
        EXPECT_EQ(list(docs).count(old), 0u) << old << "\n" << linesOf(allLogs(), old);
        EXPECT_EQ(statError(docs / old), ENOENT) << old;
    }
    for (const auto* temporary : {".hidden uploading", "uploaded.txt.part"}) {
        SCOPED_TRACE(temporary);
        EXPECT_EQ(statError(docs / temporary), 0);
        EXPECT_EQ(cloudAskedToStore(temporary), std::vector<std::string>{});
        EXPECT_EQ(::unlink((docs / temporary).c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(statError(docs / temporary), ENOENT);
    }
    EXPECT_EQ(readFile(m_base / "cloud/Docs/uploaded.txt"), "just uploaded");
    endDaemon();
}

// The user's case: `mv c y.tmp` answered 0 and hid c, but once the daemon had stopped and started again
// c was back beside y.tmp, its hiding kept in memory only. A file uploaded through the mount, a file whose
// upload the cloud stored but whose answer never came (still uploading for the daemon), and a cloud file
// whose temporary copy was then renamed to another temporary name each stay hidden across restarts while
// the copy exists, the copies reading their bytes and the cloud keeping every file. Once the copy is
// removed, the next start shows the cloud's file again; a copy renamed back takes its name at once.
TEST_F(TemporaryNamesProcessTest, AFileHiddenUnderATemporaryNameStaysHiddenAcrossRestartsWhileTheCopyExists)
{
    const fs::path docs = mountPath() / "Docs";
    auto restart = [&] {
        endDaemon();
        startAndWaitForMount();
    };
    auto expectHidden = [&](const std::string& name) {
        EXPECT_EQ(list(docs).count(name), 0u) << name << " " << testing::PrintToString(list(docs));
        EXPECT_EQ(statError(docs / name), ENOENT) << name;
    };
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(writeWhole(docs / "c", "the bytes of c")) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/c") == "the bytes of c" && handOffJournal().empty(); }))
        << lastLines(allLogs(), 30);
    errno = 0;
    ASSERT_EQ(::rename((docs / "c").c_str(), (docs / "y.tmp").c_str()), 0) << std::strerror(errno);
    fakecloud::Fault late;
    late.method = "POST";
    late.path = "/api/v1/fs-content/Docs/u";
    late.holdAnswer = true;
    m_cloud->addFault(late);
    ASSERT_TRUE(writeWhole(docs / "u", "the bytes of u")) << std::strerror(errno);
    ASSERT_TRUE(m_cloud->waitForHeldRequests(1, kWait)) << lastLines(allLogs(), 30);
    ASSERT_EQ(::rename((docs / "u").c_str(), (docs / "u.tmp").c_str()), 0) << std::strerror(errno);
    m_cloud->clearFaults();
    m_cloud->releaseHeldRequests();
    ASSERT_EQ(::rename((docs / "a.txt").c_str(), (docs / "a.tmp").c_str()), 0) << std::strerror(errno);
    ASSERT_EQ(::rename((docs / "a.tmp").c_str(), (docs / "a2.tmp").c_str()), 0) << std::strerror(errno);
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); })) << testing::PrintToString(handOffJournal());
    const std::map<std::string, std::string> copies = {
        {"c", "y.tmp"}, {"u", "u.tmp"}, {"a.txt", "a2.tmp"}};
    const std::map<std::string, std::string> bytes = {
        {"c", "the bytes of c"}, {"u", "the bytes of u"}, {"a.txt", "hello world"}};

    restart();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [name, copy] : copies) {
        SCOPED_TRACE(name);
        expectHidden(name);
        EXPECT_EQ(readFile(docs / copy), bytes.at(name));
        EXPECT_EQ(list(docs).count(copy), 1u);
        EXPECT_EQ(readFile(m_base / "cloud/Docs" / name), bytes.at(name));
    }
    EXPECT_EQ(unreachableNames(docs), std::set<std::string>{});

    // y.tmp goes, u.tmp takes its name back; a2.tmp stays.
    EXPECT_EQ(::unlink((docs / "y.tmp").c_str()), 0) << std::strerror(errno);
    ASSERT_TRUE(writeWhole(docs / "u.tmp", "the bytes of u, changed")) << std::strerror(errno);
    ASSERT_EQ(::rename((docs / "u.tmp").c_str(), (docs / "u").c_str()), 0) << std::strerror(errno);
    EXPECT_EQ(readFile(docs / "u"), "the bytes of u, changed");
    EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs/u") == "the bytes of u, changed" && handOffJournal().empty(); }))
        << lastLines(allLogs(), 30);

    restart();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(list(docs).count("c"), 1u) << testing::PrintToString(list(docs));
    EXPECT_EQ(readFile(docs / "c"), "the bytes of c");
    EXPECT_EQ(statError(docs / "y.tmp"), ENOENT);
    EXPECT_EQ(readFile(docs / "u"), "the bytes of u, changed");
    EXPECT_EQ(statError(docs / "u.tmp"), ENOENT);
    expectHidden("a.txt");
    EXPECT_EQ(readFile(docs / "a2.tmp"), "hello world");
    EXPECT_EQ(unreachableNames(docs), std::set<std::string>{});
    for (const auto* temporary : {"y.tmp", "u.tmp", "a.tmp", "a2.tmp"})
        EXPECT_EQ(cloudAskedToStore(temporary), std::vector<std::string>{}) << temporary;
    endDaemon();
}

// The user's case: `mv Sub/c Sub/y.tmp; mv Sub Moved` showed the cloud's Moved/c again beside Moved/y.tmp,
// the hiding left under the folder's old path, and the next start dropped it as "copy gone". The hiding
// moves with its folder: at once and after a restart only the temporary name shows, with c's bytes, and
// the cloud keeps Moved/c.
TEST_F(TemporaryNamesProcessTest, AHidingUnderATemporaryNameMovesWithItsFolder)
{
    writeCloudFile("Docs/Sub/c", "the cloud bytes of c");
    m_cloud->rescan();
    const fs::path docs = mountPath() / "Docs";
    auto expectOnlyTheTemporaryName = [&] {
        EXPECT_EQ(list(docs / "Moved"), std::set<std::string>{"y.tmp"});
        EXPECT_EQ(statError(docs / "Moved/c"), ENOENT);
        EXPECT_EQ(readFile(docs / "Moved/y.tmp"), "the cloud bytes of c");
        EXPECT_EQ(statError(docs / "Sub"), ENOENT);
        EXPECT_EQ(readFile(m_base / "cloud/Docs/Moved/c"), "the cloud bytes of c");
    };
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(list(docs / "Sub"), std::set<std::string>{"c"});
    errno = 0;
    ASSERT_EQ(::rename((docs / "Sub/c").c_str(), (docs / "Sub/y.tmp").c_str()), 0) << std::strerror(errno);
    ASSERT_EQ(::rename((docs / "Sub").c_str(), (docs / "Moved").c_str()), 0) << std::strerror(errno);
    ASSERT_TRUE(eventually([&] { return fs::exists(m_base / "cloud/Docs/Moved/c"); })) << lastLines(allLogs(), 30);
    expectOnlyTheTemporaryName();

    endDaemon();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    expectOnlyTheTemporaryName();
    EXPECT_EQ(unreachableNames(docs / "Moved"), std::set<std::string>{});
    EXPECT_EQ(cloudAskedToStore("y.tmp"), std::vector<std::string>{});
    endDaemon();
}

struct DownloadCase {
    const char* label;
    const char* temporary;    // relative to the mount
    const char* final;        // relative to the mount
    bool emptyFinalFirst;     // the final name made empty before the temporary file is written
    bool throughPython;       // written by Python's tempfile.mkstemp and os.replace
};

// Browsers' downloads into an online folder, and the other programs' atomic writes through temporary
// names: one browser writes NAME.crdownload and renames it to NAME; another makes an empty NAME, writes
// NAME.part and renames it over NAME; Python writes through mkstemp(prefix=".tmp-") and os.replace. The
// cloud holds each final file once with its bytes, and no temporary name. Before, the last rename failed
// with ENOENT and the bytes stayed under a hidden name that was never uploaded.
TEST_F(TemporaryNamesProcessTest, DownloadsAndAtomicWritesReachTheCloudUnderTheirFinalNames)
{
    fs::create_directories(m_base / "cloud/Photos");
    writeCloudFile("Photos/replaced.pdf", "the old version");
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<DownloadCase> cases = {
        {"a .crdownload renamed to its name", "Photos/report.pdf.crdownload", "Photos/report.pdf", false, false},
        {"a .part renamed over the empty name", "Photos/ff.pdf.part", "Photos/ff.pdf", true, false},
        {"a .part renamed over a cloud file", "Photos/replaced.pdf.part", "Photos/replaced.pdf", false, false},
        {"a .part saved into another folder", "Docs/moved.bin.part", "Photos/moved.bin", false, false},
        {"a .tmp file renamed to its name", "Photos/e.tmp", "Photos/e.pdf", false, false},
        {"a .hidden file renamed to its name", "Photos/.hidden-1", "Photos/kept.bin", false, false},
        {"a backup name renamed to its name", "Photos/notes.txt~", "Photos/notes.txt", false, false},
        {"a .download renamed to its name", "Photos/clip.download", "Photos/clip.mp4", false, false},
        {"Python's mkstemp and os.replace", "Photos", "Photos/state.json", false, true},
        {"Python's os.replace over the same file", "Photos", "Photos/state.json", false, true},
    };
    std::map<std::string, std::string> expected;
    for (size_t index = 0; index < cases.size(); ++index) {
        const auto& test = cases[index];
        SCOPED_TRACE(test.label);
        const std::string contents = "downloaded bytes " + std::to_string(index) + " " + std::string(2000 + index * 100, 'x');
        const fs::path final = mountPath() / test.final;
        if (test.throughPython) {
            const std::string script = "import os, sys, tempfile\n"
                                       "fd, tmp = tempfile.mkstemp(dir=sys.argv[1], prefix='.tmp-')\n"
                                       "os.write(fd, sys.argv[3].encode()); os.close(fd)\n"
                                       "os.replace(tmp, sys.argv[2])\n";
            std::ofstream(m_base / "replace.py") << script;
            const std::string command = "/usr/bin/python3 '" + (m_base / "replace.py").string() + "' '" +
                                        (mountPath() / test.temporary).string() + "' '" + final.string() + "' '" + contents + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << command << lastLines(allLogs(), 30);
        } else {
            const fs::path temporary = mountPath() / test.temporary;
            if (test.emptyFinalFirst) {
                ASSERT_TRUE(writeWhole(final, "")) << std::strerror(errno);
            }
            ASSERT_TRUE(writeWhole(temporary, contents)) << std::strerror(errno);
            errno = 0;
            EXPECT_EQ(::rename(temporary.c_str(), final.c_str()), 0) << std::strerror(errno);
            EXPECT_EQ(statError(temporary), ENOENT);
        }
        EXPECT_EQ(readFile(final), contents);
        expected[test.final] = contents;
    }
    auto cloudHoldsExpected = [&] {
        auto files = cloudFiles();
        for (const auto& [path, bytes] : expected)
            if (files[path] != bytes)
                return false;
        return handOffJournal().empty();
    };
    EXPECT_TRUE(eventually(cloudHoldsExpected, 60s)) << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 40);
    // Each final file once (no second copy under another name), and no temporary name.
    std::set<std::string> photos;
    for (const auto& [path, bytes] : cloudFiles())
        if (path.starts_with("Photos/"))
            photos.insert(path);
    std::set<std::string> expectedPhotos;
    for (const auto& [path, bytes] : expected)
        expectedPhotos.insert(path);
    EXPECT_EQ(photos, expectedPhotos);
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/moved.bin.part"));
    for (const auto* name : {".crdownload", ".part", ".tmp", ".hidden", "notes.txt~", ".download"})
        EXPECT_EQ(cloudAskedToStore(name), std::vector<std::string>{}) << name;
    EXPECT_EQ(unreachableNames(mountPath() / "Photos"), std::set<std::string>{});
    endDaemon();
}

// Files the cloud holds under names the drive otherwise keeps local (uploaded from the web or another
// computer): each lists, stats with its size and reads its bytes (also by its whole path before its folder
// was listed); an edit of one reaches the cloud; a rename to an ordinary name while a program writes it
// renames it in the cloud, with what was written; rm removes it from the cloud. Before, each was listed but
// stat, reads and rm found nothing (the side that keeps temporary files local looked among its own files).
TEST_F(TemporaryNamesProcessTest, CloudFilesWithTemporaryNamesReadAndAreRemovedInTheCloud)
{
    for (const auto& test : kTemporaryNames)
        writeCloudFile(std::string("Docs/") + test.name, std::string("cloud file named by rule ") + test.rule);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    // Read by its whole path before anything listed its folder, and then listed.
    EXPECT_EQ(readFile(docs / kTemporaryNames.back().name), std::string("cloud file named by rule ") + kTemporaryNames.back().rule);
    const auto names = list(docs);
    for (const auto& test : kTemporaryNames)
        EXPECT_EQ(names.count(test.name), 1u) << test.name << " " << testing::PrintToString(names);

    for (size_t index = 0; index < kTemporaryNames.size(); ++index) {
        const auto& test = kTemporaryNames[index];
        SCOPED_TRACE(test.rule);
        const std::string contents = std::string("cloud file named by rule ") + test.rule;
        struct stat status{};
        ASSERT_EQ(::stat((docs / test.name).c_str(), &status), 0) << std::strerror(errno);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_size, static_cast<off_t>(contents.size()));
        EXPECT_EQ(readFile(docs / test.name), contents);
        switch (index % 3) {
        case 0: {
            // Removed: gone from the mount and from the cloud.
            errno = 0;
            EXPECT_EQ(::unlink((docs / test.name).c_str()), 0) << std::strerror(errno);
            EXPECT_EQ(statError(docs / test.name), ENOENT);
            EXPECT_EQ(list(docs).count(test.name), 0u);
            EXPECT_TRUE(eventually([&] { return !fs::exists(m_base / "cloud/Docs" / test.name); }))
                << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 30);
            break;
        }
        case 1: {
            // Edited in place: the new bytes read back and reach the cloud under the same name.
            const std::string edited = "edited " + contents;
            ASSERT_TRUE(writeWhole(docs / test.name, edited)) << std::strerror(errno);
            EXPECT_EQ(readFile(docs / test.name), edited);
            EXPECT_TRUE(eventually([&] { return readFile(m_base / "cloud/Docs" / test.name) == edited; }))
                << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 30);
            break;
        }
        default: {
            // Renamed to an ordinary name while a program writes it: renamed in the cloud, and what was
            // written before and after the rename reads under the new name and reaches the cloud there.
            const std::string renamed = "renamed " + std::to_string(index) + ".txt";
            const std::string before = "written before the rename, ", after = "and after it";
            const int fd = ::open((docs / test.name).c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            EXPECT_EQ(::write(fd, before.data(), before.size()), static_cast<ssize_t>(before.size())) << std::strerror(errno);
            errno = 0;
            EXPECT_EQ(::rename((docs / test.name).c_str(), (docs / renamed).c_str()), 0) << std::strerror(errno);
            EXPECT_EQ(::write(fd, after.data(), after.size()), static_cast<ssize_t>(after.size())) << std::strerror(errno);
            EXPECT_EQ(::close(fd), 0) << std::strerror(errno);
            EXPECT_EQ(readFile(docs / renamed), before + after);
            EXPECT_EQ(statError(docs / test.name), ENOENT);
            EXPECT_TRUE(eventually([&] {
                return readFile(m_base / "cloud/Docs" / renamed) == before + after && !fs::exists(m_base / "cloud/Docs" / test.name);
            })) << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 30);
            break;
        }
        }
    }
    EXPECT_TRUE(eventually([&] { return handOffJournal().empty(); })) << testing::PrintToString(handOffJournal());
    EXPECT_EQ(unreachableNames(docs), std::set<std::string>{});
    endDaemon();
}

// A cloud folder renamed to a temporary name (`mv Sub .hidden-sub`, `mv Sub Sub.tmp`) in an online folder
// stays a cloud folder under its new name: the cloud renames it, its files list and read with their
// bytes, a file saved in it is uploaded, while a program's temporary file made in it stays local; the
// rename back renames it in the cloud again with every file, the temporary file along. Before, the rename
// answered 0 and then the folder could not be found, and its files not read.
TEST_F(TemporaryNamesProcessTest, ACloudFolderRenamedToATemporaryNameStaysACloudFolder)
{
    writeCloudFile("Docs/Sub/one.txt", "the first file");
    writeCloudFile("Docs/Sub/two.bin", bigContents());
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const fs::path docs = mountPath() / "Docs";
    // The cloud's files of the folder with their bytes, and the names the mount lists in it.
    std::map<std::string, std::string> files = {{"one.txt", "the first file"}, {"two.bin", bigContents()}};
    std::set<std::string> listed = {"one.txt", "two.bin"};
    for (const auto* temporary : {".hidden-sub", "Sub.tmp"}) {
        SCOPED_TRACE(temporary);
        const fs::path folder = docs / temporary;
        errno = 0;
        ASSERT_EQ(::rename((docs / "Sub").c_str(), folder.c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(statError(docs / "Sub"), ENOENT);
        struct stat status{};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << std::strerror(errno);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_TRUE(eventually([&] {
            return fs::is_directory(m_base / "cloud/Docs" / temporary) && !fs::exists(m_base / "cloud/Docs/Sub");
        })) << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 30);
        EXPECT_EQ(list(folder), listed);
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(readFile(folder / name), bytes) << name;
        EXPECT_EQ(unreachableNames(folder), std::set<std::string>{});
        const auto names = list(docs);
        EXPECT_EQ(names.count(temporary), 1u) << testing::PrintToString(names);
        EXPECT_EQ(names.count("Sub"), 0u) << testing::PrintToString(names);

        // A file saved in it is uploaded there; a program's temporary file stays local.
        files["saved.txt"] = std::string("saved in ") + temporary;
        ASSERT_TRUE(writeWhole(folder / "saved.txt", files["saved.txt"])) << std::strerror(errno);
        ASSERT_TRUE(writeWhole(folder / "scratch.tmp", std::string("scratch of ") + temporary)) << std::strerror(errno);
        listed.insert({"saved.txt", "scratch.tmp"});
        EXPECT_EQ(readFile(folder / "scratch.tmp"), std::string("scratch of ") + temporary);
        EXPECT_EQ(list(folder), listed);
        // A program's own temporary folder in it, with its temporary file: local, and gone when removed.
        ASSERT_EQ(::mkdir((folder / ".tmp-work").c_str(), 0700), 0) << std::strerror(errno);
        ASSERT_TRUE(writeWhole(folder / ".tmp-work/part.tmp", "work")) << std::strerror(errno);
        EXPECT_EQ(readFile(folder / ".tmp-work/part.tmp"), "work");
        EXPECT_EQ(::unlink((folder / ".tmp-work/part.tmp").c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(::rmdir((folder / ".tmp-work").c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(statError(folder / ".tmp-work"), ENOENT);
        EXPECT_TRUE(eventually([&] {
            return readFile(m_base / "cloud/Docs" / temporary / "saved.txt") == files["saved.txt"] && handOffJournal().empty();
        })) << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 30);

        // Back to its name: renamed in the cloud with every file; the temporary file follows, still local.
        errno = 0;
        ASSERT_EQ(::rename(folder.c_str(), (docs / "Sub").c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(statError(folder), ENOENT);
        EXPECT_EQ(list(docs / "Sub"), listed);
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(readFile(docs / "Sub" / name), bytes) << name;
        EXPECT_EQ(readFile(docs / "Sub/scratch.tmp"), std::string("scratch of ") + temporary);
        EXPECT_TRUE(eventually([&] {
            for (const auto& [name, bytes] : files)
                if (readFile(m_base / "cloud/Docs/Sub" / name) != bytes)
                    return false;
            return !fs::exists(m_base / "cloud/Docs" / temporary) && handOffJournal().empty();
        })) << testing::PrintToString(cloudPaths()) << lastLines(allLogs(), 30);
        EXPECT_EQ(unreachableNames(docs), std::set<std::string>{});
        EXPECT_EQ(unreachableNames(docs / "Sub"), std::set<std::string>{});
    }
    EXPECT_EQ(cloudAskedToStore("scratch.tmp"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(m_base / "cloud/Docs/Sub/scratch.tmp"));
    endDaemon();
}
