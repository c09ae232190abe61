// Unicode normalization form C (precomposed) of a UTF-8 text, through ICU.
#pragma once

#include <string>

// The NFC form of the text (an invalid UTF-8 sequence becomes U+FFFD); the text unchanged when ICU fails.
std::string precomposed(const std::string& text);
