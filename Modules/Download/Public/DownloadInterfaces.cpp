/*
 * Turns a ranged-read error code into an Error that carries one text both as its description and
 * under the localized-description key.
 */
#include "Modules/Download/Public/DownloadInterfaces.h"

namespace download {

Error ChunkedDownloadError::make(Code code)
{
    // Kept for offsetOutOfRange and any code not matched below.
    const char* description = "File offset is out of file range";
    if (code == rangeNotSatisfiable)
        description = "Incorrect range for chunk download";
    else if (code == chunkLengthMismatch)
        description = "Downloaded chunk does not match the requested range";
    auto error = Error::make(kDomain, code, description);
    error.userInfo[Error::kLocalizedDescriptionKey] = description;
    return error;
}

}  // namespace download
