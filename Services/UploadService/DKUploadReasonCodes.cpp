/*
 * Translates between scales of upload failure through fixed tables and switches, with no state
 * that changes. Daemon reason names and engine skip codes both become one code from 0 to 20; from
 * that code come the skip reason, whose text skipReasonText gives, and the skip code for
 * analytics. The two code tables are read by position, so a new code needs an entry at its own
 * index in both and a wider range check.
 */
#include "Services/UploadService/DKUploadReasonCodes.h"

#include <array>
#include <map>

namespace {

// A path's length as the platform's text type counts it: UTF-16 code units.
size_t utf16Length(const std::string& text)
{
    size_t units = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        auto byte = static_cast<unsigned char>(text[index]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte
        // A first byte of 0xF0 or above starts a four-byte character, which takes two UTF-16
        // units. The bytes C3 A9 count 1, the bytes F0 9F 98 80 count 2.
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The daemons' reason names and their codes.
const std::map<std::string, int64_t, std::less<>>& reasonMapping()
{
    // Codes 4 and 7 have no name here; codeForEngineSkipCode gives them.
    static const std::map<std::string, int64_t, std::less<>> mapping = {
        {"insufficientPermissions", 1}, {"tooManyFiles", 2},   {"fileIsTooLarge", 3},   {"malwareDetected", 5},
        {"unsupportedCharacters", 6},   {"fileInUse", 8},      {"noConnection", 9},     {"unknown", 10},
        {"pathTooLong", 11},            {"nameTooLong", 12},   {"unableToDownload", 13}, {"excluded", 14},
        {"noContents", 15},             {"googleDoc", 16},     {"outOfSpace", 17},      {"activeDatabase", 18},
        {"serverTooBusy", 20},
    };
    return mapping;
}

}  // namespace

int64_t DKUploadReasonCodes::codeForDaemonReasonName(const std::optional<std::string>& name, const std::string& path)
{
    if (!name)
        return 0;
    auto found = reasonMapping().find(*name);
    int64_t code = found == reasonMapping().end() ? kUnknown : found->second;
    // One daemon name covers two cases that the length tells apart: 199 units keep code 6, 200
    // give 12. A count of bytes would reach the limit with 100 two-byte letters.
    if (code == kUnsupportedCharacters && utf16Length(path) >= kLongPathCharacters)
        return kNameTooLong;
    return code;
}

bool DKUploadReasonCodes::shouldIncludeEngineSkipCode(int64_t skipCode)
{
    // codeForEngineSkipCode does not apply this filter: 10100 is refused here but gives 4 there,
    // so the two have to be asked separately.
    return !((skipCode >= 50000 && skipCode <= 59999) || skipCode == 10002 || skipCode == 10100);
}

int64_t DKUploadReasonCodes::codeForEngineSkipCode(int64_t skipCode, int64_t opInfo)
{
    // The remainder keeps the sign, so from -9999 to 9999 it is skipCode itself: 40 gives 9, -40
    // gives 10.
    int64_t rest = skipCode % 10000;
    if (skipCode >= -9999 && skipCode <= 9999)
        return rest == 40 ? 9 : 10;
    if (skipCode >= 10000 && skipCode <= 19999)
        return rest == 100 ? 4 : rest == 101 ? 18 : 1;
    if (skipCode >= 20000 && skipCode <= 29999) {
        switch (rest) {
        case 1: return 8;
        case 3: return 5;
        case 4: return 2;
        case 5:
        case 6: return 7;
        case 8: return 14;
        default: return 1;
        }
    }
    if (skipCode >= 30000 && skipCode <= 39999) {
        switch (rest) {
        case 1: return 6;
        case 2: return 12;
        case 3: return 11;
        case 4: return 10;
        // The one place where opInfo counts: 30005 gives 13 with opInfo 11, otherwise 7.
        case 5: return opInfo == 11 ? 13 : 7;
        case 6: return 3;
        case 7: return 15;
        default: return 10;
        }
    }
    return 10;
}

int64_t DKUploadReasonCodes::skipReasonForCode(int64_t code)
{
    // Code 11 gives 10 and code 12 gives 9: the path and name texts stand in the opposite order to
    // their codes.
    static constexpr std::array<int64_t, 21> kReasons = {0, 1, 2, 3, 4, 6, 7, 1, 16, 8, 0, 10, 9, 11, 5, 12, 13, 14, 15, 0, 17};
    return code >= 1 && code <= 20 ? kReasons[static_cast<size_t>(code)] : 0;
}

int64_t DKUploadReasonCodes::analyticsSkipCodeForCode(int64_t code)
{
    // Not the inverse of codeForEngineSkipCode: code 7 gives 20002, which that method turns into
    // 1.
    static constexpr std::array<int64_t, 21> kSkipCodes = {0,     20002, 20004, 30006, 20001, 20003, 30001,
                                                           20002, 60003, 40,    10,    30003, 30002, 30005,
                                                           20008, 30007, 60000, 30008, 10101, 10,    40503};
    return code >= 1 && code <= 20 ? kSkipCodes[static_cast<size_t>(code)] : 0;
}

std::string DKUploadReasonCodes::skipReasonText(int64_t skipReason)
{
    static constexpr std::array<const char*, 18> kTexts = {
        "Error: Contact Support", "Insufficient permissions", "Too many files in folder", "File too large",
        "File in use",            "Excluded from upload",     "Malware detected",         "Unsupported characters",
        "No connection",          "Name too long",            "Path too long",            "Unable to update",
        "Empty File",             "Can't upload Google Docs", "Out of space",             "Active database file",
        "Locked File",            "Server is too busy"};
    return skipReason >= 0 && skipReason < 18 ? kTexts[static_cast<size_t>(skipReason)] : kTexts[0];
}
