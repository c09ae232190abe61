// The user-visible texts about uploads, for the application and the file-system daemon: the reasons shown
// when an upload fails, the failure notification's title, and the version-conflict and upload-failure
// alerts. Looked up in the "Uploads" table with their English defaults; plain texts once per process, the
// three formatted ones on every call (a default holds the letter X in place of its argument).
#pragma once

#include <cstdint>
#include <string>

// Stateless but for the texts looked up once; thread-safe.
class UploadStrings {
public:
    static constexpr const char* kTable = "Uploads";

    static const std::string& uploadCancelled();
    static const std::string& notificationUploadFailed();
    static const std::string& checkYourConnection();
    static const std::string& problemOccured();
    static const std::string& excluded();
    static const std::string& fileLocked();
    static const std::string& permissionDenied();
    static const std::string& outOfSpace();
    static const std::string& activeDatabaseFile();
    static const std::string& serverTooBusy();
    static const std::string& conflictsInCloud();
    static const std::string& chooseAnotherLocation();

    static std::string sizeLimitWithSize(int64_t megabytes);
    static std::string conflictSavedAsFilename(const std::string& filename);
    static std::string itemUploadFailedForFilename(const std::string& filename);

    // The text with its first "%@" or "%d" (a translated format), else its first X (an English default),
    // replaced by the value.
    static std::string formatted(std::string text, const std::string& value);
};
