// Decodes the body of a folder's listing. The service answers a listing with the folder's "files" and
// "folders" and, beside them, an "items" array that repeats every child in another shape; nothing in the
// daemon reads "items", so its values are left out of the document instead of being built and freed (a
// folder of a thousand files spends a third of its decoding on them).
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ListingBodyDecoder {

// The body's JSON without the value of the top-level key "items"; a body that is not JSON becomes a JSON
// text holding the body (as every storage answer does); nothing for an empty body.
std::optional<nlohmann::json> decoded(const std::string& data);

}  // namespace ListingBodyDecoder
