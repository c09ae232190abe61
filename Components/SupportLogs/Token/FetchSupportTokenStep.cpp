#include "Components/SupportLogs/Token/FetchSupportTokenStep.h"

FetchSupportTokenStep::FetchSupportTokenStep(std::shared_ptr<SupportTokenFetcherProtocol> tokenFetcher,
                                             std::shared_ptr<Logger> logger)
    : m_tokenFetcher(std::move(tokenFetcher)), m_logger(std::move(logger))
{
}

void FetchSupportTokenStep::run(std::string source, Completion completion)
{
    LogDebug("[Support] Fetching support token...", nullptr, m_logger);
    m_tokenFetcher->fetchSupportToken([source = std::move(source), completion, logger = m_logger](
                                          Expected<SupportMetadata> metadata) mutable {
        if (metadata) {
            completion(SupportTokenStepOutput{std::move(source), std::move(*metadata)}, std::nullopt);
            return;
        }
        LogError("[Support] Fetching support token failed", asLoggingParams(metadata.error()), logger);
        completion(std::nullopt, std::move(metadata).error());
    });
}
