// JSON from outside text: local file names (bytes on Linux, not necessarily UTF-8), server replies, script
// arguments and messages from other processes. Nothing here throws on bytes that are not UTF-8.
//
// - jsonText() serialises a value, replacing every invalid UTF-8 sequence with U+FFFD; use it for every
//   JSON written from such values (logs, requests, payloads, files).
// - validUTF8() does the same replacement on one string.
// - losslessText() / bytesFromLosslessText() keep a name's exact bytes through JSON where a path must
//   round-trip: each byte of an invalid sequence becomes the private-use character U+F700 + byte, and a
//   private-use character of that range already in the name is preceded by U+F700, so every name maps to
//   valid UTF-8 and back unchanged. Valid UTF-8 without such characters passes through as it is.
// - parseJsonText() parses without throwing: std::nullopt for malformed text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

bool isValidUTF8(std::string_view bytes);
std::string validUTF8(std::string_view bytes);
std::string jsonText(const nlohmann::json& value, int indent = -1);
std::string losslessText(std::string_view bytes);
std::string bytesFromLosslessText(std::string_view text);
std::optional<nlohmann::json> parseJsonText(std::string_view text);
