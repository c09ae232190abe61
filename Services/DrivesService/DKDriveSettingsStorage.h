// The drive store as the drives service uses it: a drive row and its credentials row change together in
// one transaction, and callers are served one at a time.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "Services/DrivesService/DKDriveSettingsDB.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex serializes them; the database's own lock is taken inside it).
class DKDriveSettingsStorage {
public:
    explicit DKDriveSettingsStorage(std::shared_ptr<DKDriveSettingsDB> database);

    // Drive row, then (when a token is given) its credentials row; both or neither.
    Status saveDrive(const Drive& drive, const Token* token);
    // Drive row and credentials row; both or neither. Deleting no row is no failure.
    Status removeDrive(const Drive& drive);
    Expected<std::optional<Token>> tokenForDrive(const Drive& drive);
    Expected<DriveMap> loadDrives();

    const std::shared_ptr<DKDriveSettingsDB>& database() const { return m_database; }

private:
    // Set once in the constructor.
    const std::shared_ptr<DKDriveSettingsDB> m_database;
    // Serialises the transactions; guards no member (the store's own lock guards its connection).
    Mutex m_mutex;
};
