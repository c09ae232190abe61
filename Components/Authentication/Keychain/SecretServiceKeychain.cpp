// libsecret calls of the Secret Service keychain, and the choice of the default backend.
#include "Components/Authentication/Keychain/SecretServiceKeychain.h"

#include <cstdlib>

#include <libsecret/secret.h>

#include "Components/Authentication/Keychain/FileKeychain.h"

namespace {
// The schema is static, so the pointer stays valid for every call. The entry with the null name
// ends the attribute list. Changing the schema name or the attributes would leave items already
// stored unfound.
const SecretSchema* schema()
{
    static const SecretSchema kSchema = {
        "com.orvane.Keychain",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &kSchema;
}

// Takes ownership of the error and frees it, so callers must not use it afterwards; message and
// code are copied out first. A null error is allowed and gives code 0 and the bare text.
Error secretError(GError* error, const std::string& what)
{
    std::string message = what + (error && error->message ? std::string(": ") + error->message : std::string());
    int code = error ? error->code : 0;
    if (error)
        g_error_free(error);
    return Error::make(SecretServiceKeychain::kErrorDomain, code, message);
}
}  // namespace

bool SecretServiceKeychain::isAvailable()
{
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a session bus address there is no point in asking libsecret, so an unset or empty
    // variable settles the answer here.
    if (!bus || !*bus)
        return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!service)
        return false;
    // The algorithms are known only once a session is open, so a null result means that the
    // service cannot exchange secrets. The text belongs to the service object, hence only the
    // comparison is kept past the unref.
    bool available = secret_service_get_session_algorithms(service) != nullptr;
    g_object_unref(service);
    return available;
}

Expected<std::optional<std::string>> SecretServiceKeychain::load(const std::string& service, const std::string& account)
{
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", service.c_str(),
                                                            "account", account.c_str(), nullptr);
    // A null value stands for both a failure and a missing item; testing the error first tells
    // them apart.
    if (error)
        return makeUnexpected(secretError(error, "Secret Service lookup failed"));
    if (!value)
        return std::optional<std::string>();
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Copied with its explicit length, so zero bytes inside the data survive, and before the
    // unref, which may free the bytes.
    std::string data(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    return std::optional<std::string>(std::move(data));
}

Status SecretServiceKeychain::store(const std::string& service, const std::string& account, const std::string& data)
{
    GError* error = nullptr;
    // secret_value_new makes its own copy of the data, given with its length because it is opaque
    // bytes and not text.
    SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()), "application/octet-stream");
    std::string label = "Orvane: " + account;
    // The service and account attributes identify the item, and storing again with the same ones
    // replaces it; the label is only for display. The closing nullptr ends the variable argument
    // list and must stay.
    gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr,
                                                        &error, "service", service.c_str(), "account", account.c_str(),
                                                        nullptr);
    // Released before the result is tested, so that both ways out free it.
    secret_value_unref(value);
    if (!stored || error)
        return makeUnexpected(secretError(error, "Secret Service store failed"));
    return {};
}

Status SecretServiceKeychain::remove(const std::string& service, const std::string& account)
{
    GError* error = nullptr;
    // The returned boolean is ignored on purpose: it is also false when nothing matched, and a
    // missing item is not an error. Only the GError decides.
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (error)
        return makeUnexpected(secretError(error, "Secret Service removal failed"));
    return {};
}

// The choice is made once per call, and the returned backend keeps to it: a Secret Service that
// stops later leads to errors, not to a switch to the file. The folder is used only by the file
// backend.
std::shared_ptr<KeychainBackend> KeychainBackend::makeDefault(const std::filesystem::path& privateFolder)
{
    if (SecretServiceKeychain::isAvailable())
        return std::make_shared<SecretServiceKeychain>();
    return std::make_shared<FileKeychain>(privateFolder);
}
