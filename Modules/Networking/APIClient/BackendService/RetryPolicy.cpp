#include "Modules/Networking/APIClient/BackendService/RetryPolicy.h"

RetryPolicy::RetryPolicy(long limit, std::set<int> httpStatusCodes, std::set<int> urlErrorStatusCodes)
    : m_limit(limit), m_httpStatusCodes(std::move(httpStatusCodes)), m_urlErrorStatusCodes(std::move(urlErrorStatusCodes))
{
}

const RetryPolicy& RetryPolicy::standard()
{
    static const RetryPolicy policy(5, {500}, {-1005, -1001, -1009});
    return policy;
}

const RetryPolicy& RetryPolicy::locking()
{
    static const RetryPolicy policy(5, {}, {-1005, -1001, -1009});
    return policy;
}

bool RetryPolicy::shouldRetry(long retryCount, const std::optional<Error>& error, const URLResponse* response) const
{
    if (retryCount >= m_limit)
        return false;
    if (response && response->isHTTP && m_httpStatusCodes.contains(response->statusCode))
        return true;
    return error && m_urlErrorStatusCodes.contains(error->code);
}
