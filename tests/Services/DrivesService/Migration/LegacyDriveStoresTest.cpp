// The legacy drive stores on real files: the keyed-archive drive list, the base64 JSON settings files in
// the private folders, and the keychain items older settings are converted from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Common/DataStorage/DKKeyedArchiving.h"
#include "Common/FileManager/DKFileManager.h"
#include "Common/WorkingDirectory/OrvaneDriveWorkingDirectory.h"
#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/Authentication/Keychain/FileKeychain.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/Text/Base64.h"
#include "Services/DrivesService/Migration/DKDrivesStorage.h"
#include "Services/DrivesService/Migration/OVDriveKey.h"
#include "Services/DrivesService/Migration/OrvaneDriveSettingsStorage.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The legacy stores' surroundings without a drives service or migrator: a support folder in a
// temporary place and a file-based keychain. It sets a process-wide environment variable, so two
// of these must not be alive at once.
struct StoresWorld {
    TemporaryFolder folder{"orvane-legacy"};
    std::shared_ptr<DKFileManager> fileManager;
    std::shared_ptr<const OrvaneDriveWorkingDirectory> workingDirectory;
    std::shared_ptr<FileKeychain> keychain;
    std::filesystem::path support;

    // The override is set before the working directory is made, so that the support path read from
    // it lies inside the temporary folder.
    StoresWorld()
    {
        ::setenv(ApplicationSupportPaths::kOverrideVariable, (folder / "data").c_str(), 1);
        fileManager = std::make_shared<DKFileManager>();
        workingDirectory = std::make_shared<const OrvaneDriveWorkingDirectory>(fileManager);
        support = workingDirectory->supportFolderDirectory();
        keychain = std::make_shared<FileKeychain>(folder / "keychain");
    }
    // Removes the override again so that it does not reach tests that run later in the same
    // process.
    ~StoresWorld() { ::unsetenv(ApplicationSupportPaths::kOverrideVariable); }
    std::filesystem::path settingsFile(const std::string& key) const { return support / "Private" / key / "settings.plist"; }
    // Returns a new storage over the same folder and keychain. Without a keychain it gets a null
    // pointer, which leaves the settings file as its one source.
    OrvaneDriveSettingsStorage settingsStorage(bool withKeychain = true) const
    {
        return OrvaneDriveSettingsStorage(workingDirectory, withKeychain ? keychain : nullptr);
    }
};

// Creates the parent folders first, so a test can write a settings file before any storage has
// made its private folder. The bytes are stored as given, with no encoding.
void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(writeFileAtomically(path, bytes));
}

// A missing or unreadable file gives the same empty string as an empty file, so tests that care
// about existence check it separately.
std::string readFile(const std::filesystem::path& path)
{
    auto bytes = readWholeFile(path);
    return bytes ? *bytes : std::string();
}

}  // namespace

TEST(LegacyDrivesStorage, ReadsTheKeyedArchiveListAndLeavesTheListOnMissingOrDamagedFiles)
{
    StoresWorld world;
    DKDrivesStorage storage(world.fileManager, std::make_shared<DKKeyedArchiving>(), world.workingDirectory);
    EXPECT_EQ(storage.driveStorageFilePath(), (world.support / "drives.plist").string());

    // Missing: nothing, no error.
    storage.loadDrivesSettings();
    EXPECT_TRUE(storage.drivesSettings().empty());

    // The second entry has no "remount" on purpose: the round trip must bring it back without
    // adding the field.
    nlohmann::json entries = nlohmann::json::array(
        {{{"username", "ann"}, {"driveDomain", "acme"}, {"description", "Work"}, {"remount", "Mounted"}},
         {{"username", "bob"}, {"driveDomain", "beta.example.com"}, {"description", "Home"}}});
    ASSERT_TRUE(storage.saveDrivesSettings({entries[0], entries[1]}));
    // Reads the list back from the file, so the comparisons below cover both the writing and the
    // reading of the archive.
    storage.loadDrivesSettings();
    ASSERT_EQ(storage.drivesSettings().size(), 2u);
    EXPECT_EQ(storage.drivesSettings()[0], entries[0]);
    EXPECT_EQ(storage.drivesSettings()[1], entries[1]);

    // A damaged file keeps what was loaded; a fresh store stays empty.
    writeFile(world.support / "drives.plist", "bplist00 damaged");
    // A failed load must not clear the list: the two entries from the previous load are still
    // there afterwards.
    storage.loadDrivesSettings();
    EXPECT_EQ(storage.drivesSettings().size(), 2u);
    // A second storage that has never loaded anything shows what a damaged file gives by itself,
    // without entries from an earlier load.
    DKDrivesStorage fresh(world.fileManager, std::make_shared<DKKeyedArchiving>(), world.workingDirectory);
    fresh.loadDrivesSettings();
    EXPECT_TRUE(fresh.drivesSettings().empty());

    storage.removeDrivesSettings();
    EXPECT_FALSE(std::filesystem::exists(world.support / "drives.plist"));
    storage.removeDrivesSettings();  // a missing file is not an error
}

// Reads an archive in which objects refer to each other by position in $objects, counted from 0.
// The root is 1, an array whose one element is 2, the dictionary. Its keys are 3 to 6 and its
// values 7 to 10, paired by order, so 3 "username" belongs to 7 "ann". The classes are 11 and 13,
// and 12 is referred to by nothing. Inserting or removing an object shifts these numbers.
TEST(LegacyDrivesStorage, ReadsAListArchivedByAnOlderVersion)
{
    // The keyed archive of an NSMutableArray holding one NSMutableDictionary, in the XML form.
    const std::string archive = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>$archiver</key><string>NSKeyedArchiver</string>
  <key>$version</key><integer>100000</integer>
  <key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
  <key>$objects</key>
  <array>
    <string>$null</string>
    <dict>
      <key>NS.objects</key><array><dict><key>CF$UID</key><integer>2</integer></dict></array>
      <key>$class</key><dict><key>CF$UID</key><integer>13</integer></dict>
    </dict>
    <dict>
      <key>NS.keys</key>
      <array>
        <dict><key>CF$UID</key><integer>3</integer></dict>
        <dict><key>CF$UID</key><integer>4</integer></dict>
        <dict><key>CF$UID</key><integer>5</integer></dict>
        <dict><key>CF$UID</key><integer>6</integer></dict>
      </array>
      <key>NS.objects</key>
      <array>
        <dict><key>CF$UID</key><integer>7</integer></dict>
        <dict><key>CF$UID</key><integer>8</integer></dict>
        <dict><key>CF$UID</key><integer>9</integer></dict>
        <dict><key>CF$UID</key><integer>10</integer></dict>
      </array>
      <key>$class</key><dict><key>CF$UID</key><integer>11</integer></dict>
    </dict>
    <string>username</string>
    <string>driveDomain</string>
    <string>description</string>
    <string>remount</string>
    <string>ann</string>
    <string>acme</string>
    <string>Work</string>
    <string>Mounted</string>
    <dict>
      <key>$classname</key><string>NSMutableDictionary</string>
      <key>$classes</key><array><string>NSMutableDictionary</string><string>NSDictionary</string><string>NSObject</string></array>
    </dict>
    <string>unused</string>
    <dict>
      <key>$classname</key><string>NSMutableArray</string>
      <key>$classes</key><array><string>NSMutableArray</string><string>NSArray</string><string>NSObject</string></array>
    </dict>
  </array>
</dict>
</plist>
)";
    StoresWorld world;
    // Written as raw bytes and not through saveDrivesSettings(), so the reader is tested against a
    // form that this code's own writer did not produce.
    writeFile(world.support / "drives.plist", archive);
    DKDrivesStorage storage(world.fileManager, std::make_shared<DKKeyedArchiving>(), world.workingDirectory);
    storage.loadDrivesSettings();
    EXPECT_EQ(storage.drivesSettings(),
              (std::vector<nlohmann::json>{{{"username", "ann"}, {"driveDomain", "acme"}, {"description", "Work"}, {"remount", "Mounted"}}}));
}

TEST(LegacyDriveSettings, ReadsBase64JsonFromThePrivateFolderAndCompletesTheUUID)
{
    StoresWorld world;
    auto storage = world.settingsStorage();
    nlohmann::json entry = {{"username", "ann"}, {"driveDomain", "acme"}};
    // The key is the username and the driveDomain joined by "@", and it names the folder inside
    // Private.
    EXPECT_EQ(*OrvaneDriveSettingsStorage::settingsKeyForDrive(entry), "ann@acme");

    // The folder is made by the read, even when there is nothing to read.
    auto missing = storage.loadSettingsForDrive(entry);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(std::filesystem::is_directory(world.support / "Private" / "ann@acme"));

    nlohmann::json settings = {{"drivename", "Work"}, {"driveUUID", "UUID-A"}, {"access_token", "AT-SECRET"}};
    writeFile(world.settingsFile("ann@acme"), Base64::encode(settings.dump()));
    // The settings already have a UUID, so they come back exactly as written.
    EXPECT_EQ(*storage.loadSettingsForDrive(entry), settings);

    // Without a UUID: a fresh one is written back and read again next time.
    writeFile(world.settingsFile("ann@acme"), Base64::encode(nlohmann::json{{"drivename", "Work"}, {"driveUUID", nullptr}}.dump()));
    // The UUID in the file is null rather than absent, and the read must treat that as having
    // none.
    auto first = storage.loadSettings("ann@acme");
    ASSERT_TRUE(first);
    ASSERT_TRUE((*first)["driveUUID"].is_string());
    // The second read can match only if the first one saved the UUID it made; otherwise a new one
    // would be made here.
    EXPECT_EQ((*storage.loadSettings("ann@acme"))["driveUUID"], (*first)["driveUUID"]);
    // The file must hold the base64 of exactly the settings that were answered. The texts can be
    // compared because nlohmann::json keeps object keys sorted, so equal settings give equal
    // dumps.
    EXPECT_EQ(*Base64::decode(readFile(world.settingsFile("ann@acme"))), first->dump());

    // Plain JSON (not base64), and base64 of something that is not JSON: no settings without a keychain item.
    for (const std::string& bytes : {settings.dump(), Base64::encode("not json"), std::string()}) {
        // The keychain is still empty in this test, so there is nothing to fall back on when the
        // file is unusable.
        writeFile(world.settingsFile("ann@acme"), bytes);
        EXPECT_FALSE(storage.loadSettings("ann@acme")) << bytes;
    }

    // A key that is not one plain folder name reaches no file.
    EXPECT_FALSE(storage.settingsFilePath("../ann@acme"));
    // These fields would give the key "..@x/y", whose slash makes it more than one folder name.
    EXPECT_FALSE(storage.loadSettingsForDrive(nlohmann::json{{"username", ".."}, {"driveDomain", "x/y"}}));
    // Without a driveDomain no key can be formed, so no settings are answered.
    EXPECT_FALSE(storage.loadSettingsForDrive(nlohmann::json{{"username", "ann"}}));

    // Saving none deletes the file; removing a missing file is fine.
    ASSERT_TRUE(storage.saveSettings(settings, "ann@acme"));
    // The file was written by the call just before, so its absence afterwards is the work of this
    // one.
    ASSERT_TRUE(storage.saveSettings(std::nullopt, "ann@acme"));
    EXPECT_FALSE(std::filesystem::exists(world.settingsFile("ann@acme")));
    // The file is already gone at this point, and the removal still reports success.
    EXPECT_TRUE(storage.removeSettingsForDrive(entry));
}

TEST(LegacyDriveSettings, KeychainItemsAreConvertedToTheFileAndDeletedOnlyOnceWritten)
{
    StoresWorld world;
    auto storage = world.settingsStorage();
    nlohmann::json settings = {{"drivename", "Work"}, {"driveUUID", "UUID-K"}, {"refresh_token", "RT-SECRET"}};
    // The item is stored under the domain part of the key, "acme", with the whole key "ann@acme"
    // as the account. A load by key has to derive the same pair.
    ASSERT_TRUE(world.keychain->store("acme", "ann@acme", settings.dump()));

    // A damaged file falls back to the keychain; the item becomes the file and leaves the keychain.
    writeFile(world.settingsFile("ann@acme"), settings.dump());
    // The file holds plain JSON instead of base64, so it counts as damaged even though its text is
    // the same as the settings in the keychain.
    EXPECT_EQ(*storage.loadSettings("ann@acme"), settings);
    EXPECT_EQ(nlohmann::json::parse(*Base64::decode(readFile(world.settingsFile("ann@acme")))), settings);
    // The star takes the result of a load that must have succeeded; what it contains is then empty
    // because the item is gone. A failed load is thus not mistaken for a deleted item.
    EXPECT_FALSE(*world.keychain->load("acme", "ann@acme"));

    // When the file cannot be written, the item stays (and its settings are still answered).
    ASSERT_TRUE(world.keychain->store("beta", "bob@beta", settings.dump()));
    // A folder under the file's name can be neither read as the file nor replaced by it, so the
    // settings are found in the keychain but cannot be converted.
    std::filesystem::create_directories(world.settingsFile("bob@beta"));  // a folder where the file should be
    EXPECT_EQ(*storage.loadSettings("bob@beta"), settings);
    // Deleting the item here would lose the one remaining copy of the settings. That it stays also
    // gives the last check its meaning: the item exists, but a storage without a keychain does not
    // find it.
    EXPECT_TRUE(*world.keychain->load("beta", "bob@beta"));

    // Without a keychain nothing is found.
    EXPECT_FALSE(world.settingsStorage(false).loadSettings("bob@beta"));
}

TEST(LegacyDriveKey, CompletesABareDomainWithTheHostOrTheBaseDomain)
{
    // A domain or host of nullopt means the legacy record had none; an expected value of nullopt
    // means that no address can be formed.
    struct Case {
        std::optional<std::string> domain;
        std::optional<std::string> host;
        std::optional<std::string> expected;
    };
    std::string base = OrvaneDomain::shared().domain();
    // The cases in turn: a bare name takes the host, a bare name without a host takes the base
    // domain, a name that has a dot stays as it is and the host is ignored, and a host alone does
    // not make an address.
    for (const auto& test : std::vector<Case>{{"acme", "eu.example.net", "acme.eu.example.net"},
                                              {"acme", std::nullopt, "acme." + base},
                                              {"acme.example.com", "eu.example.net", "acme.example.com"},
                                              {std::nullopt, "eu.example.net", std::nullopt}}) {
        auto key = OVDriveKey::driveKeyWithUserName("ann", test.domain, test.host);
        // The key is dereferenced in every case, so one must be returned even when there is no
        // domain; what is missing then is its address, not the key.
        EXPECT_EQ(key->userName(), "ann");
        EXPECT_EQ(key->userDomainUrl(), test.expected) << test.domain.value_or("(none)");
    }
}
