// The request and response values of the URL-loading layer: a URL, a method, header fields compared
// without regard to case, an optional body and an idle time-out; a response with its status and headers.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// Raw bytes of a body or a download.
using Bytes = std::string;

// Header fields in the order they were first set; names compare without regard to case, setting an
// existing name replaces its value in place.
class HTTPHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    void set(const std::string& name, std::string value);
    void remove(const std::string& name);
    std::optional<std::string> value(const std::string& name) const;
    bool contains(const std::string& name) const { return value(name).has_value(); }
    const std::vector<Field>& fields() const { return m_fields; }
    bool empty() const { return m_fields.empty(); }

    static bool namesEqual(const std::string& a, const std::string& b);

private:
    std::vector<Field> m_fields;
};

struct URLRequest {
    std::string url;
    std::string httpMethod = "GET";
    HTTPHeaders headers;
    std::optional<Bytes> httpBody;
    // Idle time-out: the task fails with a time-out when no byte moves for this long.
    std::chrono::milliseconds timeoutInterval{60000};
    // A cancel that comes once the whole body went (or the answer began) lets the answer come, for at
    // most URLSessionTask::kAnswerAfterCancelTimeout: the server acts on a request it received whole,
    // and only its answer tells what it made (an upload's new entry).
    bool awaitsAnswerOnceSent = false;

    void setValue(std::string value, const std::string& field) { headers.set(field, std::move(value)); }
    std::optional<std::string> value(const std::string& field) const { return headers.value(field); }

    // Sets "Range" to the inclusive byte range [offset, offset + size - 1]. Refuses (false, nothing set)
    // a size of 0 or an end past 2^64 - 1.
    bool setRange(std::uint64_t offset, std::uint64_t size);
    // Marks a whole-file download made in the background, so the service does not count it twice.
    void markAsDuplicatedAction();
};

struct URLResponse {
    std::string url;
    bool isHTTP = true;
    int statusCode = 0;
    HTTPHeaders headers;

    std::optional<std::string> value(const std::string& field) const { return headers.value(field); }
    // Expected length from Content-Length, or -1.
    std::int64_t expectedContentLength() const;
    // The response for logs: url (secret query values masked), status and headers without "Set-Cookie".
    nlohmann::json logDescription() const;
};
