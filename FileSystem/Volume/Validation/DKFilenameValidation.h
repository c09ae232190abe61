// Which names the cloud accepts for a file or folder: not empty or blank, none of * ? / \ : < > " | and
// U+0008, no leading white space before other text, no trailing white space or dot, and no control,
// separator, tab-symbol, non-character or pictograph character.
#pragma once

#include <string>

#include "Upload/UploadHostInterfaces.h"

// Stateless: thread-safe.
class DKFilenameValidation final : public upload::OVFilenameValidation {
public:
    // fileNameValid of the path's last component.
    bool validateFilename(const std::string& cloudPath) override;

    static bool fileNameValid(const std::string& name);
};

// Finds characters the cloud rejects in a name; the answer is "found", not "valid".
class DKProhibitedUnicodesValidator {
public:
    // True when the UTF-8 text holds a rejected code point. Bytes that are not UTF-8 are not judged here.
    static bool validatePath(const std::string& text);
};
