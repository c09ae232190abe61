// Calls that no prefix service takes; the application's default handler answers them.
#pragma once

#include <string_view>

// Stateless name table.
struct OVIPCRequestMethodName {
    static constexpr std::string_view connectionStatus = "connection_status";
    static constexpr std::string_view openOfflineManager = "open_offline_manager";
};
