// The "mailto:" link with which a user without a connected account writes to support: the support
// address, the subject "OrvaneConnect support request" and an empty body, each in its named field.
#pragma once

#include <optional>
#include <string>

// "mailto:<address>?subject=<subject>&body=", every part percent-encoded with the characters allowed in
// URL hosts. None when the address is empty or not valid UTF-8 text.
std::optional<std::string> supportEmailLink(const std::string& supportAddress);
