// The drive store on a real SQLite file: schema, round trip, sealed tokens, NULL user ids, rows written by
// older versions, and transactions that leave nothing half written.
#include <gtest/gtest.h>

#include <fstream>
#include <sqlite3.h>

#include "tests/Services/DrivesService/DrivesTestSupport.h"

namespace {

std::shared_ptr<Drive> sampleDrive(std::string uuid = "0A1B2C3D-0000-4000-8000-000000000001",
                                   std::optional<std::uint64_t> userId = 42)
{
    return Drive::make("Work", uuid, "/home/u/Orvane/Work", "/home/u/.offline/Work", "jo", "acme.orvane.test",
                       "acme2.orvane.test", "device-1", "/Projects", userId);
}

Token sampleToken(const std::string& uuid)
{
    return Token{uuid, "access-secret-value", "acme.orvane.test", "refresh-secret-value", 42, "wg-1"};
}

// Every stored field of a drive or a token, in the order of its table's columns; none as "<none>".
std::vector<std::string> storedFields(const Drive& drive)
{
    return {drive.driveUUID, drive.driveName, drive.username, drive.domainURLString, drive.actualDomainURLString,
            drive.deviceID, drive.userId ? std::to_string(*drive.userId) : "<none>", drive.mountPoint,
            drive.offlinePath, drive.cloudStartPath};
}
std::vector<std::string> storedFields(const Token& token)
{
    return {token.UUID, token.userId ? std::to_string(*token.userId) : "<none>", token.domain, token.accessToken,
            token.refreshToken, token.workgroupID};
}

// Runs SQL on the file directly, as an older version (or a curious user) would see it.
std::vector<std::vector<std::string>> rawQuery(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* handle = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open(file.c_str(), &handle) != SQLITE_OK)
        return rows;
    sqlite3_exec(
        handle, sql.c_str(),
        [](void* context, int count, char** values, char**) {
            auto& out = *static_cast<std::vector<std::vector<std::string>>*>(context);
            out.emplace_back();
            for (int index = 0; index < count; ++index)
                out.back().push_back(values[index] ? values[index] : "<null>");
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(handle);
    return rows;
}

}  // namespace

TEST(DriveSettingsDB, FirstOpenCreatesBothTablesAndLaterOpensKeepTheSchema)
{
    TestFolder folder;
    auto store = openTestStore(folder.path());
    ASSERT_TRUE(store);
    auto schema = rawQuery(folder.path() / "Drives.db", "SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name;");
    ASSERT_EQ(schema.size(), 2u);
    EXPECT_EQ(schema[0][0], "Credentials");
    EXPECT_EQ(schema[0][1], DKDriveSettingsDB::kCreateCredentialsTable);
    EXPECT_EQ(schema[1][0], "Drives");
    EXPECT_EQ(schema[1][1], DKDriveSettingsDB::kCreateDrivesTable);

    ASSERT_TRUE(store->saveDrive(*sampleDrive(), nullptr));
    store.reset();
    auto reopened = openTestStore(folder.path());
    ASSERT_TRUE(reopened);
    auto drives = reopened->loadDrives();
    ASSERT_TRUE(drives);
    EXPECT_EQ(drives->size(), 1u);
}

TEST(DriveSettingsDB, DriveAndSealedTokenRoundTripAcrossReopen)
{
    TestFolder folder;
    auto drive = sampleDrive();
    auto token = sampleToken(drive->driveUUID);
    {
        auto store = openTestStore(folder.path());
        ASSERT_TRUE(store->saveDrive(*drive, &token));
        drive->cloudStartPath = "/Other";  // a second save replaces the row
        ASSERT_TRUE(store->saveDrive(*drive, &token));
    }
    auto store = openTestStore(folder.path());
    auto drives = store->loadDrives();
    ASSERT_TRUE(drives);
    ASSERT_EQ(drives->size(), 1u);
    const auto& loaded = *drives->at(drive->driveUUID);
    EXPECT_EQ(storedFields(loaded), storedFields(*drive));
    EXPECT_FALSE(loaded.mountStatus);
    EXPECT_FALSE(loaded.connectedHost);

    auto read = store->tokenForDrive(loaded);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(storedFields(**read), storedFields(token));

    // The file never holds a token in clear.
    std::ifstream file(folder.path() / "Drives.db", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes.find("access-secret-value"), std::string::npos);
    EXPECT_EQ(bytes.find("refresh-secret-value"), std::string::npos);
}

TEST(DriveSettingsDB, DriveWithoutUserIdIsStoredAsNullAndLegacyZeroReadsAsNone)
{
    TestFolder folder;
    auto store = openTestStore(folder.path());
    auto drive = sampleDrive("0A1B2C3D-0000-4000-8000-00000000000A", std::nullopt);
    ASSERT_TRUE(store->saveDrive(*drive, nullptr));
    auto types = rawQuery(folder.path() / "Drives.db", "SELECT typeof(UserID) FROM Drives;");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0][0], "null");

    // A row as an older version wrote it: user id 0, a decomposed name, NULL optional columns.
    rawQuery(folder.path() / "Drives.db",
             "INSERT INTO Drives VALUES('LEGACY-UUID', 'Cafe\xCC\x81', 'old', NULL, NULL, NULL, 0, NULL, NULL, NULL);");
    auto drives = store->loadDrives();
    ASSERT_TRUE(drives);
    ASSERT_TRUE(drives->contains("LEGACY-UUID"));
    const auto& legacy = *drives->at("LEGACY-UUID");
    EXPECT_EQ(legacy.driveName, "Caf\xC3\xA9");
    EXPECT_FALSE(legacy.userId);
    EXPECT_EQ(legacy.domainURLString, "");
    EXPECT_FALSE(drives->at(drive->driveUUID)->userId);
}

TEST(DriveSettingsDB, FailedTokenSaveLeavesNeitherRowChanged)
{
    TestFolder folder;
    auto cipher = std::make_shared<TestCipher>();
    auto store = openTestStore(folder.path(), cipher);
    auto drive = sampleDrive();
    auto token = sampleToken(drive->driveUUID);
    cipher->failSealing = true;
    auto saved = store->saveDrive(*drive, &token);
    EXPECT_FALSE(saved);
    auto drives = store->loadDrives();
    ASSERT_TRUE(drives);
    EXPECT_TRUE(drives->empty());
    EXPECT_TRUE(rawQuery(folder.path() / "Drives.db", "SELECT * FROM Credentials;").empty());
}

TEST(DriveSettingsDB, TokenLookupsAndRemoval)
{
    TestFolder folder;
    auto store = openTestStore(folder.path());
    auto drive = sampleDrive();
    // An empty UUID is an error; a drive without a credentials row has no token and no error.
    auto emptyUUID = sampleDrive("");
    auto noUUID = store->tokenForDrive(*emptyUUID);
    ASSERT_FALSE(noUUID);
    EXPECT_EQ(noUUID.error().code, -1);
    EXPECT_EQ(noUUID.error().message, "Can not get drive UUID.");
    auto none = store->tokenForDrive(*drive);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    // Removing a drive without credentials succeeds; with them both rows go.
    ASSERT_TRUE(store->saveDrive(*drive, nullptr));
    EXPECT_TRUE(store->removeDrive(*drive));
    auto token = sampleToken(drive->driveUUID);
    ASSERT_TRUE(store->saveDrive(*drive, &token));
    EXPECT_TRUE(store->removeDrive(*drive));
    EXPECT_TRUE(store->loadDrives()->empty());
    EXPECT_FALSE(*store->tokenForDrive(*drive));
}

// A "Drives.db" as earlier releases left it, written here as raw SQL (schema and rows byte for byte), must
// open and read the same; and what the store writes now must be the same bytes those releases wrote.
TEST(DriveSettingsDB, AStoreLeftByEarlierReleasesReadsAndWritesTheSameBytes)
{
    TestFolder folder;
    const auto file = folder.path() / "Drives.db";
    TestCipher cipher;
    const auto access = *cipher.encryptString("access-old", kTestCipherSecret);
    const auto refresh = *cipher.encryptString("refresh-old", kTestCipherSecret);
    rawQuery(file,
             "CREATE TABLE Drives ( DriveUUID TEXT NOT NULL PRIMARY KEY, DriveName TEXT NOT NULL, UserName TEXT NOT "
             "NULL, DriveDomain TEXT, ActualDriveADomain TEXT, DeviceID TEXT, UserID NUMERIC,  DriveMountPath TEXT, "
             "DriveOfflinePath TEXT,  DriveCloudStartPath TEXT);"
             "CREATE TABLE Credentials ( UUID TEXT NOT NULL PRIMARY KEY, UserID NUMERIC, Domain TEXT NOT NULL, "
             "AccessToken TEXT NOT NULL, RefreshToken TEXT NOT NULL, WorkgroupID TEXT);"
             "INSERT INTO Drives VALUES('U-1', 'Work', 'jo', 'acme.orvane.test', 'acme2.orvane.test', 'device-1', 42, "
             "'/home/u/Orvane/Work', '/home/u/.offline/Work', '/Projects');"
             // Texts are read as paths: up to their first NUL byte.
             "INSERT INTO Drives VALUES('U-2', 'Old', 'al', NULL, NULL, NULL, 0, CAST(X'2F6D6E7400746169' AS TEXT), "
             "'', NULL);"
             "INSERT INTO Credentials VALUES('U-1', 42, 'acme.orvane.test', '" + access + "', '" + refresh + "', 'wg');"
             "INSERT INTO Credentials VALUES('U-2', 0, 'old.orvane.test', 'not-sealed', '', NULL);");

    auto store = openTestStore(folder.path());
    ASSERT_TRUE(store);
    auto drives = store->loadDrives();
    ASSERT_TRUE(drives);
    ASSERT_EQ(drives->size(), 2u);
    const auto& work = *drives->at("U-1");
    EXPECT_EQ(storedFields(work),
              (std::vector<std::string>{"U-1", "Work", "jo", "acme.orvane.test", "acme2.orvane.test", "device-1", "42",
                                        "/home/u/Orvane/Work", "/home/u/.offline/Work", "/Projects"}));
    const auto& old = *drives->at("U-2");
    EXPECT_EQ(storedFields(old), (std::vector<std::string>{"U-2", "Old", "al", "", "", "", "<none>", "/mnt", "", ""}));

    Token token{"U-1", "access-old", "acme.orvane.test", "refresh-old", 42, "wg"};
    auto workToken = store->tokenForDrive(work);
    ASSERT_TRUE(workToken && *workToken);
    EXPECT_EQ(storedFields(**workToken), storedFields(token));
    // A credentials row that does not unseal gives empty tokens, never the stored text.
    auto oldToken = store->tokenForDrive(old);
    ASSERT_TRUE(oldToken && *oldToken);
    EXPECT_EQ(storedFields(**oldToken), (std::vector<std::string>{"U-2", "<none>", "old.orvane.test", "", "", ""}));

    // Written back now: the same values, types and sealed texts the rows above hold.
    auto noUser = Drive::make("Old", "U-3", "/mnt", "", "al", "", "", "", "", std::nullopt);
    ASSERT_TRUE(store->saveDrive(work, &token));
    ASSERT_TRUE(store->saveDrive(*noUser, nullptr));
    const std::string everyDriveColumn =
        "SELECT quote(DriveUUID), quote(DriveName), quote(UserName), quote(DriveDomain), quote(ActualDriveADomain), "
        "quote(DeviceID), quote(UserID), quote(DriveMountPath), quote(DriveOfflinePath), quote(DriveCloudStartPath) "
        "FROM Drives WHERE DriveUUID <> 'U-2' ORDER BY DriveUUID;";
    const std::vector<std::vector<std::string>> expectedDrives{
        {"'U-1'", "'Work'", "'jo'", "'acme.orvane.test'", "'acme2.orvane.test'", "'device-1'", "42",
         "'/home/u/Orvane/Work'", "'/home/u/.offline/Work'", "'/Projects'"},
        {"'U-3'", "'Old'", "'al'", "''", "''", "''", "NULL", "'/mnt'", "''", "''"}};
    EXPECT_EQ(rawQuery(file, everyDriveColumn), expectedDrives);
    const std::vector<std::vector<std::string>> expectedCredentials{
        {"'U-1'", "42", "'acme.orvane.test'", "'" + access + "'", "'" + refresh + "'", "'wg'"}};
    EXPECT_EQ(rawQuery(file, "SELECT quote(UUID), quote(UserID), quote(Domain), quote(AccessToken), "
                             "quote(RefreshToken), quote(WorkgroupID) FROM Credentials WHERE UUID = 'U-1';"),
              expectedCredentials);
}

// A store whose file cannot be opened answers every operation with an error; once its folder exists it opens.
TEST(DriveSettingsDB, AStoreThatCannotOpenAnswersErrorsUntilItsFolderExists)
{
    TestFolder folder;
    const auto missing = folder.path() / "later";
    DKDriveSettingsDB database(missing, "Drives.db", std::make_shared<TestCipher>(), kTestCipherSecret);
    auto opened = database.openDatabase();
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().domain, OrvaneDriveDatabaseStatus::kErrorDomain);
    EXPECT_EQ(opened.error().code, SQLITE_CANTOPEN);
    EXPECT_EQ(opened.error().message, "Cannot open database Drives.db");
    auto drive = sampleDrive();
    EXPECT_FALSE(database.saveDrive(*drive));
    EXPECT_FALSE(database.loadDrives());
    EXPECT_FALSE(database.tokenForDrive(*drive));
    EXPECT_FALSE(database.transaction([] { return Status(); }));

    std::filesystem::create_directories(missing);
    ASSERT_TRUE(database.openDatabase());
    ASSERT_TRUE(database.openDatabase());  // already open
    ASSERT_TRUE(database.saveDrive(*drive));
    EXPECT_EQ(database.loadDrives()->size(), 1u);
}
