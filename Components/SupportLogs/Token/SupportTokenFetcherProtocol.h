// Obtains a support token together with the drive whose device got it.
#pragma once

#include <functional>

#include "Components/SupportLogs/Token/SupportMetadata.h"

// Contract: fetchSupportToken calls its completion exactly once, with the metadata or an error, on the
// thread on which the backend calls back (or on the caller's thread when no request was sent).
class SupportTokenFetcherProtocol {
public:
    using Completion = std::function<void(Expected<SupportMetadata>)>;

    virtual ~SupportTokenFetcherProtocol() = default;
    virtual void fetchSupportToken(Completion completion) = 0;
};
