#include "FileSystem/Networking/VortiqDeviceSQLiteModel.h"

namespace {

using Text = std::optional<std::string>;

}  // namespace

VortiqDeviceSQLiteModel::VortiqDeviceSQLiteModel(const OVVortiqDevice& entity)
    : deviceId(entity->deviceId()), ipAddress(entity->ipAddress()), deviceName(entity->deviceName()),
      hostname(entity->hostname()), version(entity->version())
{
}

OVVortiqDevice VortiqDeviceSQLiteModel::toEntity() const
{
    return std::make_shared<const VortiqDevice>(version, deviceId, ipAddress, deviceName, hostname);
}

VortiqDeviceSQLiteModel VortiqDeviceSQLiteModel::fromStatement(sqlite3_stmt* row)
{
    VortiqDeviceSQLiteModel model;
    model.deviceId = SQLiteStatement::text(row, 0).value_or("");
    model.ipAddress = SQLiteStatement::text(row, 1).value_or("");
    model.deviceName = SQLiteStatement::text(row, 2);
    model.hostname = SQLiteStatement::text(row, 3);
    model.version = SQLiteStatement::text(row, 4);
    return model;
}

VortiqDeviceSQLiteModel::StatementResult VortiqDeviceSQLiteModel::find(SQLiteDatabase& database, const std::string& id)
{
    return database.prepare("SELECT * FROM VortiqDevice WHERE deviceID = ? LIMIT 1", Text(id));
}

VortiqDeviceSQLiteModel::StatementResult VortiqDeviceSQLiteModel::findAll(SQLiteDatabase& database)
{
    return database.prepare("SELECT * FROM VortiqDevice");
}

VortiqDeviceSQLiteModel::StatementResult VortiqDeviceSQLiteModel::insert(SQLiteDatabase& database, bool replace) const
{
    return database.prepare(std::string("INSERT or ") + (replace ? "REPLACE" : "IGNORE") +
                                " INTO VortiqDevice (deviceID, ipAddress, deviceName, hostname, version) "
                                "VALUES (?, ?, ?, ?, ?)",
                            Text(deviceId), Text(ipAddress), deviceName, hostname, version);
}

VortiqDeviceSQLiteModel::StatementResult VortiqDeviceSQLiteModel::remove(SQLiteDatabase& database) const
{
    return database.prepare("DELETE FROM VortiqDevice WHERE deviceID LIKE ? ESCAPE '\\'", Text(likePattern(deviceId)));
}

std::string VortiqDeviceSQLiteModel::likePattern(const std::string& id)
{
    std::string pattern;
    pattern.reserve(id.size());
    for (char character : id) {
        if (character == '%' || character == '_' || character == '\\')
            pattern += '\\';
        pattern += character;
    }
    return pattern;
}
