// Who is logging in: a plain user name, an e-mail address, or nobody known yet because single sign-on
// will tell.
#pragma once

#include <string>

// Value type.
struct Username {
    enum class Kind { plain, email, ssoProvided };
    Kind kind = Kind::plain;
    std::string text;  // empty for ssoProvided

    static Username plain(std::string text) { return {Kind::plain, std::move(text)}; }
    static Username email(std::string text) { return {Kind::email, std::move(text)}; }
    static Username ssoProvided() { return {Kind::ssoProvided, {}}; }
    // email when the text contains "@" anywhere, else plain.
    static Username fromText(std::string text)
    {
        return text.find('@') != std::string::npos ? email(std::move(text)) : plain(std::move(text));
    }

    bool operator==(const Username&) const = default;
};
