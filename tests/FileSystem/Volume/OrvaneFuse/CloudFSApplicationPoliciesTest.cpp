// The calling program's policies in the cloud file system over the fake cloud: a refused program cannot
// open, a locking program's opens and reads lock the file until its last locking open is released, a
// program that never locks takes no lock, and an unknown caller gets the defaults.
#include <fcntl.h>

#include <map>
#include <mutex>

#include "FileSystem/Volume/Applications/DKApplicationPoliciesFactory.h"
#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"

namespace {

class RecordingLocking final : public OrvaneFuseLocking {
public:
    bool isLockingEnabledForPath(const std::string&) override { return true; }
    bool isFileLockedByOtherUserWithPath(const std::string&) override { return false; }
    void lockFileWithPath(const std::string& path) override { record("lock " + path); }
    void unlockFileWithPath(const std::string& path) override { record("unlock " + path); }
    std::vector<std::string> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void record(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Process ids to programs; an id it does not know is a process that has gone.
class Programs final : public DKApplicationProviderProtocol {
public:
    std::optional<DKApplicationInformation> applicationInformationForPID(pid_t pid) override
    {
        auto found = programs.find(pid);
        if (found == programs.end())
            return std::nullopt;
        return DKApplicationInformation::applicationInformationWithName(std::filesystem::path(found->second).filename().string(),
                                                                       std::nullopt, std::nullopt, std::nullopt, found->second);
    }
    std::map<pid_t, std::string> programs = {{10, "/usr/bin/gedit"}, {11, "/usr/lib/firefox-esr/firefox-esr"},
                                             {12, "/usr/libexec/quicklookd"}, {13, "/usr/bin/Vim"}};
};

class CloudFSApplicationPolicies : public CloudFSFixture {
protected:
    void SetUp() override
    {
        CloudFSFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_fuse->contentsOfDirectoryAtPath("/Docs"));
        m_policed = std::make_shared<OrvaneFuse>(OrvaneFuse::Collaborators{
            *m_listing, *m_attributes, *m_storage, *m_manager, m_downloaded, m_cachePath, "owner", "/", &m_container,
            nullptr, m_uploading, m_locking, nullptr, {}, {}, nullptr, {}, {},
            std::make_shared<Programs>(),
            DKApplicationPoliciesFactory::applicationsPoliciesWithExternalProcessesRestrictedToOpen({"VIM"}),
            [this] { return m_pid.load(); }});
    }
    Expected<DKFuseDelegateProtocol::UserData> openAs(pid_t pid, const std::string& path, int mode = O_RDONLY)
    {
        m_pid = pid;
        return m_policed->openFileAtPath(path, mode);
    }

    std::shared_ptr<RecordingLocking> m_locking = std::make_shared<RecordingLocking>();
    std::shared_ptr<OrvaneFuse> m_policed;
    std::atomic<pid_t> m_pid{0};
};

TEST_F(CloudFSApplicationPolicies, RefusedProgramsCannotOpen)
{
    for (pid_t refused : {12, 13}) {
        auto open = openAs(refused, "/Docs/a.txt");
        ASSERT_FALSE(open) << refused;
        EXPECT_EQ(open.error().code, EACCES) << "a refusal the kernel must not take for a missing open: " << refused;
    }
    EXPECT_TRUE(m_locking->calls().empty());
    // Unknown (gone) and known programs open.
    for (pid_t allowed : {10, 11, 99, 0}) {
        auto open = openAs(allowed, "/Docs/a.txt");
        ASSERT_TRUE(open) << allowed;
        m_policed->releaseFileAtPath("/Docs/a.txt", *open);
    }
}

TEST_F(CloudFSApplicationPolicies, ReadOpensLockForLockingProgramsUntilTheLastLockingRelease)
{
    auto browser = openAs(11, "/Docs/a.txt");
    ASSERT_TRUE(browser);
    EXPECT_TRUE(m_locking->calls().empty()) << "a browser locked the file it opened";

    auto editor = openAs(10, "/Docs/a.txt");
    auto unknown = openAs(99, "/Docs/a.txt");  // a process that has gone: the defaults, it locks
    ASSERT_TRUE(editor && unknown);
    EXPECT_EQ(m_locking->calls(), (std::vector<std::string>{"lock /Docs/a.txt", "lock /Docs/a.txt"}));

    m_policed->releaseFileAtPath("/Docs/a.txt", *browser);
    m_policed->releaseFileAtPath("/Docs/a.txt", *editor);
    EXPECT_EQ(m_locking->calls().size(), 2u) << "unlocked while a locking open remains";
    m_policed->releaseFileAtPath("/Docs/a.txt", *unknown);
    EXPECT_EQ(m_locking->calls().back(), "unlock /Docs/a.txt");
}

// A file opened by a program that does not lock is locked when a locking program reads through that open.
TEST_F(CloudFSApplicationPolicies, AReadByALockingProgramLocksWhatTheOpenerDidNot)
{
    auto open = openAs(11, "/Docs/b.txt");
    ASSERT_TRUE(open);
    char buffer[16];
    m_pid = 11;
    ASSERT_TRUE(m_policed->readFileAtPath("/Docs/b.txt", *open, buffer, sizeof(buffer), 0));
    EXPECT_TRUE(m_locking->calls().empty());
    m_pid = 10;
    auto count = m_policed->readFileAtPath("/Docs/b.txt", *open, buffer, sizeof(buffer), 0);
    ASSERT_TRUE(count);
    EXPECT_EQ(std::string(buffer, *count), "second");
    ASSERT_TRUE(m_policed->readFileAtPath("/Docs/b.txt", *open, buffer, sizeof(buffer), 0));
    EXPECT_EQ(m_locking->calls(), (std::vector<std::string>{"lock /Docs/b.txt"})) << "one lock per open";
    m_policed->releaseFileAtPath("/Docs/b.txt", *open);
    EXPECT_EQ(m_locking->calls().back(), "unlock /Docs/b.txt");
}

}  // namespace
