// Reading the build type of a bundle.
#include "Common/BuildInfo/BuildType.h"

#include "Common/BuildInfo/BuildInfo.h"

std::optional<BuildType> buildTypeFromRawValue(std::string_view rawValue)
{
    if (rawValue == "Staging")
        return BuildType::staging;
    if (rawValue == "Release")
        return BuildType::release;
    if (rawValue == "QA")
        return BuildType::qa;
    return std::nullopt;
}

std::string toString(BuildType type)
{
    switch (type) {
    case BuildType::staging: return "Staging";
    case BuildType::release: return "Release";
    case BuildType::qa: return "QA";
    }
    return "Release";
}

int buildType(const nlohmann::json& bundleInfo)
{
    BuildType type = BuildType::release;
    if (bundleInfo.is_object()) {
        auto found = bundleInfo.find("OrvaneBuildType");
        if (found != bundleInfo.end() && found->is_string())
            type = buildTypeFromRawValue(found->get_ref<const std::string&>()).value_or(BuildType::release);
    }
    return static_cast<int>(type);
}

int mainBundleBuildType()
{
    return buildType(BuildInfo::mainBundleInfo());
}
