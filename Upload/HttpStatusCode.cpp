// The known status codes in declaration order; ranges are positions in this table.
#include "Upload/HttpStatusCode.h"

#include <algorithm>
#include <array>

namespace upload {
namespace {

constexpr std::array<int, 77> kCodes = {
    -1, 100, 101, 102, 200, 201, 202, 203, 204, 205, 206, 207, 208, 226, 300, 301, 302, 303, 304, 305,
    306, 307, 308, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416,
    417, 418, 419, 420, 421, 422, 423, 424, 425, 426, 428, 429, 431, 444, 449, 450, 451, 494, 495, 496,
    497, 499, 500, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 522, 598, 599};

}  // namespace

std::optional<HttpStatusCode> httpStatusCode(int rawValue)
{
    if (std::find(kCodes.begin(), kCodes.end(), rawValue) == kCodes.end())
        return std::nullopt;
    return static_cast<HttpStatusCode>(rawValue);
}

std::size_t position(HttpStatusCode code)
{
    return static_cast<std::size_t>(std::find(kCodes.begin(), kCodes.end(), static_cast<int>(code)) - kCodes.begin());
}

std::size_t httpStatusCodeCount() { return kCodes.size(); }

bool isSuccess(HttpStatusCode code)
{
    auto at = position(code);
    return at >= position(HttpStatusCode::ok) && at <= position(HttpStatusCode::IMUsed);
}

bool isServerError(HttpStatusCode code) { return position(code) >= position(HttpStatusCode::internalServerError); }

bool isSuccessStatus(int rawValue)
{
    auto code = httpStatusCode(rawValue);
    return code && isSuccess(*code);
}

bool isServerErrorStatus(int rawValue)
{
    auto code = httpStatusCode(rawValue);
    return code && isServerError(*code);
}

}  // namespace upload
