// The texts of the two lock notifications (table "Locking"): a file the user opened is locked by someone
// else, and the user's own lock was released because the connection to the cloud was lost. The English
// defaults mark the arguments with X, Y and Z; only a translation table places them, so without one a text
// with arguments is its default as it stands. The notifications pass the file's last path component as
// the file name.
#pragma once

#include <string>

// Stateless. Thread-safe: all methods (the titles are looked up once).
class LockingStrings {
public:
    static constexpr const char* kTable = "Locking";

    // Without a translation: the table's default as it stands (X, Y and Z where the arguments go), or the
    // English entry that places the arguments (the daemon's notifications).
    enum class Fallback { tableDefault, placedEnglish };

    static const std::string& lockExpiredTitle();
    static const std::string& alreadyLockedTitle();

    // "Your lock on X was released due to a loss in connection to the cloud."
    static std::string expiredMessage(const std::string& filename, Fallback fallback = Fallback::tableDefault);
    // "X is currently locked for editing. Any changes made must be saved to a different location."
    static std::string lockedMessage(const std::string& filename, Fallback fallback = Fallback::tableDefault);
    // "X is currently locked for editing by 'Y Z'. ...": the file name, the owner's first and last name.
    static std::string alreadyLockedByMessage(const std::string& filename, const std::string& userFirstName,
                                              const std::string& userLastName, Fallback fallback = Fallback::tableDefault);

    // The same texts by the names the other programs of the product use.
    static std::string lockExpiredMessageWithFilename(const std::string& filename) { return expiredMessage(filename); }
    static std::string alreadyLockedMessageWithFilename(const std::string& filename) { return lockedMessage(filename); }
    static std::string alreadyLockedByMessageWithFilename(const std::string& filename, const std::string& userFirstName,
                                                          const std::string& userLastName)
    {
        return alreadyLockedByMessage(filename, userFirstName, userLastName);
    }
};

using OVLocalizedLockingStrings = LockingStrings;
