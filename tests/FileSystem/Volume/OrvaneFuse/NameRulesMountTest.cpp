// Names through the kernel: the service keeps one item per name in a folder without regard to letter
// case and Unicode composition, and the mount stays consistent with it. Every spelling of a name
// reaches the one item, which is listed under the service's spelling; creating another spelling
// exclusively fails with EEXIST; a write through another spelling goes to the item the user sees.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudMountFixture.h"
#include "tests/support/WaitFor.h"

namespace {

// "café" with the é precomposed (NFC) and as e followed by a combining acute accent (NFD).
const std::string kComposed = "caf\xc3\xa9";
const std::string kDecomposed = "cafe\xcc\x81";

class NameRulesMountTest : public CloudMountFixture {
protected:
    void SetUp() override
    {
        CloudMountFixture::SetUp();
        if (HasFatalFailure())
            return;
        writeCloudFile("Docs/" + kComposed + ".txt", "composed in the cloud");
        m_cloud->rescan();
        mountCloudVFS();
    }
    static int errorOf(int result) { return result < 0 ? errno : 0; }
    std::string read(const std::string& relative) const
    {
        std::ifstream file(at(relative), std::ios::binary);
        if (!file)
            return "<cannot open>";
        return std::string{std::istreambuf_iterator<char>(file), {}};
    }
    ino_t inodeOf(const std::string& relative) const
    {
        struct stat status {};
        return ::stat(at(relative).c_str(), &status) == 0 ? status.st_ino : 0;
    }
    bool create(const std::string& relative, const std::string& contents, int flags = O_CREAT | O_EXCL | O_WRONLY) const
    {
        int fd = ::open(at(relative).c_str(), flags, 0644);
        if (fd < 0)
            return false;
        bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        return ::close(fd) == 0 && written;
    }
    bool waitForUploads(size_t count) const
    {
        return waitFor([&] { return m_uploading->uploads().size() >= count; }, std::chrono::seconds(20));
    }
};

}  // namespace

// The cloud's items under other spellings: one item each, listed as the service spells it.
TEST_F(NameRulesMountTest, EverySpellingOfANameReachesTheServicesItem)
{
    struct Case {
        std::string spelling;  // as the user types it
        std::string listed;    // the service's name
        std::string contents;
    };
    const Case cases[] = {
        {"Docs/A.TXT", "a.txt", "hello world"},
        {"Docs/a.TXT", "a.txt", "hello world"},
        {"DOCS/b.txt", "b.txt", "second"},
        {"docs/sub/DEEP.txt", "deep.txt", "deep"},
        {"Docs/" + kDecomposed + ".txt", kComposed + ".txt", "composed in the cloud"},
        {"Docs/CAFE\xcc\x81.TXT", kComposed + ".txt", "composed in the cloud"},
    };
    for (const auto& [spelling, listed, contents] : cases) {
        SCOPED_TRACE(spelling);
        const std::string folder = spelling.substr(0, spelling.rfind('/'));
        EXPECT_EQ(read(spelling), contents);
        EXPECT_NE(inodeOf(spelling), 0u);
        EXPECT_EQ(errorOf(::open(at(spelling).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644)), EEXIST);
        auto names = listMounted(folder).second;
        EXPECT_EQ(std::count(names.begin(), names.end(), listed), 1) << "listed once, as the service spells it";
        for (const auto& name : names)
            EXPECT_TRUE(name == listed || Unicode::lowercasedPrecomposed(name) != Unicode::lowercasedPrecomposed(listed))
                << "also listed as " << name;
    }
    EXPECT_EQ(errorOf(::mkdir(at("Docs/SUB").c_str(), 0755)), EEXIST);
    EXPECT_EQ(errorOf(::mkdir(at("docs").c_str(), 0755)), EEXIST);

    // A write through another spelling changes the item the user sees, under its name.
    ASSERT_TRUE(create("Docs/A.TXT", "HELLO", O_WRONLY | O_TRUNC));
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_EQ(m_uploading->uploads().back().path, "/Docs/a.txt");
    EXPECT_EQ(m_uploading->uploads().back().contents, "HELLO");
    EXPECT_EQ(read("Docs/a.txt"), "HELLO");
    EXPECT_EQ(listMounted("Docs").second, (std::vector<std::string>{"Sub", "a.txt", "b.txt", kComposed + ".txt"}));
}

// Names made through the mount, two spellings close together: the second is the first's item.
TEST_F(NameRulesMountTest, ANewNameTakesNoOtherSpellingBesideIt)
{
    ASSERT_TRUE(create("Docs/case.txt", "first"));
    EXPECT_EQ(errorOf(::open(at("Docs/CASE.txt").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644)), EEXIST);
    ASSERT_TRUE(create("Docs/CASE.txt", "second", O_CREAT | O_WRONLY | O_TRUNC));
    EXPECT_EQ(read("Docs/case.txt"), "second");
    EXPECT_EQ(read("Docs/CASE.txt"), "second");
    auto names = listMounted("Docs").second;
    EXPECT_EQ(std::count(names.begin(), names.end(), "case.txt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CASE.txt"), 0);
    ASSERT_TRUE(waitForUploads(2));
    for (const auto& upload : m_uploading->uploads())
        EXPECT_EQ(upload.path, "/Docs/case.txt");

    ASSERT_EQ(::mkdir(at("Docs/Folder").c_str(), 0755), 0) << errno;
    EXPECT_EQ(errorOf(::mkdir(at("Docs/FOLDER").c_str(), 0755)), EEXIST);
    EXPECT_EQ(errorOf(::open(at("Docs/folder").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644)), EEXIST);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/FOLDER"));
}

// A name made decomposed is listed with the bytes it was made with; the composed spelling reaches it.
TEST_F(NameRulesMountTest, ANameMadeDecomposedIsListedAsItWasMade)
{
    const std::string made = "Docs/Sub/" + kDecomposed + " notes.txt";
    ASSERT_TRUE(create(made, "accents"));
    auto names = listMounted("Docs/Sub").second;
    EXPECT_EQ(names, (std::vector<std::string>{kDecomposed + " notes.txt", "deep.txt"}));
    EXPECT_EQ(read("Docs/Sub/" + kComposed + " notes.txt"), "accents");
    EXPECT_EQ(errorOf(::open(at("Docs/Sub/" + kComposed + " notes.txt").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644)),
              EEXIST);
    ASSERT_EQ(::mkdir(at("Docs/" + kDecomposed).c_str(), 0755), 0) << errno;
    names = listMounted("Docs").second;
    EXPECT_EQ(std::count(names.begin(), names.end(), kDecomposed), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), kComposed), 0);
}

// A name the service keeps decomposed (made by another client, or dropped into its folder) is listed with
// the service's bytes; the composed spelling reaches it as well, and is not listed beside it.
TEST_F(NameRulesMountTest, ANameTheServiceKeepsDecomposedIsListedAsTheServiceHasIt)
{
    writeCloudFile("Docs/Sub/" + kDecomposed + " cloud.txt", "kept decomposed");
    m_cloud->rescan();
    EXPECT_EQ(listMounted("Docs/Sub").second, (std::vector<std::string>{kDecomposed + " cloud.txt", "deep.txt"}));
    EXPECT_EQ(read("Docs/Sub/" + kDecomposed + " cloud.txt"), "kept decomposed");
    EXPECT_EQ(read("Docs/Sub/" + kComposed + " cloud.txt"), "kept decomposed");
    EXPECT_EQ(errorOf(::open(at("Docs/Sub/" + kComposed + " cloud.txt").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644)),
              EEXIST);
    // The cloud's composed names stay composed.
    auto names = listMounted("Docs").second;
    EXPECT_EQ(std::count(names.begin(), names.end(), kComposed + ".txt"), 1);
}

// A listing whose entries are not plain names of the folder: the kernel is handed only the plain names,
// and an entry that names another folder's file is neither listed nor read through this folder.
TEST_F(NameRulesMountTest, AHostileListingShowsOnlyThePlainNamesOfTheFolder)
{
    std::filesystem::create_directories(m_dir / "root/Other");
    writeCloudFile("Other/secret.txt", "not in Docs");
    m_cloud->rescan();
    nlohmann::json files = nlohmann::json::array();
    for (const std::string& path : std::vector<std::string>{"/Docs/a.txt", "/Other/secret.txt", "/Docs/..", "/Docs/",
                                                            "/Docs/x/y.txt", "/Docs/" + std::string(256, 'n')})
        files.push_back({{"path", path}, {"entry_id", "e-" + std::to_string(files.size())}, {"size", 11}, {"locked", false}});
    nlohmann::json body = {{"path", "/Docs"}, {"folder_id", "7"}, {"files", files},
                           {"folders", {{{"path", "/Docs/Sub"}, {"folder_id", "8"}}, {{"path", "/Other"}, {"folder_id", "9"}}}}};
    m_cloud->addFault({.method = "GET", .path = "/api/v1/fs/Docs", .status = 200, .body = body.dump()});
    auto [failure, names] = listMounted("Docs");
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"Sub", "a.txt"}));
    EXPECT_EQ(read("Docs/secret.txt"), "<cannot open>");
    EXPECT_EQ(read("Docs/a.txt"), "hello world");
    m_cloud->clearFaults();
    EXPECT_EQ(m_cloud->requestsTo("/api/v1/fs-content/Other/secret.txt").size(), 0u) << "nothing of another folder is fetched";
}
