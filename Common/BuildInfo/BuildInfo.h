// Process-wide facts about this build and this machine: application version and build number, the
// file-system library's version, the operating-system version and architecture, the source revision and
// the app-group identifiers. They feed analytics, crash reports, support logs and the shared user-defaults
// suites.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Class-level properties only. Thread-safe: all methods. Every property but appVersionWithBuildNumber is
// computed once per process on first use; a missing or non-text source value gives the empty text.
class BuildInfo {
public:
    // "OrvaneDriveVersion" "." "OrvanePatch" of the main bundle (just "." when both are missing).
    static std::string appVersion();
    // The last "_"-separated piece of the main bundle's "CFBundleVersion".
    static std::string appBuildNumber();
    // appVersion, or appVersion "_" appBuildNumber when there is a build number; composed on every call.
    static std::string appVersionWithBuildNumber();
    // The version of the FUSE library loaded into this process; empty when none is loaded.
    static std::string orvaneFSVersion();
    // VERSION_ID of /etc/os-release.
    static std::string osVersion();
    // "64bit (Intel)" for x86_64, "64bit (ARM)" for arm64/aarch64, "32bit" for anything else.
    static std::string osArch();
    static std::string gitRevision();
    // The code-signing identifier followed by a dot (empty for unsigned builds).
    static std::string teamIdentifierPrefix();
    // teamIdentifierPrefix "group.com.orvane.DesktopApp".
    static std::string fpAppGroupIdentifier();
    // teamIdentifierPrefix "group.com.orvane.Orvane-Drive".
    static std::string fuseAppGroupIdentifier();

    // The main bundle's information dictionary ("OrvaneDriveVersion", "OrvanePatch", "CFBundleVersion",
    // "GitRevision", "TeamIdentifierPrefix", "OrvaneBuildType"), generated at build time.
    static const nlohmann::json& mainBundleInfo();

    // The rules above applied to given inputs.
    static std::string appVersionFrom(const nlohmann::json& bundleInfo);
    static std::string appBuildNumberFrom(const nlohmann::json& bundleInfo);
    static std::string versionWithBuildNumber(const std::string& version, const std::string& buildNumber);
    static std::string osArchFor(const std::string& machine);
    // VERSION_ID of an os-release text, without its quotes.
    static std::string osVersionFromOsRelease(const std::string& osRelease);
};
