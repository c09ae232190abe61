// The name prefixes that select an application service for an incoming IPC call. No prefix begins
// another one: the server's routing takes the first registered prefix a method name starts with.
#pragma once

#include <array>
#include <string_view>

// Stateless name table.
struct OVIPCPrefixName {
    static constexpr std::string_view commandLine = "cli";
    static constexpr std::string_view fileSystem = "filesystem";
    static constexpr std::string_view uiAction = "uiaction";
    static constexpr std::string_view cloudConfiguration = "cloud_configurations";
    static constexpr std::string_view upload = "upload";
    static constexpr std::string_view offline = "offline";
    static constexpr std::string_view drives = "drives";
    static constexpr std::string_view analytics = "analytics";
    static constexpr std::string_view locking = "locking";

    static constexpr std::array<std::string_view, 9> all = {
        commandLine, fileSystem, uiAction, cloudConfiguration, upload, offline, drives, analytics, locking};
};
