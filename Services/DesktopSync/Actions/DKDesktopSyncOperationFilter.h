// The operation filter of the recent- and skipped-paths requests ("op_info"): a bit set sent as the array
// of the engine's operation codes, one per set bit, in a fixed order: 0x1 -> 1, 0x10 -> 2, 0x20 -> 3,
// 0x8 -> 11, 0x2 -> 12, 0x4 -> 13. A bit set of 0 sends no "op_info" at all.
#pragma once

#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

struct DKDesktopSyncOperationFilter {
    // Sets "op_info" in the params when any bit is set.
    static void addTo(nlohmann::json& params, uint64_t bits)
    {
        constexpr std::pair<uint64_t, int> kCodes[] = {{0x1, 1}, {0x10, 2}, {0x20, 3}, {0x8, 11}, {0x2, 12}, {0x4, 13}};
        auto codes = nlohmann::json::array();
        for (const auto& [bit, code] : kCodes)
            if (bits & bit)
                codes.push_back(code);
        if (!codes.empty())
            params["op_info"] = codes;
    }
};
