/*
 * Checks where the application keeps its folders, when they are created and how data moves from
 * older names to current ones. Each fixture test redirects the data home to a temporary folder,
 * prepares an old or new layout there, and then constructs a working directory, since construction
 * is what renames the older support folder. After that, paths are asked for by drive name and
 * UUID, and asking may itself move a folder from the name to the UUID. A recording file manager
 * shows which moves go through the interface and what happens when they fail. The URL-based class
 * is compared with the path-based one, as both must agree on the support folder.
 */
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Common/FileManager/DKFileManager.h"
#include "Common/Logger/LoggingPaths.h"
#include "Common/WorkingDirectory/OVWorkingDirectory.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Common/WorkingDirectory/OrvaneWorkingDirectory.h"

namespace fs = std::filesystem;

namespace {
// Points ORVANE_DATA_HOME at a fresh temporary folder for one test and restores it afterwards. The
// application-support folder A is <temporary>/support and does not exist when the test starts.
class WorkingDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters inside the buffer, so it needs a writable string,
        // and the same string then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "orvane-wd-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Kept as an optional, so that TearDown can tell a variable that was not set from one that
        // was set to an empty text.
        if (const char* previous = std::getenv("ORVANE_DATA_HOME"))
            m_previous = previous;
        // Only the path is formed here. The code under test has to create the folder itself, or
        // the permission checks would measure the fixture's folder.
        m_support = m_root / "support";
        ::setenv("ORVANE_DATA_HOME", m_support.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_previous)
            ::setenv("ORVANE_DATA_HOME", m_previous->c_str(), 1);
        else
            ::unsetenv("ORVANE_DATA_HOME");
        // The overload with an error code does not throw, so a failed cleanup cannot break off the
        // teardown.
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    static unsigned mode(const fs::path& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        // Keeps the permission, set-id and sticky bits and drops the file type, so a private
        // folder compares as plain 0700.
        return info.st_mode & 07777;
    }
    // Creates missing parents too, with ordinary permissions. A folder made this way says nothing
    // about the 0700 rule.
    static void touch(const fs::path& path)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }

    fs::path m_root;
    fs::path m_support;  // A
    // Holds a value only if the variable was set before the test.
    std::optional<std::string> m_previous;
};
}

TEST_F(WorkingDirectoryTest, FoldersAreCreatedPrivateBelowTheSupportFolder)
{
    OrvaneDriveWorkingDirectory directory;
    fs::path s = m_support / "OrvaneConnect";
    EXPECT_EQ(directory.supportFolderDirectory(), s.string());
    // The support folder A did not exist before, so it too must be created private and not just
    // the folder inside it.
    EXPECT_EQ(mode(m_support), 0700u);
    EXPECT_EQ(mode(s), 0700u);
    EXPECT_EQ(directory.preferencesPath(), (s / "preferences.plist").string());
    // The extension is added without looking at the name, so "clientid.plist" becomes
    // "clientid.plist.plist". The function checked next uses its name unchanged.
    EXPECT_EQ(directory.plistPathWithName("clientid.plist"), (s / "clientid.plist.plist").string());
    EXPECT_EQ(directory.applicationSupportPathWihtName("initial_setup.config"), (s / "initial_setup.config").string());
    EXPECT_EQ(directory.logFolderDirectory(), (s / "Logs").string());
    EXPECT_EQ(mode(s / "Logs"), 0700u);
    // The loggers write where the working directory says the logs are (and support logs collect them).
    EXPECT_EQ(LoggingPaths::logsFolder(), s / "Logs");
    EXPECT_EQ(directory.privateSettingsFolderDirectory("Storage"), (s / "Private" / "Storage").string());
    // Asking for the path creates the folder along with its parent "Private".
    EXPECT_EQ(mode(s / "Private" / "Storage"), 0700u);
    EXPECT_EQ(directory.privateSettingsFolderDirectory("jo@acme"), (s / "Private" / "jo@acme").string());
    // Names from outside never leave their folder.
    EXPECT_EQ(directory.privateSettingsFolderDirectory("../../escape"), std::nullopt);
    // A single ".." contains no slash, so a check for separators alone would let it through.
    EXPECT_EQ(directory.privateSettingsFolderDirectory(".."), std::nullopt);
    EXPECT_FALSE(fs::exists(m_root / "escape"));
}

TEST_F(WorkingDirectoryTest, UploadFoldersByIndex)
{
    OrvaneDriveWorkingDirectory directory;
    // Index 0 is the current upload folder and 1 the older one; any other index gives an empty
    // text.
    EXPECT_EQ(directory.uploadPathFromDirectory(0), "OrvaneConnect/.UploadCache");
    EXPECT_EQ(directory.uploadPathFromDirectory(1), "OrvaneConnect/PendingUploads");
    EXPECT_EQ(directory.uploadPathFromDirectory(2), "");
    // An unknown index adds nothing to the base, so the answer is the application-support folder
    // itself.
    EXPECT_EQ(directory.uploadFolderPath(2), m_support.string());
    EXPECT_EQ(directory.uploadFolderPathFromDirectory(0, "Work", "U1"),
              (m_support / "OrvaneConnect/.UploadCache/U1").string());
    // For index 0 the path is answered without creating anything, so that a later move finds its
    // destination free.
    EXPECT_FALSE(fs::exists(m_support / "OrvaneConnect/.UploadCache"));

    fs::path pending = m_support / "OrvaneConnect/PendingUploads";
    // For index 1 only an existing folder is answered, since there is nothing to migrate
    // otherwise. The steps below show the order: first no value, then the folder by name, and the
    // UUID folder as soon as that exists.
    EXPECT_EQ(directory.uploadFolderPathFromDirectory(1, "Work", "U1"), std::nullopt);
    fs::create_directories(pending / "Work");
    EXPECT_EQ(directory.uploadFolderPathFromDirectory(1, "Work", "U1"), (pending / "Work").string());
    fs::create_directories(pending / "U1");
    EXPECT_EQ(directory.uploadFolderPathFromDirectory(1, "Work", "U1"), (pending / "U1").string());

    // The daemon's migration moves the older folder (with its files) to the current one.
    touch(pending / "U1" / "part.bin");
    auto newPath = *directory.uploadFolderPathFromDirectory(0, "Work", "U1");
    EXPECT_TRUE(directory.updateUploadDirectoriesFromOldUploadDirectory((pending / "U1").string(), newPath));
    EXPECT_TRUE(fs::exists(fs::path(newPath) / "part.bin"));
    EXPECT_FALSE(fs::exists(pending / "U1"));
    // The missing parent of the destination is created during the move, and it has to be private
    // as well.
    EXPECT_EQ(mode(m_support / "OrvaneConnect/.UploadCache"), 0700u);
}

TEST_F(WorkingDirectoryTest, OldSupportFolderIsRenamedOnlyWhenItIsTheOnlyOne)
{
    // The older layout must be in place before the object is constructed, because the rename runs
    // then.
    fs::create_directories(m_support / "Orvane Drive" / "Logs");
    {
        OrvaneDriveWorkingDirectory directory;
        EXPECT_EQ(directory.orvaneApplicationSupportFolder(), "OrvaneConnect");
        // The subfolder arrives with its parent, so this is a rename and not a new empty folder.
        EXPECT_TRUE(fs::is_directory(m_support / "OrvaneConnect" / "Logs"));
        EXPECT_FALSE(fs::exists(m_support / "Orvane Drive"));
        EXPECT_EQ(OrvaneWorkingDirectory{}.applicationSupportURL(), m_support / "OrvaneConnect");
    }
    // Both exist: nothing moves.
    fs::create_directories(m_support / "Orvane Drive" / "keep");
    // A second construction meets both folders. It keeps using the current name and does not merge
    // the older folder into it.
    OrvaneDriveWorkingDirectory second;
    EXPECT_TRUE(fs::exists(m_support / "Orvane Drive" / "keep"));
    EXPECT_EQ(second.orvaneApplicationSupportFolder(), "OrvaneConnect");
}

TEST_F(WorkingDirectoryTest, OldPlainFileIsNotMovedAndUrlFallsBackToOldNameOnlyWithoutNewFolder)
{
    touch(m_support / "Orvane Drive");
    // The URL side looks only at what exists, and here that is the older name, even though it is a
    // plain file.
    EXPECT_EQ(OrvaneWorkingDirectory{}.applicationSupportURL(), m_support / "Orvane Drive");
    OrvaneDriveWorkingDirectory directory;
    // The rename applies to folders; a file under the older name stays where it is.
    EXPECT_TRUE(fs::is_regular_file(m_support / "Orvane Drive"));
    EXPECT_EQ(directory.supportFolderDirectory(), (m_support / "OrvaneConnect").string());
    // The same question as before now gives the current name, because the current folder has come
    // into being in between.
    EXPECT_EQ(OrvaneWorkingDirectory{}.applicationSupportURL(), m_support / "OrvaneConnect");
}

TEST_F(WorkingDirectoryTest, PlainFileWhereTheSupportFolderBelongsIsReplaced)
{
    // A file with the folder's own name would block everything below it, so it gives way to a
    // folder.
    touch(m_support / "OrvaneConnect");
    OrvaneDriveWorkingDirectory directory;
    EXPECT_EQ(directory.supportFolderDirectory(), (m_support / "OrvaneConnect").string());
    EXPECT_TRUE(fs::is_directory(m_support / "OrvaneConnect"));
}

TEST_F(WorkingDirectoryTest, SyncAndUnwantedFoldersMoveFromNameToUuid)
{
    OrvaneDriveWorkingDirectory directory;
    fs::path sync = m_support / "OrvaneConnect/.Sync";
    // Data of the older layout, stored under the drive's name.
    touch(sync / "Work" / "sizes.db");
    // Asking for the folder performs the move: "Work" becomes "U1" with its files, and the answer
    // is the UUID path.
    EXPECT_EQ(directory.syncFoldeDirectory("Work", "U1"), (sync / "U1").string());
    EXPECT_TRUE(fs::exists(sync / "U1" / "sizes.db"));
    EXPECT_FALSE(fs::exists(sync / "Work"));
    // With the name folder gone, asking again must answer the same path and leave the data alone.
    EXPECT_EQ(directory.syncFoldeDirectory("Work", "U1"), (sync / "U1").string());

    // Without a UUID the name folder is answered, created.
    EXPECT_EQ(directory.unwantedFolderDirectory("Other", ""), (m_support / "OrvaneConnect/.Unwanted/Other").string());
    EXPECT_EQ(mode(m_support / "OrvaneConnect/.Unwanted/Other"), 0700u);

    // Both exist: the UUID folder wins, the name folder stays.
    fs::create_directories(sync / "Both");
    fs::create_directories(sync / "U2");
    // A move here would have to overwrite or merge two sets of data, so none is made.
    EXPECT_EQ(directory.syncFoldeDirectory("Both", "U2"), (sync / "U2").string());
    EXPECT_TRUE(fs::exists(sync / "Both"));

    // A drive name that is a path step never moves the support folder's own folders.
    EXPECT_EQ(directory.syncFoldeDirectory("..", "U3"), std::nullopt);
    EXPECT_EQ(directory.syncFoldeDirectory("a/b", "U3"), std::nullopt);
    // An empty name means that there is no older folder to look for, so the UUID alone is enough.
    EXPECT_EQ(directory.syncFoldeDirectory("", "U3"), (sync / "U3").string());
    // The refused names above must not have disturbed a folder that already belongs to another
    // drive.
    EXPECT_TRUE(fs::is_directory(sync / "U1"));
}

TEST_F(WorkingDirectoryTest, CacheFoldersMoveButAreNotCreated)
{
    OrvaneDriveWorkingDirectory directory;
    fs::path cache = m_support / "OrvaneConnect/.Cache/jo";
    // The base ".Cache" is created, but the folders for the user and the drive are not; the caller
    // gets a path that may not exist yet.
    EXPECT_EQ(directory.cacheFolderDirectory("Work", "U1", "jo"), (cache / "U1").string());
    EXPECT_TRUE(fs::is_directory(m_support / "OrvaneConnect/.Cache"));
    EXPECT_FALSE(fs::exists(cache));

    touch(cache / "Work" / "blob");
    // The move still happens when a folder under the name exists, as it does for the sync folder.
    EXPECT_EQ(directory.cacheFolderDirectory("Work", "U1", "jo"), (cache / "U1").string());
    EXPECT_TRUE(fs::exists(cache / "U1" / "blob"));
    // Without a UUID the name is the key, and the path is answered although "Work" has just been
    // moved away.
    EXPECT_EQ(directory.cacheFolderDirectory("Work", "", "jo"), (cache / "Work").string());
    // The cached base is per user: another user never gets jo's folder.
    EXPECT_EQ(directory.cacheFolderDirectory("Work", "U1", "ann"),
              (m_support / "OrvaneConnect/.Cache/ann/U1").string());
    // The user name becomes a path component as well, so it is held to the same rule as drive
    // names.
    EXPECT_EQ(directory.cacheFolderDirectory("Work", "U1", ".."), std::nullopt);

    EXPECT_EQ(directory.tempCacheFolderDirectory("Work", "U1", "jo"),
              (m_support / "OrvaneConnect/.TempCache/jo/U1").string());
    touch(m_support / "OrvaneConnect/.TempCache/jo/U1/t");
    // A second drive's data, there to show how far the removal reaches.
    touch(m_support / "OrvaneConnect/.TempCache/jo/U2/t");
    // Removes the whole ".TempCache" folder and not just the named drive's part, so the data of
    // "U2" goes too.
    directory.removeTempCacheDirectory("Work", "U1", "jo");
    EXPECT_FALSE(fs::exists(m_support / "OrvaneConnect/.TempCache"));
    directory.removeTempCacheDirectory("Work", "U1", "jo");  // missing: logged, nothing else
    // The ordinary cache lies beside the temporary one and must survive its removal.
    EXPECT_TRUE(fs::is_directory(cache / "U1"));
    // The base is worked out again once its folder went away.
    EXPECT_EQ(directory.tempCacheFolderDirectory("Work", "U1", "jo"),
              (m_support / "OrvaneConnect/.TempCache/jo/U1").string());
    // A remembered base whose folder has been removed must not be handed out again without
    // creating it.
    EXPECT_TRUE(fs::is_directory(m_support / "OrvaneConnect/.TempCache"));
}

TEST_F(WorkingDirectoryTest, DatabaseFilesMoveToTheUuidFolder)
{
    OrvaneDriveWorkingDirectory directory;
    fs::path data = m_support / "OrvaneConnect/data";
    touch(data / "Work" / "OrvaneDB.db");
    // The database file moves into the UUID folder, which is created private for it. The path
    // returned is that of the file.
    EXPECT_EQ(directory.dbFileDirectory("OrvaneDB.db", "Work", "U1"), (data / "U1" / "OrvaneDB.db").string());
    EXPECT_TRUE(fs::exists(data / "U1" / "OrvaneDB.db"));
    EXPECT_FALSE(fs::exists(data / "Work" / "OrvaneDB.db"));
    EXPECT_EQ(mode(data / "U1"), 0700u);

    // An empty file name asks for the folder alone, and in this form the folder is created.
    EXPECT_EQ(directory.dbFileDirectory("", "Other", "U2"), (data / "U2").string());
    EXPECT_TRUE(fs::is_directory(data / "U2"));
    // Without a UUID the path is formed from the drive name, and nothing is created or moved.
    EXPECT_EQ(directory.dbFileDirectory("OrvaneDB.db", "Other", ""), (data / "Other" / "OrvaneDB.db").string());
    EXPECT_FALSE(fs::exists(data / "Other"));
    // The file name is checked like the folder names, so it cannot lead out of the drive's folder.
    EXPECT_EQ(directory.dbFileDirectory("../x.db", "Other", "U2"), std::nullopt);
}

TEST_F(WorkingDirectoryTest, FindAndRemoveBelowTheApplicationSupportFolder)
{
    OrvaneDriveWorkingDirectory directory;
    // No relative path means the application-support folder itself.
    EXPECT_EQ(directory.findDirectory(std::nullopt), m_support.string());
    // Creates the missing levels in between, and the answer is the full path.
    auto created = directory.findOrCreateDirectory("OrvaneConnect/x/y");
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(mode(*created), 0700u);
    // Removes the folder with its contents; "x" still holds "y" here.
    EXPECT_TRUE(directory.removeDirectory("OrvaneConnect/x").has_value());
    EXPECT_FALSE(fs::exists(m_support / "OrvaneConnect/x"));
    auto missing = directory.removeDirectory("OrvaneConnect/x");
    ASSERT_FALSE(missing.has_value());
    // Removing something that is missing is reported as an error under the class's own domain, so
    // callers can tell it from a file-system error passed on.
    EXPECT_EQ(missing.error().domain, OrvaneDriveWorkingDirectory::kErrorDomain);
}

TEST_F(WorkingDirectoryTest, UrlOperations)
{
    OrvaneWorkingDirectory directory;
    EXPECT_EQ(directory.finderExtensionBundleId, "com.orvane.Orvane-Drive.FinderSyc.OrvaneFinderSync");
    // The container answers the current name whether or not the folder exists, and creates
    // nothing. applicationSupportURL() differs: it depends on which folder is there.
    EXPECT_EQ(directory.applicationSupportContainerURL(), m_support / "OrvaneConnect");
    EXPECT_EQ(OVWorkingDirectory::finderExtensionSandboxPath(), OVWorkingDirectory::applicationSupportContainerURL());
    EXPECT_FALSE(fs::exists(m_support / "OrvaneConnect"));

    auto database = OVWorkingDirectory::databaseURLWithDriveID("D1");
    ASSERT_TRUE(database.has_value());
    // No "OrvaneConnect" yet: the URL side answers the older name, as the rename has not run.
    EXPECT_EQ(*database, m_support / "Orvane Drive/Private/Storage/D1/OrvaneConnect.db");
    // From here on the current folder exists, and the same drive id leads to it.
    fs::create_directories(m_support / "OrvaneConnect");
    database = directory.databaseURL("D1");
    EXPECT_EQ(*database, m_support / "OrvaneConnect/Private/Storage/D1/OrvaneConnect.db");
    // Asking for the URL creates the folder of the database, private like the others.
    EXPECT_EQ(mode(database->parent_path()), 0700u);
    EXPECT_EQ(directory.databaseURL("../D1"), std::nullopt);

    EXPECT_EQ(directory.externalPreferencesURL("jo@acme"),
              m_support / "OrvaneConnect/Private/jo@acme/externalPreferences.plist");
    EXPECT_EQ(directory.externalPreferencesURL(".."), std::nullopt);
    EXPECT_EQ(directory.uninstallerLocalizationPath(), m_support / "OrvaneConnect/uninstallerLocalization.plist");
    // Both names must lead to the same folder.
    EXPECT_EQ(directory.nonSandboxContainerURL(), directory.applicationSupportURL());
}

// The users folder is the machine's "/home" unless the run names another one by an absolute path (the
// demo names the folder that holds its home, so that the file manager offers its folders to be connected).
TEST(WorkingDirectoryUsersFolder, IsHomeUnlessAnAbsoluteFolderIsNamed)
{
    const char* variable = OVWorkingDirectory::kUsersFolderVariable;
    // This test does without the fixture, so it saves the variable itself and puts it back at the
    // end.
    std::optional<std::string> previous;
    if (const char* value = std::getenv(variable))
        previous = value;
    // Unset, empty and relative values fall back to "/home". Absolute ones are normalised:
    // "/work/build/./run//" gives "/work/build/run", while "/" keeps its only slash.
    const std::vector<std::pair<std::optional<std::string>, fs::path>> cases = {
        {std::nullopt, "/home"},
        {"", "/home"},
        {"build/run", "/home"},
        {"/work/build/run", "/work/build/run"},
        {"/work/build/run/", "/work/build/run"},
        {"/work/build/./run//", "/work/build/run"},
        {"/", "/"},
    };
    for (const auto& [value, expected] : cases) {
        if (value)
            ::setenv(variable, value->c_str(), 1);
        else
            ::unsetenv(variable);
        // The variable is read again on each call, so one process can go through all the cases.
        EXPECT_EQ(OVWorkingDirectory::usersURL(), expected) << (value ? *value : "(not set)");
    }
    // The last case leaves the variable set, so it has to be restored or removed. The checks in
    // the loop do not stop the test on failure, so this part is reached.
    if (previous)
        ::setenv(variable, previous->c_str(), 1);
    else
        ::unsetenv(variable);
}

namespace {
// The real file manager behind the interface, recording the moves made through it and failing them when
// told to.
class RecordingFileManager final : public DKFileManagerProtocol {
public:
    // Lists source and destination of each attempt in order, including attempts that fail.
    std::vector<std::pair<fs::path, fs::path>> moves;
    // Has to be set before a working directory is constructed if the rename of the support folder
    // is to fail.
    bool failMoves = false;

    Status moveItemAtPath(const fs::path& source, const fs::path& destination,
                          DKFileManagerMoveOptions options) override
    {
        // Recorded before the failure is decided, so a test can tell a move that failed from one
        // that was never tried.
        moves.emplace_back(source, destination);
        // Fails with a POSIX error and leaves the disk untouched, like a folder without write
        // permission.
        if (failMoves)
            return makeUnexpected(errorWithPOSIXCode(EACCES));
        return m_real.moveItemAtPath(source, destination, options);
    }
    Status moveItemAtPath(const fs::path& source, const fs::path& destination) override
    {
        // Goes through the other overload, so each move is recorded once and failMoves applies to
        // both forms.
        return moveItemAtPath(source, destination, DKFileManagerMoveOptions::none);
    }
    // This and the remaining methods pass straight to the real file manager, so apart from moves
    // the disk behaves as usual.
    Status createDirectoryAtPath(const fs::path& path, bool intermediates,
                                 const std::optional<FileAttributes>& attributes) override
    {
        return m_real.createDirectoryAtPath(path, intermediates, attributes);
    }
    bool createFileAtPath(const fs::path& path, const std::optional<std::string>& contents,
                          const std::optional<FileAttributes>& attributes) override
    {
        return m_real.createFileAtPath(path, contents, attributes);
    }
    Status createSymbolicLinkAtPath(const fs::path& path, const fs::path& destination) override
    {
        return m_real.createSymbolicLinkAtPath(path, destination);
    }
    Status copyItemAtPath(const fs::path& source, const fs::path& destination) override
    {
        return m_real.copyItemAtPath(source, destination);
    }
    Status removeItemAtPath(const fs::path& path) override { return m_real.removeItemAtPath(path); }
    Status removeDirectoryAtPath(const fs::path& path) override { return m_real.removeDirectoryAtPath(path); }
    Status setAttributes(const FileAttributes& attributes, const fs::path& path) override
    {
        return m_real.setAttributes(attributes, path);
    }
    Expected<FileSystemAttributes> attributesOfFileSystemForPath(const fs::path& path) override
    {
        return m_real.attributesOfFileSystemForPath(path);
    }
    Expected<FileAttributes> attributesOfItemAtPath(const fs::path& path) override
    {
        return m_real.attributesOfItemAtPath(path);
    }
    Expected<std::string> valueOfExtendedAttribute(const std::string& name, const fs::path& path,
                                                   std::uint32_t position) override
    {
        return m_real.valueOfExtendedAttribute(name, path, position);
    }
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const fs::path& path) override
    {
        return m_real.contentsOfDirectoryAtPath(path);
    }
    bool fileExistsAtPath(const fs::path& path, bool* isDirectory) override
    {
        return m_real.fileExistsAtPath(path, isDirectory);
    }
    Expected<std::string> destinationOfSymbolicLinkAtPath(const fs::path& path) override
    {
        return m_real.destinationOfSymbolicLinkAtPath(path);
    }
    bool isWritableFileAtPath(const fs::path& path) override { return m_real.isWritableFileAtPath(path); }

private:
    DKFileManager m_real;
};
}

TEST_F(WorkingDirectoryTest, RenameAndUploadMigrationGoThroughTheGivenFileManager)
{
    fs::create_directories(m_support / "Orvane Drive" / "PendingUploads" / "U1");
    touch(m_support / "Orvane Drive" / "PendingUploads" / "U1" / "part.bin");
    // Shared with the working directory, so the test can read the record while the directory uses
    // it.
    auto manager = std::make_shared<RecordingFileManager>();
    OrvaneDriveWorkingDirectory directory(manager);
    // The one move is the rename made during construction.
    ASSERT_EQ(manager->moves.size(), 1u);
    EXPECT_EQ(manager->moves[0], std::make_pair(m_support / "Orvane Drive", m_support / "OrvaneConnect"));
    EXPECT_EQ(directory.orvaneApplicationSupportFolder(), "OrvaneConnect");

    fs::path pending = m_support / "OrvaneConnect/PendingUploads";
    auto newPath = *directory.uploadFolderPathFromDirectory(0, "Work", "U1");
    // An item already at the destination is never replaced: the move fails and is only logged.
    fs::create_directories(newPath);
    touch(fs::path(newPath) / "current.bin");
    // The result is true although the move failed, so it does not tell whether the files arrived.
    // The two checks below show that source and destination are both unchanged.
    EXPECT_TRUE(directory.updateUploadDirectoriesFromOldUploadDirectory((pending / "U1").string(), newPath));
    EXPECT_TRUE(fs::exists(fs::path(newPath) / "current.bin"));
    EXPECT_TRUE(fs::exists(pending / "U1" / "part.bin"));
    // With the destination free, the same call succeeds, so a failed migration can simply be tried
    // again.
    fs::remove_all(newPath);
    EXPECT_TRUE(directory.updateUploadDirectoriesFromOldUploadDirectory((pending / "U1").string(), newPath));
    EXPECT_TRUE(fs::exists(fs::path(newPath) / "part.bin"));
    // The rename, the failed attempt and the successful one make three.
    EXPECT_EQ(manager->moves.size(), 3u);

    // Per-drive moves from name keys to UUID keys do not use the given file manager.
    touch(m_support / "OrvaneConnect/.Sync/Work/sizes.db");
    EXPECT_EQ(directory.syncFoldeDirectory("Work", "U1"), (m_support / "OrvaneConnect/.Sync/U1").string());
    EXPECT_EQ(manager->moves.size(), 3u);
}

TEST_F(WorkingDirectoryTest, FailedRenameKeepsTheOlderSupportFolder)
{
    fs::create_directories(m_support / "Orvane Drive");
    auto manager = std::make_shared<RecordingFileManager>();
    // Set before the factory call below, because the rename is tried while the object is being
    // built.
    manager->failMoves = true;
    auto directory = OrvaneDriveWorkingDirectory::workingDirectory(manager);
    // One attempt only; the failure is not followed by another try.
    EXPECT_EQ(manager->moves.size(), 1u);
    // The object goes on with the older folder, so existing data stays in reach. All the paths
    // below have to follow this choice, or data would be split between two folders.
    EXPECT_EQ(directory->orvaneApplicationSupportFolder(), "Orvane Drive");
    EXPECT_EQ(directory->supportFolderDirectory(), (m_support / "Orvane Drive").string());
    EXPECT_EQ(directory->uploadPathFromDirectory(0), "Orvane Drive/.UploadCache");
    EXPECT_EQ(directory->logFolderDirectory(), (m_support / "Orvane Drive" / "Logs").string());
    // The loggers work out their folder separately and must reach the same answer.
    EXPECT_EQ(LoggingPaths::logsFolder(), m_support / "Orvane Drive" / "Logs");
    EXPECT_EQ(OrvaneWorkingDirectory{}.applicationSupportURL(), m_support / "Orvane Drive");
    // An empty current folder would make the URL side switch to it and would stop the rename at
    // the next start, because then both folders would exist.
    EXPECT_FALSE(fs::exists(m_support / "OrvaneConnect"));
}
