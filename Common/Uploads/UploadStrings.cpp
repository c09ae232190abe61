/*
 * Looks up the upload texts by key and fills in the one argument that some of them take. Plain
 * texts come from accessors generated by a macro, each keeping its result in a function-local
 * static. Texts with an argument are looked up on each call and passed through formatted().
 */
#include "Common/Uploads/UploadStrings.h"

#include "Platform/Localization/LocalizedStrings.h"

namespace {

// The static is initialized on the first call, once even when threads race for it, and the
// returned reference stays valid for the rest of the process. A text therefore keeps the wording
// found at its first use.
#define ORVANE_UPLOAD_TEXT(name, key, text)                                                    \
    const std::string& UploadStrings::name()                                                   \
    {                                                                                          \
        static const std::string looked = localizedString(UploadStrings::kTable, key, text);   \
        return looked;                                                                         \
    }

}  // namespace

// The expansions stand outside the unnamed namespace because members of UploadStrings cannot be
// defined within it. A new text needs a line here and a declaration in the class.
ORVANE_UPLOAD_TEXT(uploadCancelled, "com.orvane.uploads.errors.uploadCancelled", "The upload was cancelled.")
ORVANE_UPLOAD_TEXT(notificationUploadFailed, "com.orvane.uploads.notification.title", "Unable to upload.")
ORVANE_UPLOAD_TEXT(checkYourConnection, "com.orvane.uploads.errors.checkYourConnection", "Please check your connection.")
ORVANE_UPLOAD_TEXT(problemOccured, "com.orvane.uploads.errors.problemOccured", "Please check if file is locked by another user.")
ORVANE_UPLOAD_TEXT(excluded, "com.orvane.uploads.errors.excluded", "Restricted file type. Contact your admin.")
ORVANE_UPLOAD_TEXT(fileLocked, "com.orvane.uploads.errors.fileLocked", "File locked by another user.")
ORVANE_UPLOAD_TEXT(permissionDenied, "com.orvane.uploads.errors.permissionDenied", "Contact admin or folder owner for permission.")
ORVANE_UPLOAD_TEXT(outOfSpace, "com.orvane.uploads.errors.outOfSpace", "Not enough cloud storage.")
ORVANE_UPLOAD_TEXT(activeDatabaseFile, "com.orvane.uploads.errors.activeDatabaseFile", "Active database file")
ORVANE_UPLOAD_TEXT(serverTooBusy, "com.orvane.uploads.errors.serverTooBusy",
                   "There is an unusual amount of traffic in our servers. Please try again in few minutes.")
ORVANE_UPLOAD_TEXT(conflictsInCloud, "com.orvane.uploads.alert.conflict.inCloud", "Version conflict detected.")
ORVANE_UPLOAD_TEXT(chooseAnotherLocation, "com.orvane.uploads.alert.anotherLocation", "Please choose another location.")
#undef ORVANE_UPLOAD_TEXT

std::string UploadStrings::formatted(std::string text, const std::string& value)
{
    // Placeholders are tried in this order, not by position: in "%d of %@" the "%@" is replaced.
    // One replacement is made and the value is not searched again, so a filename containing "%d"
    // or X stays intact.
    for (const char* placeholder : {"%@", "%d", "%ld", "%lld"}) {
        if (auto at = text.find(placeholder); at != std::string::npos)
            return text.replace(at, std::char_traits<char>::length(placeholder), value);
    }
    // The search is case-sensitive, so the x in "exceed" is passed over: with 25 the size text
    // becomes "File size can't exceed 25 MB."
    auto at = text.find('X');
    return at == std::string::npos ? text : text.replace(at, 1, value);
}

std::string UploadStrings::sizeLimitWithSize(int64_t megabytes)
{
    return formatted(localizedString(kTable, "com.orvane.uploads.errors.sizeLimit", "File size can't exceed X MB."),
                     std::to_string(megabytes));
}

std::string UploadStrings::conflictSavedAsFilename(const std::string& filename)
{
    // Only the X is replaced and the quotes around it stay, as in 'report.txt'.
    return formatted(localizedString(kTable, "com.orvane.uploads.alert.conflict.savedAs", "Your changes have been saved to 'X'."),
                     filename);
}

std::string UploadStrings::itemUploadFailedForFilename(const std::string& filename)
{
    return formatted(localizedString(kTable, "com.orvane.uploads.alert.item.upload.withPath.failed", "Unable to upload 'X'."),
                     filename);
}
