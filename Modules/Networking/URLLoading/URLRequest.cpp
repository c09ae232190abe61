#include "Modules/Networking/URLLoading/URLRequest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "Common/Logger/LogRedaction.h"

bool HTTPHeaders::namesEqual(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void HTTPHeaders::set(const std::string& name, std::string value)
{
    for (auto& field : m_fields) {
        if (namesEqual(field.first, name)) {
            field.second = std::move(value);
            return;
        }
    }
    m_fields.emplace_back(name, std::move(value));
}

void HTTPHeaders::remove(const std::string& name)
{
    std::erase_if(m_fields, [&](const Field& field) { return namesEqual(field.first, name); });
}

std::optional<std::string> HTTPHeaders::value(const std::string& name) const
{
    for (const auto& field : m_fields)
        if (namesEqual(field.first, name))
            return field.second;
    return std::nullopt;
}

bool URLRequest::setRange(std::uint64_t offset, std::uint64_t size)
{
    if (size == 0 || offset > std::numeric_limits<std::uint64_t>::max() - size + 1)
        return false;
    const std::uint64_t last = offset + (size - 1);
    setValue("bytes=" + std::to_string(offset) + "-" + std::to_string(last), "Range");
    return true;
}

void URLRequest::markAsDuplicatedAction()
{
    setValue("full-download-in-background", "X-Orvane-Service-Event");
}

std::int64_t URLResponse::expectedContentLength() const
{
    auto text = value("Content-Length");
    if (!text)
        return -1;
    std::int64_t length = -1;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
    if (error != std::errc() || end != text->data() + text->size() || length < 0)
        return -1;
    return length;
}

nlohmann::json URLResponse::logDescription() const
{
    nlohmann::json headerObject = nlohmann::json::object();
    for (const auto& [name, value] : headers.fields()) {
        if (HTTPHeaders::namesEqual(name, "Set-Cookie"))
            continue;
        headerObject[name] = LogRedaction::isSecretKey(name) ? std::string(LogRedaction::kMask) : value;
    }
    nlohmann::json result = {{"url", LogRedaction::redactText(url)}, {"headers", headerObject}};
    if (isHTTP)
        result["statusCode"] = statusCode;
    return result;
}
