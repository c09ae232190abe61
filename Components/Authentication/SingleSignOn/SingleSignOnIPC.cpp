// The single-sign-on keys of the shared defaults.
#include "Components/Authentication/SingleSignOn/SingleSignOnIPC.h"

SingleSignOnIPC::SingleSignOnIPC(std::shared_ptr<SharedDefaults> appGroupDefaults)
    : m_appGroupDefaults(std::move(appGroupDefaults))
{
}

std::optional<std::string> SingleSignOnIPC::text(const char* key) const
{
    auto value = m_appGroupDefaults->value(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::string> SingleSignOnIPC::singleSignOnCode() const { return text(kCodeKey); }

Status SingleSignOnIPC::setSingleSignOnCode(const std::optional<std::string>& code)
{
    return m_appGroupDefaults->setValue(kCodeKey, code ? std::optional<nlohmann::json>(*code) : std::nullopt);
}

std::optional<std::string> SingleSignOnIPC::pendingTransaction() const { return text(kPendingTransactionKey); }

Status SingleSignOnIPC::setPendingTransaction(const std::optional<std::string>& transactionId)
{
    if (pendingTransaction() == transactionId)
        return {};
    return m_appGroupDefaults->setValue(kPendingTransactionKey,
                                        transactionId ? std::optional<nlohmann::json>(*transactionId) : std::nullopt);
}

SharedDefaults::Observation SingleSignOnIPC::observeSingleSignOnCode(
    std::function<void(const std::optional<std::string>&)> observer)
{
    return m_appGroupDefaults->observe(kCodeKey, [observer = std::move(observer)](const std::optional<nlohmann::json>& value) {
        observer(value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt);
    });
}
