// The channel through which a single-sign-on code returned by the browser reaches the waiting login: the
// key "singleSignOnCode" of the app group's shared defaults. The code is a short-lived credential: it is
// removed as soon as it is taken. The login that waits on single sign-on announces its transaction under
// "singleSignOnPendingTransaction", so that a code nobody waits for is never stored.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Components/Authentication/SingleSignOn/SharedDefaults.h"

// Thread-safe: all methods.
class SingleSignOnIPC {
public:
    static constexpr const char* kCodeKey = "singleSignOnCode";
    static constexpr const char* kPendingTransactionKey = "singleSignOnPendingTransaction";

    explicit SingleSignOnIPC(std::shared_ptr<SharedDefaults> appGroupDefaults);

    // The stored text (none when missing or not a text).
    std::optional<std::string> singleSignOnCode() const;
    // Nothing removes the key.
    Status setSingleSignOnCode(const std::optional<std::string>& code);
    // The transaction of the login that waits on single sign-on ("" when it has none); none when no login
    // waits.
    std::optional<std::string> pendingTransaction() const;
    Status setPendingTransaction(const std::optional<std::string>& transactionId);
    // Each change of the code, new values only; the observer runs on the writer's thread.
    SharedDefaults::Observation observeSingleSignOnCode(std::function<void(const std::optional<std::string>&)> observer);

    const std::shared_ptr<SharedDefaults>& appGroupDefaults() const { return m_appGroupDefaults; }

private:
    std::optional<std::string> text(const char* key) const;
    // Set once in the constructor.
    const std::shared_ptr<SharedDefaults> m_appGroupDefaults;
};
