// The access and expiry of a link as the service reports them in its links reply, and the title and body
// of the notification that confirms a copied link. Made only by decoding the reply; immutable.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "Platform/Error.h"

// The kind of item a link is made for; its text goes into the links request.
enum class CopyLinkItemType : int { file = 0, folder = 1 };
std::string toString(CopyLinkItemType type);  // "file", "folder"

// Who may open a link; the text is the reply's "accessibility".
enum class CopyLinkAccessType { anyone, password, domain, recipients, none };
std::string toString(CopyLinkAccessType type);  // "anyone", ..., "" for none
std::optional<CopyLinkAccessType> copyLinkAccessTypeFromText(const std::string& text);

// A link's expiry: on a day, or after a number of clicks.
struct CopyLinkDurationDate {
    std::chrono::system_clock::time_point date;
    bool operator==(const CopyLinkDurationDate&) const = default;
};
struct CopyLinkDurationClicks {
    std::int64_t clicks = 0;
    bool operator==(const CopyLinkDurationClicks&) const = default;
};
using CopyLinkDuration = std::variant<CopyLinkDurationDate, CopyLinkDurationClicks>;

// Value type; any thread.
class CopyLinkSettings {
public:
    static constexpr const char* kErrorDomain = "com.orvane.uiaction.copyLinkSettings";

    // The settings of the whole links reply: "accessibility" required (one of the texts above),
    // "expiry_date" an optional text, "expiry_clicks" an optional integer (null counts as absent). Any
    // other shape is an error.
    static Expected<CopyLinkSettings> payloadFromParams(const nlohmann::json& params);

    CopyLinkAccessType accessibility() const { return m_accessibility; }
    const std::optional<std::string>& expiryDate() const { return m_expiryDate; }
    const std::optional<std::int64_t>& expiryClicks() const { return m_expiryClicks; }

    // Clicks win over a day; a day that does not read as "yyyy-MM-dd" expires now.
    std::optional<CopyLinkDuration> duration() const;
    // "Copied to clipboard." for a password link, else "Link copied to clipboard.".
    std::string expirationTitle() const;
    // Who has access, with the expiry sentence; empty for recipients and none.
    std::string expirationMessage(const std::string& domain) const;

private:
    CopyLinkSettings() = default;

    CopyLinkAccessType m_accessibility = CopyLinkAccessType::none;
    std::optional<std::string> m_expiryDate;
    std::optional<std::int64_t> m_expiryClicks;
};

using OVCopyLinkSettings = CopyLinkSettings;
