// The durable record of files handed to the upload engine and not yet taken into its store. The engine
// prepares a handed file on a queue of its own (a copy into its versions folder, then the prepared event
// in its database); a daemon killed in between would forget the file, although its close was answered.
// As a middleware in front of the engine's commands, the journal records each prepare command before the
// engine sees it and forgets it once the engine stored the preparation's outcome (prepared, refused
// before validation, or failed). What an earlier run left is handed over again at the next start.
//
// The journal is a SQLite file of its own beside the upload database ("UploadHandOffs.db").
#pragma once

#include <filesystem>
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

    // Opens (creating when missing) the journal in `folder`. logger: may be null.
    static Expected<std::shared_ptr<UploadHandOffJournal>> open(const std::filesystem::path& folder,
                                                                std::shared_ptr<Logger> logger);
    ~UploadHandOffJournal() override;

    Status handle(const cqrs::CommandPtr& command, const Next& next) override;

    // The files handed over and not prepared, oldest first.
    std::vector<Entry> pending();
    void forget(const std::string& id);

private:
    UploadHandOffJournal(std::unique_ptr<SQLiteDatabase> database, std::shared_ptr<Logger> logger);
    Status record(const Entry& entry);

    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::unique_ptr<SQLiteDatabase> m_database;
};
