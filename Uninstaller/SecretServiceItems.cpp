#include "Uninstaller/SecretServiceItems.h"

#include <cstdlib>

#include <libsecret/secret.h>

namespace {
const SecretSchema* schema()
{
    // The schema of the application's keychain: matching on its name alone selects all its items.
    static const SecretSchema kSchema = {
        SecretServiceItems::kSchemaName,
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}
}  // namespace

bool SecretServiceItems::isAvailable()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!service)
        return false;
    g_object_unref(service);
    return true;
}

Status SecretServiceItems::removeAll()
{
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    GError* error = nullptr;
    // One call removes one matching item at a time in some versions: repeat until none is left, bounded.
    constexpr int kMaxRounds = 1000;
    for (int round = 0; round < kMaxRounds; ++round) {
        gboolean removed = secret_password_clearv_sync(schema(), attributes, nullptr, &error);
        if (error || !removed)
            break;
    }
    g_hash_table_unref(attributes);
    if (error) {
        std::string message = std::string("Cannot remove the keychain items: ") + (error->message ? error->message : "");
        int code = error->code;
        g_error_free(error);
        return makeUnexpected(Error::make(kErrorDomain, code, message));
    }
    return {};
}
