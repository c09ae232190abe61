/*
 * Exercises the file manager and the forced move on real files inside a temporary directory that
 * is created for each test and removed after it. Tests set up their files with plain stream and
 * filesystem calls, act through the manager or forceMoveItemAtPath, and then mostly check the
 * result with helpers that do not go through the manager. Failures come back as error values whose
 * code is the POSIX errno, so the tests compare codes instead of catching exceptions. Within a
 * test the steps often build on each other, so the order of the moves matters.
 */
#include "Common/FileManager/DKFileManager.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "Common/FileManager/ForceMove.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/PosixError.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class DKFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "filemanager.XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string, and m_root
        // can only be taken from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    void write(const fs::path& path, const std::string& contents) { std::ofstream(path) << contents; }
    // A file that cannot be read becomes the text "<missing>", so the comparison fails with a
    // clear message and nothing throws.
    std::string read(const fs::path& path) { return readWholeFile(path).value_or("<missing>"); }
    unsigned mode(const fs::path& path)
    {
        // lstat describes a link itself and not its target. The mask below drops the file type and
        // keeps the permission, setuid, setgid and sticky bits: 0100640 becomes 0640.
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    fs::path m_root;
    DKFileManager m_manager;
};

}  // namespace

TEST_F(DKFileManagerTest, MoveCreatesAMissingParentPrivateAndSucceeds)
{
    write(m_root / "a", "A");
    // Two levels of parents are missing, and the move has to create both. The inner one is checked
    // to be open to its owner only.
    auto destination = m_root / "new" / "deeper" / "a";
    ASSERT_TRUE(m_manager.moveItemAtPath(m_root / "a", destination));
    EXPECT_EQ(read(destination), "A");
    EXPECT_EQ(mode(m_root / "new" / "deeper"), 0700u);
    EXPECT_FALSE(fs::exists(m_root / "a"));
}

TEST_F(DKFileManagerTest, MoveOptionsExclusiveRefusesAndSwapExchanges)
{
    write(m_root / "a", "A");
    write(m_root / "b", "B");
    // The destination exists, so the exclusive move is refused with EEXIST and b keeps its
    // contents.
    auto exclusive = m_manager.moveItemAtPath(m_root / "a", m_root / "b", DKFileManagerMoveOptions::exclusive);
    ASSERT_FALSE(exclusive);
    EXPECT_EQ(exclusive.error().domain, kPOSIXErrorDomain);
    EXPECT_EQ(exclusive.error().code, EEXIST);
    EXPECT_EQ(read(m_root / "b"), "B");

    // Both names survive a swap and only the contents change places. The plain move that follows
    // therefore carries "B" from a back onto b, and leaves a missing for the ENOENT case.
    ASSERT_TRUE(m_manager.moveItemAtPath(m_root / "a", m_root / "b", DKFileManagerMoveOptions::swap));
    EXPECT_EQ(read(m_root / "a"), "B");
    EXPECT_EQ(read(m_root / "b"), "A");

    // Without options an existing file is replaced; a missing source is ENOENT.
    ASSERT_TRUE(m_manager.moveItemAtPath(m_root / "a", m_root / "b"));
    EXPECT_EQ(read(m_root / "b"), "B");
    auto missing = m_manager.moveItemAtPath(m_root / "a", m_root / "c");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

TEST_F(DKFileManagerTest, CreateFileWritesAtomicallyIntoAPreparedParent)
{
    auto path = m_root / "made" / "file";
    // Without attributes the new file gets mode 0600 and its created parent 0700.
    ASSERT_TRUE(m_manager.createFileAtPath(path, std::string("one"), std::nullopt));
    EXPECT_EQ(read(path), "one");
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_EQ(mode(m_root / "made"), 0700u);

    FileAttributes attributes;
    attributes.posixPermissions = 0640;
    // A date in whole seconds loses nothing when it is stored and read back, so it can be compared
    // for equality.
    attributes.modificationDate = std::chrono::system_clock::from_time_t(1'000'000'000);
    // Missing contents mean an empty file, not an untouched one: the earlier "one" is replaced.
    // The given mode also takes the place of the former 0600.
    ASSERT_TRUE(m_manager.createFileAtPath(path, std::nullopt, attributes));
    EXPECT_EQ(read(path), "");
    EXPECT_EQ(mode(path), 0640u);
    EXPECT_EQ(m_manager.attributesOfItemAtPath(path)->modificationDate, attributes.modificationDate);

    // A folder in the way: no file, false.
    fs::create_directory(m_root / "folder");
    write(m_root / "folder" / "x", "x");
    EXPECT_FALSE(m_manager.createFileAtPath(m_root / "folder", std::string("y"), std::nullopt));
}

TEST_F(DKFileManagerTest, RemovalRules)
{
    fs::create_directories(m_root / "full" / "inner");
    write(m_root / "full" / "inner" / "f", "f");
    // Removal is recursive, so a folder with nested contents goes in one call, without being
    // emptied first.
    ASSERT_TRUE(m_manager.removeDirectoryAtPath(m_root / "full"));
    EXPECT_FALSE(fs::exists(m_root / "full"));

    fs::create_directory(m_root / "empty");
    ASSERT_TRUE(m_manager.removeDirectoryAtPath(m_root / "empty"));

    // A link is removed, not what it points at.
    fs::create_directory(m_root / "target");
    write(m_root / "target" / "kept", "k");
    ASSERT_TRUE(m_manager.createSymbolicLinkAtPath(m_root / "link", m_root / "target"));
    ASSERT_TRUE(m_manager.removeItemAtPath(m_root / "link"));
    EXPECT_EQ(read(m_root / "target" / "kept"), "k");

    auto missing = m_manager.removeItemAtPath(m_root / "nothing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

TEST_F(DKFileManagerTest, ListingAnswersPrecomposedNames)
{
    // Both strings show the same name but differ in bytes. The file is written under the
    // decomposed form, and the listing must answer the precomposed one, so a returned name may
    // differ from the bytes on disk.
    const std::string decomposed = "Cafe\xCC\x81.txt";  // e + combining acute accent
    const std::string precomposed = "Caf\xC3\xA9.txt";
    write(m_root / decomposed, "x");
    write(m_root / "plain", "x");
    auto names = m_manager.contentsOfDirectoryAtPath(m_root);
    ASSERT_TRUE(names);
    // Directory order is unspecified, so the names are sorted before comparing. Sorting is by
    // byte, which puts the capital C before the lowercase p.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{precomposed, "plain"}));

    // The link stores the decomposed text as its target, and reading it back gives the precomposed
    // form, just as listing does.
    ASSERT_TRUE(m_manager.createSymbolicLinkAtPath(m_root / "link", decomposed));
    EXPECT_EQ(m_manager.destinationOfSymbolicLinkAtPath(m_root / "link").value(), precomposed);

    auto missing = m_manager.contentsOfDirectoryAtPath(m_root / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

TEST_F(DKFileManagerTest, AttributesAndExistence)
{
    write(m_root / "file", "12345");
    auto attributes = m_manager.attributesOfItemAtPath(m_root / "file");
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->type, kFileTypeRegular);
    EXPECT_EQ(attributes->size, 5u);
    EXPECT_EQ(attributes->ownerAccountID, ::getuid());

    FileAttributes change;
    change.posixPermissions = 0604;
    ASSERT_TRUE(m_manager.setAttributes(change, m_root / "file"));
    EXPECT_EQ(m_manager.attributesOfItemAtPath(m_root / "file")->posixPermissions, 0604u);

    // JSON keeps the platform's keys and round-trips.
    nlohmann::json json = *attributes;
    EXPECT_EQ(json["NSFileType"], "NSFileTypeRegular");
    EXPECT_EQ(json["NSFileSize"], 5);
    EXPECT_EQ(json.get<FileAttributes>().size, attributes->size);

    ASSERT_TRUE(m_manager.createSymbolicLinkAtPath(m_root / "dangling", m_root / "none"));
    // Attributes are those of the link itself, while the existence check follows it. A link to
    // nothing therefore has a type and yet does not exist.
    EXPECT_EQ(m_manager.attributesOfItemAtPath(m_root / "dangling")->type, kFileTypeSymbolicLink);
    EXPECT_FALSE(m_manager.fileExistsAtPath(m_root / "dangling"));

    bool isDirectory = false;
    EXPECT_TRUE(m_manager.fileExistsAtPath(m_root, &isDirectory));
    EXPECT_TRUE(isDirectory);
    // The flag is still true from the call before, so this also shows that it is written for files
    // and not only set for folders.
    EXPECT_TRUE(m_manager.fileExistsAtPath(m_root / "file", &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(m_manager.isWritableFileAtPath(m_root / "file"));
    EXPECT_FALSE(m_manager.isWritableFileAtPath(m_root / "none"));

    auto fileSystem = m_manager.attributesOfFileSystemForPath(m_root);
    ASSERT_TRUE(fileSystem);
    EXPECT_GT(fileSystem->systemSize, 0u);
}

TEST_F(DKFileManagerTest, CreateDirectoryAndCopy)
{
    FileAttributes attributes;
    attributes.posixPermissions = 0700;
    // The true asks for missing parents to be created as well; here neither a nor b exists yet.
    ASSERT_TRUE(m_manager.createDirectoryAtPath(m_root / "a" / "b", true, attributes));
    EXPECT_EQ(mode(m_root / "a" / "b"), 0700u);
    // With parents allowed, an existing folder counts as success. With false the same call fails
    // with EEXIST, and a missing parent gives ENOENT.
    EXPECT_TRUE(m_manager.createDirectoryAtPath(m_root / "a" / "b", true, std::nullopt));
    auto exists = m_manager.createDirectoryAtPath(m_root / "a" / "b", false, std::nullopt);
    ASSERT_FALSE(exists);
    EXPECT_EQ(exists.error().code, EEXIST);
    auto noParent = m_manager.createDirectoryAtPath(m_root / "x" / "y", false, std::nullopt);
    ASSERT_FALSE(noParent);
    EXPECT_EQ(noParent.error().code, ENOENT);

    write(m_root / "a" / "b" / "f", "F");
    ASSERT_TRUE(m_manager.copyItemAtPath(m_root / "a", m_root / "copy"));
    EXPECT_EQ(read(m_root / "copy" / "b" / "f"), "F");
    // An existing destination is refused, not merged into or replaced, even though the same tree
    // was copied there before.
    auto onto = m_manager.copyItemAtPath(m_root / "a", m_root / "copy");
    ASSERT_FALSE(onto);
    EXPECT_EQ(onto.error().code, EEXIST);
}

TEST_F(DKFileManagerTest, ExtendedAttributeOfTheItemItself)
{
    write(m_root / "file", "x");
    // The length 5 covers "value" without its terminating zero, and the answer must match exactly
    // that. Not every file system accepts user attributes, so a refusal skips the test.
    if (::setxattr((m_root / "file").c_str(), "user.orvane.test", "value", 5, 0) != 0)
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(m_manager.valueOfExtendedAttribute("user.orvane.test", m_root / "file", 0).value(), "value");

    // The file exists but the attribute does not, which is reported as ENODATA and so can be told
    // apart from a missing file.
    auto absent = m_manager.valueOfExtendedAttribute("user.orvane.absent", m_root / "file", 0);
    ASSERT_FALSE(absent);
    EXPECT_EQ(absent.error().code, ENODATA);

    // Through a link the link's own attributes are read: it has none.
    ASSERT_TRUE(m_manager.createSymbolicLinkAtPath(m_root / "link", m_root / "file"));
    EXPECT_FALSE(m_manager.valueOfExtendedAttribute("user.orvane.test", m_root / "link", 0));
}

TEST_F(DKFileManagerTest, ForceMoveReplacesTheDestinationInOneStep)
{
    // Onto a file.
    write(m_root / "new", "new");
    write(m_root / "old", "old");
    ASSERT_TRUE(forceMoveItemAtPath(m_root / "new", m_root / "old"));
    EXPECT_EQ(read(m_root / "old"), "new");

    // Into a folder that does not exist.
    write(m_root / "src", "s");
    ASSERT_TRUE(forceMoveItemAtPath(m_root / "src", m_root / "made" / "dst"));
    EXPECT_EQ(read(m_root / "made" / "dst"), "s");

    // A folder onto a folder with contents, and a file onto a folder.
    fs::create_directories(m_root / "tree" / "sub");
    write(m_root / "tree" / "sub" / "n", "n");
    fs::create_directories(m_root / "target" / "old");
    write(m_root / "target" / "old" / "o", "o");
    // A plain rename cannot replace a folder that has contents. The result must be the new tree
    // alone, not a merge: sub is there and the former old is gone.
    ASSERT_TRUE(forceMoveItemAtPath(m_root / "tree", m_root / "target"));
    EXPECT_EQ(read(m_root / "target" / "sub" / "n"), "n");
    EXPECT_FALSE(fs::exists(m_root / "target" / "old"));
    EXPECT_FALSE(fs::exists(m_root / "tree"));
    write(m_root / "file", "f");
    // At this point target is a folder holding sub. After the move the same path is a regular
    // file, so the kind of item may change as well.
    ASSERT_TRUE(forceMoveItemAtPath(m_root / "file", m_root / "target"));
    EXPECT_EQ(read(m_root / "target"), "f");

    // A failed move leaves the destination in place.
    auto failed = forceMoveItemAtPath(m_root / "missing", m_root / "target");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ENOENT);
    EXPECT_EQ(read(m_root / "target"), "f");
}
