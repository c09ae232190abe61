// The durable record of files handed to the upload engine and not yet taken into its store. The engine
// prepares a handed file on a queue of its own (a copy into its versions folder, then the prepared event
// in its database); a daemon killed in between would forget the file, although its close was answered.
// The engine's record of a prepared upload (the row its startUploading() replays) is written by a
// projector on a queue of its own, after the prepared event. As a middleware in front of the engine's
// commands, the journal records each prepare command before the engine sees it and forgets it once the
// preparation ended without an upload (refused before validation, or failed), once the upload is ready
// and its prepared record is there, or once the upload finished. At the next start, an entry whose prepared record exists is the
// engine's to resume; any other is handed over again.
//
// The journal is a SQLite file of its own beside the upload database ("UploadHandOffs.db").
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CQRS/CommandHandlerMiddleware.h"
#include "Common/Logger/Logger.h"
#include "Platform/Error.h"

class SQLiteDatabase;

// Thread-safe: every method takes m_mutex around its use of the connection.
class UploadHandOffJournal final : public cqrs::CommandHandlerMiddleware {
public:
    static constexpr const char* kFileName = "UploadHandOffs.db";

    struct Entry {
        std::string id;  // the engine's upload id of the prepare command
        std::string cloudPath;
        std::optional<std::string> groupId;
        std::optional<std::string> entryId;
        bool operator==(const Entry&) const = default;
    };

    // Whether the engine holds the prepared record of an upload id.
    using PreparedRecordExists = std::function<bool(const std::string& id)>;

    // Opens (creating when missing) the journal in `folder`. logger: may be null; preparedRecordExists:
    // may be null (entries are then kept until the next start).
    static Expected<std::shared_ptr<UploadHandOffJournal>> open(const std::filesystem::path& folder,
                                                                std::shared_ptr<Logger> logger,
                                                                PreparedRecordExists preparedRecordExists = nullptr);
    ~UploadHandOffJournal() override;

    Status handle(const cqrs::CommandPtr& command, const Next& next) override;

    // The files handed over and not prepared, oldest first.
    std::vector<Entry> pending();
    void forget(const std::string& id);

private:
    UploadHandOffJournal(std::unique_ptr<SQLiteDatabase> database, std::shared_ptr<Logger> logger,
                         PreparedRecordExists preparedRecordExists);
    Status record(const Entry& entry);

    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const PreparedRecordExists m_preparedRecordExists;
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::unique_ptr<SQLiteDatabase> m_database;
};
