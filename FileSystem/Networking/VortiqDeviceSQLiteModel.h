// The row form of an appliance device in the upload database's "VortiqDevice" table (deviceID, ipAddress,
// deviceName, hostname, version) and its statements. The delete matches the id with LIKE, so letter case
// is ignored; "%" and "_" in an id are escaped, since ids come from the cloud and must match only
// themselves.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FileSystem/Metadata/Repositories/SQLiteDriver.h"
#include "FileSystem/Networking/VortiqDevice.h"

// Plain value.
class VortiqDeviceSQLiteModel {
public:
    using Model = OVVortiqDevice;
    using StatementResult = SQLiteResult<std::unique_ptr<SQLiteStatement>>;

    explicit VortiqDeviceSQLiteModel(const OVVortiqDevice& entity);
    OVVortiqDevice toEntity() const;
    static VortiqDeviceSQLiteModel fromStatement(sqlite3_stmt* row);

    static StatementResult find(SQLiteDatabase& database, const std::string& id);
    static StatementResult findAll(SQLiteDatabase& database);
    StatementResult insert(SQLiteDatabase& database, bool replace) const;
    StatementResult remove(SQLiteDatabase& database) const;

    // `id` with the LIKE wildcards ("%", "_") and the escape character itself escaped by "\".
    static std::string likePattern(const std::string& id);

    std::string deviceId;
    std::string ipAddress;
    std::optional<std::string> deviceName;
    std::optional<std::string> hostname;
    std::optional<std::string> version;

private:
    VortiqDeviceSQLiteModel() = default;
};
