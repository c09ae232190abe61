// The drive store's database: the "Drives" and "Credentials" tables of "Drives.db" and their SQL, over
// the drive database wrapper. Access and refresh tokens are sealed with the application's data cipher
// before they reach the file; the key text is the installation's configured cipher secret, never anything
// taken from the drive's own row.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Common/Database/OrvaneDriveDatabase.h"
#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"
#include "Common/UserInfo/OVDataCipher.h"
#include "Platform/Error.h"
#include "Platform/Dispatch/Mutex.h"

using DriveMap = std::map<std::string, std::shared_ptr<Drive>>;

// Thread-safe: every operation holds the wrapper's lock for its whole run.
class DKDriveSettingsDB final : public OrvaneDriveDatabase {
public:
    static constexpr const char* kErrorDomain = "com.orvane.data.storage";
    static constexpr const char* kCreateDrivesTable =
        "CREATE TABLE Drives ( DriveUUID TEXT NOT NULL PRIMARY KEY, DriveName TEXT NOT NULL, UserName TEXT NOT NULL, "
        "DriveDomain TEXT, ActualDriveADomain TEXT, DeviceID TEXT, UserID NUMERIC,  DriveMountPath TEXT, "
        "DriveOfflinePath TEXT,  DriveCloudStartPath TEXT)";
    static constexpr const char* kCreateCredentialsTable =
        "CREATE TABLE Credentials ( UUID TEXT NOT NULL PRIMARY KEY, UserID NUMERIC, Domain TEXT NOT NULL, "
        "AccessToken TEXT NOT NULL, RefreshToken TEXT NOT NULL, WorkgroupID TEXT)";

    // cipherSecret: the installation's configured secret handed to the cipher as key text. Opens nothing.
    DKDriveSettingsDB(std::filesystem::path directory, std::string name, std::shared_ptr<const OVDataCipher> cipher,
                      std::string cipherSecret);

    // Opens the existing file, or creates it with both tables. Success when already open.
    OrvaneDriveDatabaseStatus openDatabase() override;
    // Opens (creating) the file and creates both tables in one transaction.
    OrvaneDriveDatabaseStatus createDatabase();

    Status saveDrive(const Drive& drive);
    // Fails without writing when a token cannot be sealed (a clear token never reaches the file).
    Status saveToken(const Token& token);
    Status removeDrive(const Drive& drive);
    Status removeTokenForDrive(const Drive& drive);
    Expected<DriveMap> loadDrives();
    // None without a row. Error code -1 "Can not get drive UUID." for an empty UUID.
    Expected<std::optional<Token>> tokenForDrive(const Drive& drive);

    // Runs the body in one transaction, holding the wrapper's lock throughout: all of its writes or none.
    Status transaction(const std::function<Status()>& body);

    const std::shared_ptr<const OVDataCipher>& dataCipher() const { return m_cipher; }

private:
    // Set once in the constructor.
    const std::shared_ptr<const OVDataCipher> m_cipher;
    const std::string m_cipherSecret;
};
