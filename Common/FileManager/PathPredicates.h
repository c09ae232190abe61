// Predicates and rewrites on texts that hold paths (local or cloud), over CloudPath's components.
// Components compare case-insensitively, as the drives' names do.
#pragma once

#include <optional>
#include <string>
#include <vector>

// <0, 0 or >0: a case-insensitive (Unicode case-folding) comparison of the two texts.
int compareWithPath(const std::string& path, const std::string& other);

// True when `path`, without its "/" components (CloudPath::components), begins with the components of `other`; a path has itself
// as prefix. False when other is none.
bool hasPrefixPath(const std::string& path, const std::optional<std::string>& other);
// True when `other` has strictly more components than `path` and begins with them.
bool isAncestorOfPath(const std::string& path, const std::optional<std::string>& other);
// True when `path` without its last component equals `other` (rebuilt from its components),
// case-insensitively.
bool isChildOfPath(const std::string& path, const std::optional<std::string>& other);
// Same components, ignoring "/" components and case.
bool isEqualToPath(const std::string& path, const std::string& other);
// True when `list` has at least as many entries as `lead` and begins with them (case-insensitively).
bool arePathComponents(const std::vector<std::string>& list, const std::vector<std::string>& lead);
// `path` with its leading components `oldPrefix` replaced by `newPrefix`; `path` unchanged when it does
// not begin with `oldPrefix`.
std::string pathByReplacingPrefixPath(const std::string& path, const std::string& oldPrefix,
                                      const std::string& newPrefix);
// Without its one last "/", if it has one; the root "/" stays (CloudPath::withoutOneTrailingSlash).
std::string removingTrailingSlash(const std::string& path);
// With a "/" at the end (CloudPath::withTrailingSlash).
std::string appendingSlash(const std::string& path);
