// The crash-report defaults over a user-defaults suite; see the header.
#include "Common/Logger/CrashReport/UserDefaultsCrashReportDefaults.h"

namespace {
// The suite answers with a JSON null where this interface uses an empty optional; reads and
// observer calls both pass through here.
std::optional<nlohmann::json> presentValue(const nlohmann::json& value)
{
    if (value.is_null())
        return std::nullopt;
    return value;
}
}

std::shared_ptr<UserDefaultsCrashReportDefaults> UserDefaultsCrashReportDefaults::create(
    std::shared_ptr<UserDefaults> defaults)
{
    return std::make_shared<UserDefaultsCrashReportDefaults>(std::move(defaults));
}

// An error from the suite is handed on and no adapter is made.
Expected<std::shared_ptr<UserDefaultsCrashReportDefaults>> UserDefaultsCrashReportDefaults::open(
    std::string suiteName, std::filesystem::path folder)
{
    auto defaults = UserDefaults::create(std::move(suiteName), std::move(folder));
    if (!defaults)
        return makeUnexpected(defaults.error());
    return create(std::move(*defaults));
}

UserDefaultsCrashReportDefaults::UserDefaultsCrashReportDefaults(std::shared_ptr<UserDefaults> defaults)
    : m_defaults(std::move(defaults)), m_observerQueue(DispatchQueue::createSerial("com.orvane.crashreport.defaults"))
{
}

std::optional<nlohmann::json> UserDefaultsCrashReportDefaults::objectForKey(const std::string& key)
{
    return presentValue(m_defaults->objectForKey(key));
}

void UserDefaultsCrashReportDefaults::setObject(const std::string& key, const nlohmann::json& value)
{
    (void)m_defaults->setObject(key, value);
}

void UserDefaultsCrashReportDefaults::removeObjectForKey(const std::string& key)
{
    (void)m_defaults->removeObject(key);
}

std::shared_ptr<void> UserDefaultsCrashReportDefaults::observe(const std::string& key, Observer observer)
{
    // Every observer of one adapter is registered with the same serial queue, so a slow one delays
    // the others. The current value is delivered through it too, rather than directly from this
    // call.
    auto token = m_defaults->addObserver(
        key, m_observerQueue,
        [observer = std::move(observer)](const std::string&, const nlohmann::json& value) {
            observer(presentValue(value));
        },
        UserDefaults::Delivery::initialAndNewValues);
    // Weak, so that a token kept for long does not keep the suite alive; once the suite is gone
    // there is nothing to remove.
    std::weak_ptr<UserDefaults> weak = m_defaults;
    // Dropping the last copy ends the observation. The pointer itself is null, so it must not be
    // tested for success.
    return std::shared_ptr<void>(nullptr, [weak, token](void*) {
        if (auto defaults = weak.lock())
            defaults->removeObserver(token);
    });
}
