// The upload reason codes 0 to 20, one scale for the daemons' reports and the sync engine's records: the
// daemons' reason names, the engine's skip codes, and the skip reason (the text a user reads) of a code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stateless.
class DKUploadReasonCodes {
public:
    static constexpr int64_t kUnknown = 10;
    static constexpr int64_t kUnsupportedCharacters = 6;
    static constexpr int64_t kNameTooLong = 12;
    static constexpr int64_t kExcluded = 14;
    static constexpr size_t kLongPathCharacters = 200;

    // A daemon's "skip_reason": none gives 0; a name not in the table gives 10; "unsupportedCharacters"
    // for a path of 200 characters or more gives 12.
    static int64_t codeForDaemonReasonName(const std::optional<std::string>& name, const std::string& path);
    // The engine's skip code (and op_info) as an upload reason code.
    static int64_t codeForEngineSkipCode(int64_t skipCode, int64_t opInfo);
    // Whether an engine skip code is listed as a skip at all (50000 to 59999, 10002 and 10100 are not).
    static bool shouldIncludeEngineSkipCode(int64_t skipCode);
    // The skip reason (0 to 17) of a code; codes outside 1 to 20 give 0.
    static int64_t skipReasonForCode(int64_t code);
    // The skip code the analytics reports carry for a code; codes outside 1 to 20 give 0.
    static int64_t analyticsSkipCodeForCode(int64_t code);
    // The English text of a skip reason.
    static std::string skipReasonText(int64_t skipReason);
};
