// Standard base64 without line breaks (Basic credentials).
#pragma once

#include <string>
#include <string_view>

class Base64 {
public:
    static std::string encode(std::string_view bytes);
};
