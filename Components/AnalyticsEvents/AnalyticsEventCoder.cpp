#include "Components/AnalyticsEvents/AnalyticsEventCoder.h"

#include <cmath>

namespace {

bool hasNonFiniteNumber(const nlohmann::ordered_json& value)
{
    if (value.is_number_float())
        return !std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& element : value)
            if (hasNonFiniteNumber(element))
                return true;
    }
    return false;
}

}  // namespace

Expected<std::string> AnalyticsEventCoder::encodeJSON(const nlohmann::ordered_json& value)
{
    if (hasNonFiniteNumber(value))
        return makeUnexpected(Error::make(kErrorDomain, kEncodingFailedCode,
                                          "Unable to encode a number that is not finite in JSON."));
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Expected<AnalyticsEventDescriptor> AnalyticsEventCoder::encode(const AnalyticsEvent& event) const
{
    auto kind = event.kind();
    auto found = m_encoders.find(kind);
    if (found == m_encoders.end())
        return makeUnexpected(Error::make(kErrorDomain, kUnregisteredCoderCode, "unregisteredCoder(kind: \"" + kind + "\")"));
    auto data = found->second(event);
    if (!data)
        return makeUnexpected(data.error());
    return AnalyticsEventDescriptor{std::move(kind), std::move(*data)};
}

Expected<nlohmann::json> AnalyticsEventCoder::parseJSON(const std::string& data)
{
    auto json = nlohmann::json::parse(data, nullptr, false);
    if (json.is_discarded())
        return makeUnexpected(Error::make(kErrorDomain, kDecodingFailedCode, "dataCorrupted(The given data was not valid JSON.)"));
    return json;
}

Expected<std::shared_ptr<AnalyticsEvent>> AnalyticsEventCoder::decode(const AnalyticsEventDescriptor& descriptor) const
{
    auto found = m_decoders.find(descriptor.kind);
    if (found == m_decoders.end())
        return makeUnexpected(Error::make(kErrorDomain, kUnregisteredCoderCode,
                                          "unregisteredCoder(kind: \"" + descriptor.kind + "\")"));
    return found->second(descriptor.dataString);
}

AnalyticsEventCoder& AnalyticsEventCoder::registerEveryKind()
{
    return registerType<ContextMenuAnalyticsEvent>()
        .registerType<OpenedContextMenuAnalyticsEvent>()
        .registerType<PartnerIntegrationAnalyticsEvent>()
        .registerType<RenamingExcludedPathAnalyticsEvent>()
        .registerType<AppStartupAnalyticsEvent>()
        .registerType<FileMissingAnalyticsEvent>()
        .registerType<FileSkippedAnalyticsEvent>()
        .registerType<CallbackListingPerformanceAnalyticsEvent>()
        .registerType<NetworkAnalyticsEvent>()
        .registerType<ServiceDiscoveryAnalyticsEvent>()
        .registerType<LocalReadAnalyticsEvent>();
}
