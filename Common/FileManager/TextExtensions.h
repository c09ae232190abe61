// Small conversions shared by every process: the e-mail check, RFC 1123 dates for HTTP headers, and
// dictionary conveniences.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Whether the whole text is an e-mail address of the usual form (name@domain.tld).
bool isValidEmail(const std::string& text);

// "Sun, 06 Nov 1994 08:49:37 GMT": the date in GMT with English day and month names.
std::string RFC823Date(std::chrono::system_clock::time_point date);
// Parses an HTTP date in RFC 1123, RFC 850 or asctime form, whatever the process's locale. A zone named
// in the text (GMT, UTC, UT, Z or +hhmm) applies; the asctime form, which names none, is local time.
// None when no form parses, or for none.
std::optional<std::chrono::system_clock::time_point> dateFromRFC1123(const std::optional<std::string>& text);

// Compact JSON of the value; "{}" when it cannot be written (for example, text that is not UTF-8).
std::string jsonString(const nlohmann::json& dictionary);
// The value stored under `key` as it is (not converted to text); the empty text when the key is absent,
// its value is null, or the dictionary is not an object.
nlohmann::json ov_stringValueForKey(const nlohmann::json& dictionary, const std::string& key);
