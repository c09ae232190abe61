// The channel through which a single-sign-on code returned by the browser reaches the waiting login: the
// key "singleSignOnCode" of the app group's shared defaults suite (a 0600 file private to the user). The
// code is a short-lived credential: it is removed as soon as it is taken. The login that waits on single
// sign-on announces its transaction under "singleSignOnPendingTransaction", so that a code nobody waits
// for is never stored.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UserDefaults/UserDefaults.h"

// Thread-safe: all methods.
class SingleSignOnIPC {
public:
    static constexpr const char* kCodeKey = "singleSignOnCode";
    static constexpr const char* kPendingTransactionKey = "singleSignOnPendingTransaction";
    // Keeps an observation alive; dropping it ends the observation.
    using Observation = std::shared_ptr<void>;

    // The suite named by the build's second app group, in the given defaults folder.
    static Expected<std::shared_ptr<SingleSignOnIPC>> open(std::filesystem::path folder = UserDefaults::defaultFolder());
    explicit SingleSignOnIPC(std::shared_ptr<UserDefaults> appGroupDefaults);

    // The stored text (none when missing or not a text).
    std::optional<std::string> singleSignOnCode() const;
    // Nothing removes the key.
    Status setSingleSignOnCode(const std::optional<std::string>& code);
    // The transaction of the login that waits on single sign-on ("" when it has none); none when no login
    // waits.
    std::optional<std::string> pendingTransaction() const;
    Status setPendingTransaction(const std::optional<std::string>& transactionId);
    // Each change of the code (from this or another process), new values only, on the given queue.
    Observation observeSingleSignOnCode(DispatchQueuePtr queue, std::function<void(const std::optional<std::string>&)> observer);

    const std::shared_ptr<UserDefaults>& appGroupDefaults() const { return m_appGroupDefaults; }

private:
    Status setText(const char* key, const std::optional<std::string>& text);
    // Set once in the constructor.
    const std::shared_ptr<UserDefaults> m_appGroupDefaults;
};
