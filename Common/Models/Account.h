// A drive together with its token, as handed to the features that need both.
#pragma once

#include <memory>
#include <string>

#include "Common/Models/Drive.h"
#include "Common/Models/Token.h"

// Value type holding shared references; equality is identity of the two objects. Thread-safety as for
// its drive and token.
struct Account {
    std::shared_ptr<Drive> drive;
    std::shared_ptr<Token> token;

    // The drive's user name (empty without a drive).
    std::string username() const;
    // The drive's domain label.
    std::string domain() const;
    std::string deviceID() const;
    // username "@" domain label, e.g. "jo@acme" for the domain URL "acme.example.com".
    std::string usernameAtDomainLabel() const;
};
