// Decides which edits a phone-number field takes: an optional leading "+" and then a signed 64-bit
// decimal number, or nothing at all. It never rewrites the text; the value is the text as typed.
#pragma once

#include <optional>
#include <string>

// Stateless.
class PhoneValueFormatter {
public:
    // Whether the field may take the edited text.
    static bool isPartialStringValid(const std::string& text);
    // The text is its own value; always succeeds.
    static std::string objectValue(const std::string& text) { return text; }
};
