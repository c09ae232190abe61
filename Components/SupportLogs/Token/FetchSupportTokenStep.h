// The step of the support-log pipeline that obtains the support token: archive path in, the same path
// with the support metadata out.
#pragma once

#include <memory>
#include <string>

#include "Common/Logger/Logger.h"
#include "Components/SupportLogs/Steps/Step.h"
#include "Components/SupportLogs/Token/SupportTokenFetcherProtocol.h"

struct SupportTokenStepOutput {
    std::string source;  // the archive path, unchanged
    SupportMetadata metadata;
};

// Made with std::make_shared. Thread-safe: no mutable state; completes on the fetcher's thread.
class FetchSupportTokenStep final
    : public WeaklyPerformedStep<FetchSupportTokenStep, std::string, SupportTokenStepOutput> {
public:
    // logger: where the step's "[Support] " messages go; null: the shared logger.
    explicit FetchSupportTokenStep(std::shared_ptr<SupportTokenFetcherProtocol> tokenFetcher,
                                   std::shared_ptr<Logger> logger = nullptr);

    void run(std::string source, Completion completion);

private:
    // Set once in the constructor.
    const std::shared_ptr<SupportTokenFetcherProtocol> m_tokenFetcher;
    const std::shared_ptr<Logger> m_logger;
};
