// Whether a failed call is worth sending again: at most `limit` retries, for chosen HTTP statuses of the
// answer or chosen transport error codes. Two shared immutable policies serve every request.
#pragma once

#include <optional>
#include <set>

#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Platform/Error.h"

class OVRetryPolicyProtocol {
public:
    virtual ~OVRetryPolicyProtocol() = default;
    // retryCount: retries already made. Thread-safe.
    virtual bool shouldRetry(long retryCount, const std::optional<Error>& error, const URLResponse* response) const = 0;
};

// Thread-safe: immutable.
class RetryPolicy final : public OVRetryPolicyProtocol {
public:
    RetryPolicy(long limit, std::set<int> httpStatusCodes, std::set<int> urlErrorStatusCodes);

    // 5 retries on 500 and on -1005, -1001, -1009 (delete).
    static const RetryPolicy& standard();
    // 5 retries on -1005, -1001, -1009 only (lock, unlock).
    static const RetryPolicy& locking();

    bool shouldRetry(long retryCount, const std::optional<Error>& error, const URLResponse* response) const override;

    long limit() const { return m_limit; }
    const std::set<int>& httpStatusCodes() const { return m_httpStatusCodes; }
    const std::set<int>& urlErrorStatusCodes() const { return m_urlErrorStatusCodes; }

private:
    // Set once in the constructor.
    const long m_limit;
    const std::set<int> m_httpStatusCodes;
    const std::set<int> m_urlErrorStatusCodes;
};
