// What the service shows the user after an action: notifications, pages opened in the default browser
// and failure alerts. The application implements it over its notification centre, its address opener and
// its alert presentation.
#pragma once

#include <string>

#include "Platform/Error.h"
#include "Services/UIActionService/Links/CopyLinkSettings.h"

// Thread-safe: all methods; each returns without waiting for the user.
class DKUIActionPresenting {
public:
    virtual ~DKUIActionPresenting() = default;
    // A link was copied: the title and who has access, from the link's settings and the drive's domain
    // address text.
    virtual void postAccessWithSettings(const CopyLinkSettings& settings, const std::string& domainURLString) = 0;
    // A direct link was copied.
    virtual void postAccessWithLink() = 0;
    virtual void postGoOnline() = 0;
    virtual void postUnableToCreateLink(const Error& error) = 0;
    virtual void postUnableToCreateDirectLink(const Error& error) = 0;
    // Opens the page in the default browser; the service hands only https addresses (http on loopback).
    virtual void openAddress(const std::string& address) = 0;
    virtual void showAlert(const std::string& messageText, const std::string& informativeText) = 0;
};
