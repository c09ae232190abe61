// The four ways a request's parameters reach the service: in the URL query, as a form body, as a JSON
// object body, or as the JSON array stored under "payload". Each encoder leaves the request untouched
// when the parameters are absent or empty.
#pragma once

#include <expected>
#include <optional>

#include <nlohmann/json.hpp>

#include "Modules/Networking/APIClient/BackendService/QuerySerialization.h"
#include "Modules/Networking/URLLoading/URLRequest.h"
#include "Platform/Error.h"

// Errors of the encoders: domain "ParameterEncoderError", code jsonEncodingFailed or missingURL.
struct ParameterEncoderError {
    static constexpr const char* kDomain = "ParameterEncoderError";
    enum Code : int { jsonEncodingFailed = 1, missingURL = 2 };
};

class ParameterEncoder {
public:
    virtual ~ParameterEncoder() = default;
    virtual std::expected<URLRequest, Error> encode(URLRequest request,
                                                    const std::optional<nlohmann::json>& parameters) const = 0;
};

class URLEncoding final : public ParameterEncoder {
public:
    URLEncoding(ArrayEncoding arrayEncoding, BoolEncoding boolEncoding)
        : m_arrayEncoding(arrayEncoding), m_boolEncoding(boolEncoding)
    {
    }
    std::expected<URLRequest, Error> encode(URLRequest request,
                                            const std::optional<nlohmann::json>& parameters) const override;

private:
    ArrayEncoding m_arrayEncoding;
    BoolEncoding m_boolEncoding;
};

class URLBodyEncoding final : public ParameterEncoder {
public:
    URLBodyEncoding(ArrayEncoding arrayEncoding, BoolEncoding boolEncoding)
        : m_arrayEncoding(arrayEncoding), m_boolEncoding(boolEncoding)
    {
    }
    std::expected<URLRequest, Error> encode(URLRequest request,
                                            const std::optional<nlohmann::json>& parameters) const override;

private:
    ArrayEncoding m_arrayEncoding;
    BoolEncoding m_boolEncoding;
};

class JSONEncoding final : public ParameterEncoder {
public:
    std::expected<URLRequest, Error> encode(URLRequest request,
                                            const std::optional<nlohmann::json>& parameters) const override;
};

class JSONArrayEncoding final : public ParameterEncoder {
public:
    std::expected<URLRequest, Error> encode(URLRequest request,
                                            const std::optional<nlohmann::json>& parameters) const override;
};
