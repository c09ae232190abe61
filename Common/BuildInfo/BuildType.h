// The kind of build, read from a bundle's information dictionary. Anything that does not say "Staging" or
// "QA" exactly is a release build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Integer values towards the older code: staging 0, release 1, qa 2. Equality goes by the raw text.
enum class BuildType : int {
    staging = 0,
    release = 1,
    qa = 2,
};

// Exact, case-sensitive match of "Staging", "Release" or "QA"; none for any other text.
std::optional<BuildType> buildTypeFromRawValue(std::string_view rawValue);
// "Staging", "Release" or "QA".
std::string toString(BuildType type);
// The build type of a bundle whose information dictionary is given: the text under "OrvaneBuildType";
// release when the dictionary or the key is missing, the value is not text, or no case matches. Read
// afresh on every call; answers the integer value.
int buildType(const nlohmann::json& bundleInfo);
// The build type of this program's own bundle.
int mainBundleBuildType();
