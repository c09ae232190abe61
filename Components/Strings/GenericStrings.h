// The generic table ("Generic"): application name, button titles, generic errors and the date and number
// formats, for the whole application and the daemon. Each text is read once (FixedText).
#pragma once

#include <string>

// Stateless. Thread-safe: all methods (a returned reference stays valid for the process's life).
class GenericStrings {
public:
    static constexpr const char* kTable = "Generic";

    static const std::string& appName();
    static const std::string& companyName();
    static const std::string& whatsNew();
    static const std::string& document();
    static const std::string& folder();
    static const std::string& send();
    static const std::string& cancel();
    static const std::string& save();
    static const std::string& continueButton();
    static const std::string& remove();
    static const std::string& learnMore();
    static const std::string& back();
    static const std::string& done();
    static const std::string& dontCancel();
    static const std::string& dontShowAgain();
    static const std::string& skipTutorial();
    static const std::string& howTo();
    static const std::string& ok();
    static const std::string& keepBoth();
    static const std::string& keepInCloud();
    static const std::string& merge();
    static const std::string& sync();
    static const std::string& gotIt();
    static const std::string& takeMeThere();
    static const std::string& noConnection();
    static const std::string& youAreOffline();
    static const std::string& noSuchFile();
    static const std::string& noSuchFolder();
    static const std::string& pleaseTryAgainLater();
    static const std::string& delimiter();
    static const std::string& absoluteDate();
    static const std::string& timestampWithYear();
    static const std::string& timestampWithoutYear();
    static const std::string& close();
    static const std::string& show();
};
