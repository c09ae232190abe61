// Tells whether a bundle identifier, a file extension or a calling program belongs to one of the
// well-known applications (ApplicationType). Bundle identifiers and extensions are compared exactly,
// AutoCAD's identifiers by prefix (versioned AutoCADs). On Linux, where programs have no bundle
// identifiers, a program also belongs to a type by the Linux name of the same program (the file
// manager for the Finder, LibreOffice's "soffice.bin" for the office suite).
#pragma once

#include <optional>
#include <string>

#include "FileSystem/Volume/Applications/ApplicationType.h"
#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"

// Stateless; made where it is used. Thread-safe: all methods.
class ApplicationChecker {
public:
    // A raw value outside 0 to 8 belongs to no application (every answer NO).
    bool isBundleID(const std::string& bundleID, int application) const;
    bool isExtension(const std::string& extension, int application) const;
    // The extension is tested only when the bundle identifier matched.
    bool isBundleId(const std::string& bundleID, const std::string& extension, int application) const;
    // Word, then PowerPoint, then Excel.
    bool isMSApplicationWithBundleID(const std::string& bundleID) const;
    // "doc", "ppt" or "xls".
    bool isMSExtension(const std::string& extension) const;

    // The calling program belongs to the type: by its bundle identifier, or by its Linux program name
    // (the lower-cased last component of its path). An unknown program belongs to none.
    bool isApplication(const std::optional<DKApplicationInformation>& application, ApplicationType type) const;
    // isApplication for one of the office types, in their order.
    bool isMSApplication(const std::optional<DKApplicationInformation>& application) const;
    // isApplication and the extension of the type.
    bool isApplication(const std::optional<DKApplicationInformation>& application, const std::string& extension,
                       ApplicationType type) const;
};
