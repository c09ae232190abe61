// The errors of keyed archiving and unarchiving: one domain, one code per kind of failure.
#pragma once

#include <string>

#include "Platform/Error.h"

struct KeyedArchiveError {
    static constexpr const char* kDomain = "com.orvane.platform.keyedarchive";
    enum Code : int {
        invalidArchive = 1,    // not a keyed archive, or an object of a malformed shape
        classNotAllowed = 2,   // a class that the caller did not allow (or that nobody knows)
        badReference = 3,      // a UID outside the object table, or a reference where none may be
        cycle = 4,             // an object that contains itself
        tooLarge = 5,          // nesting or decoded size beyond the limits
        unsupportedValue = 6,  // a value with no archive form
        typeMismatch = 7,      // a field decoded as a type it does not have
        encodingFailed = 8,    // a model object reported a failure while encoding
    };
    static Error make(Code code, std::string message) { return Error::make(kDomain, code, std::move(message)); }
};
