// Base64 in the standard alphabet with padding: how the event file carries each event's own JSON bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cqrs {

std::string base64Encode(std::string_view bytes);
// Nothing when the text is not padded base64 of the standard alphabet.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace cqrs
