/*
 * Decodes the links reply into access and expiry, and words the notification from them.
 * payloadFromParams checks types and the access text but keeps the expiry day as raw text.
 * duration interprets that text when asked and settles which expiry counts. expirationMessage
 * builds on duration, then chooses the sentence by access type.
 */
#include "Services/UIActionService/Links/CopyLinkSettings.h"

#include <ctime>

#include "Services/UIActionService/Strings/FinderExtensionStrings.h"

namespace {

Error decodingError(const std::string& message)
{
    return Error::make(CopyLinkSettings::kErrorDomain, -1, message);
}

// The day at local midnight, as the service's "yyyy-MM-dd" names it; none when it does not read.
std::optional<std::chrono::system_clock::time_point> parsedDay(const std::string& text)
{
    // Zeroed so that hour, minute and second, which the format does not set, stay 0 and the result
    // is midnight.
    std::tm day{};
    const char* end = strptime(text.c_str(), "%Y-%m-%d", &day);
    // The whole text must be consumed: "2030-01-31" passes, "2030-01-31T10:00" stops at the "T"
    // and gives none.
    if (!end || *end != '\0')
        return std::nullopt;
    // A negative value lets mktime work out daylight saving for that day. Left at 0, a summer day
    // would be read as standard time and come out as 01:00 local time instead of midnight.
    day.tm_isdst = -1;
    std::time_t time = std::mktime(&day);
    if (time == -1)
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(time);
}

}  // namespace

std::string toString(CopyLinkItemType type)
{
    return type == CopyLinkItemType::folder ? "folder" : "file";
}

std::string toString(CopyLinkAccessType type)
{
    switch (type) {
    case CopyLinkAccessType::anyone:
        return "anyone";
    case CopyLinkAccessType::password:
        return "password";
    case CopyLinkAccessType::domain:
        return "domain";
    case CopyLinkAccessType::recipients:
        return "recipients";
    case CopyLinkAccessType::none:
        return "";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "";
}

std::optional<CopyLinkAccessType> copyLinkAccessTypeFromText(const std::string& text)
{
    // Searching through toString keeps one table of texts for both directions. The match is exact
    // and case-sensitive. A new enumerator must be added to this list too, or replies that carry
    // its text are rejected.
    for (auto type : {CopyLinkAccessType::anyone, CopyLinkAccessType::password, CopyLinkAccessType::domain,
                      CopyLinkAccessType::recipients, CopyLinkAccessType::none})
        if (toString(type) == text)
            return type;
    return std::nullopt;
}

Expected<CopyLinkSettings> CopyLinkSettings::payloadFromParams(const nlohmann::json& params)
{
    if (!params.is_object())
        return makeUnexpected(decodingError("The links reply is not an object"));
    auto accessibility = params.find("accessibility");
    if (accessibility == params.end() || !accessibility->is_string())
        return makeUnexpected(decodingError("The links reply has no accessibility text"));
    auto access = copyLinkAccessTypeFromText(accessibility->get<std::string>());
    // An access type unknown here fails the whole reply, so no settings exist with a guessed
    // access.
    if (!access)
        return makeUnexpected(decodingError("Unknown link accessibility: " + accessibility->get<std::string>()));
    CopyLinkSettings settings;
    settings.m_accessibility = *access;
    // The day is not parsed here, so a malformed one does not fail the reply; it shows only in
    // duration().
    if (auto date = params.find("expiry_date"); date != params.end() && !date->is_null()) {
        if (!date->is_string())
            return makeUnexpected(decodingError("expiry_date is not a text"));
        settings.m_expiryDate = date->get<std::string>();
    }
    if (auto clicks = params.find("expiry_clicks"); clicks != params.end() && !clicks->is_null()) {
        // The JSON type decides, not the value: 5 is accepted, while 5.0 is a floating-point
        // number and is refused.
        if (!clicks->is_number_integer())
            return makeUnexpected(decodingError("expiry_clicks is not an integer"));
        settings.m_expiryClicks = clicks->get<std::int64_t>();
    }
    return settings;
}

std::optional<CopyLinkDuration> CopyLinkSettings::duration() const
{
    // Tested first so that clicks win: with 3 clicks and "2030-01-31" the result is 3 clicks and
    // the day is ignored.
    if (m_expiryClicks)
        return CopyLinkDurationClicks{*m_expiryClicks};
    // For an unreadable day the current time is taken anew on each call, so two results need not
    // compare equal.
    if (m_expiryDate)
        return CopyLinkDurationDate{parsedDay(*m_expiryDate).value_or(std::chrono::system_clock::now())};
    return std::nullopt;
}

std::string CopyLinkSettings::expirationTitle() const
{
    return m_accessibility == CopyLinkAccessType::password ? FinderExtensionStrings::copiedToClipboardLinkAndPassword()
                                                           : FinderExtensionStrings::copiedToClipboardLink();
}

std::string CopyLinkSettings::expirationMessage(const std::string& domain) const
{
    // Stays empty for a link without expiry and is still passed on to the sentences below.
    std::string expiration;
    if (auto expiry = duration()) {
        if (auto* clicks = std::get_if<CopyLinkDurationClicks>(&*expiry))
            expiration = FinderExtensionStrings::accessExpiresAfterClicks(clicks->clicks);
        else
            expiration = FinderExtensionStrings::accessExpiresOnDate(std::get<CopyLinkDurationDate>(*expiry).date);
    }
    std::string message;
    switch (m_accessibility) {
    case CopyLinkAccessType::anyone:
        message = FinderExtensionStrings::accessWithLink(expiration);
        break;
    case CopyLinkAccessType::password:
        message = FinderExtensionStrings::accessWithPassword(expiration);
        break;
    case CopyLinkAccessType::domain:
        message = FinderExtensionStrings::accessForServerUsers(domain, expiration);
        break;
    // No sentence names these two, so the message stays empty even when an expiry was worded
    // above.
    case CopyLinkAccessType::recipients:
    case CopyLinkAccessType::none:
        break;
    }
    // A link that never expires leaves the blank before the expiration behind.
    while (!message.empty() && message.back() == ' ')
        message.pop_back();
    return message;
}
