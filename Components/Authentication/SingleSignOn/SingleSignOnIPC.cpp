// The single-sign-on keys of the app group's shared defaults.
#include "Components/Authentication/SingleSignOn/SingleSignOnIPC.h"

#include "Common/BuildInfo/BuildInfo.h"

Expected<std::shared_ptr<SingleSignOnIPC>> SingleSignOnIPC::open(std::filesystem::path folder)
{
    auto defaults = TRY(UserDefaults::create(BuildInfo::fpAppGroupIdentifier(), std::move(folder)));
    return std::make_shared<SingleSignOnIPC>(std::move(defaults));
}

SingleSignOnIPC::SingleSignOnIPC(std::shared_ptr<UserDefaults> appGroupDefaults)
    : m_appGroupDefaults(std::move(appGroupDefaults))
{
}

std::optional<std::string> SingleSignOnIPC::singleSignOnCode() const { return m_appGroupDefaults->stringForKey(kCodeKey); }

std::optional<std::string> SingleSignOnIPC::pendingTransaction() const
{
    return m_appGroupDefaults->stringForKey(kPendingTransactionKey);
}

Status SingleSignOnIPC::setText(const char* key, const std::optional<std::string>& text)
{
    return text ? m_appGroupDefaults->setObject(key, *text) : m_appGroupDefaults->removeObject(key);
}

Status SingleSignOnIPC::setSingleSignOnCode(const std::optional<std::string>& code) { return setText(kCodeKey, code); }

Status SingleSignOnIPC::setPendingTransaction(const std::optional<std::string>& transactionId)
{
    if (pendingTransaction() == transactionId)
        return {};
    return setText(kPendingTransactionKey, transactionId);
}

SingleSignOnIPC::Observation SingleSignOnIPC::observeSingleSignOnCode(
    DispatchQueuePtr queue, std::function<void(const std::optional<std::string>&)> observer)
{
    auto token = m_appGroupDefaults->addObserver(
        kCodeKey, std::move(queue), [observer = std::move(observer)](const std::string&, const nlohmann::json& value) {
            observer(value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt);
        });
    std::weak_ptr<UserDefaults> defaults = m_appGroupDefaults;
    return std::shared_ptr<void>(nullptr, [defaults, token](void*) {
        if (auto strong = defaults.lock())
            strong->removeObserver(token);
    });
}
