/*
 * Hands out the shared wording for labels, buttons, errors, notifications and date patterns as
 * references to texts that are kept, not rebuilt. Each method owns a function-local static
 * FixedText, set up on that method's first call from the table name, a key and an English default;
 * later calls go straight to its value. The methods share no mutable state and do not call each
 * other, so they can be called in any order, and a text nobody asks for is never set up.
 */
#include "Components/Strings/GenericStrings.h"

#include "Components/Strings/FixedText.h"
#include "Platform/Localization/LocalizedStrings.h"

const std::string& GenericStrings::appName()
{
    // The method returns a reference, so what it refers to has to outlive the call; static storage
    // gives the object that lifetime. C++ runs the initialiser once even when two threads make the
    // first call together: the second waits for the first. The same holds for each method below.
    static const FixedText text(kTable, "com.orvane.generic.labels.appName", "Orvane Desktop App");
    return text.value();
}

const std::string& GenericStrings::companyName()
{
    static const FixedText text(kTable, "com.orvane.generic.labels.companyName", "Orvane");
    return text.value();
}

const std::string& GenericStrings::whatsNew()
{
    static const FixedText text(kTable, "com.orvane.generic.labels.title.whatsNew", "What's new");
    return text.value();
}

const std::string& GenericStrings::document()
{
    static const FixedText text(kTable, "com.orvane.generic.labels.document", "Document");
    return text.value();
}

const std::string& GenericStrings::folder()
{
    static const FixedText text(kTable, "com.orvane.generic.labels.folder", "Folder");
    return text.value();
}

const std::string& GenericStrings::send()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.send", "Send");
    return text.value();
}

const std::string& GenericStrings::cancel()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.cancel", "Cancel");
    return text.value();
}

const std::string& GenericStrings::save()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.save", "Save");
    return text.value();
}

// Named with a suffix because "continue" is a reserved word in C++ and cannot be a method name;
// the key keeps the plain word.
const std::string& GenericStrings::continueButton()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.continue", "Continue");
    return text.value();
}

const std::string& GenericStrings::remove()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.remove", "Remove");
    return text.value();
}

const std::string& GenericStrings::learnMore()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.learnMore", "Learn more");
    return text.value();
}

const std::string& GenericStrings::back()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.back", "Back");
    return text.value();
}

const std::string& GenericStrings::done()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.done", "Done");
    return text.value();
}

const std::string& GenericStrings::dontCancel()
{
    // The default holds a typographic apostrophe, which is not ASCII, so a comparison with a
    // straight ' does not match. dontShowAgain() has the same character.
    static const FixedText text(kTable, "com.orvane.generic.buttons.dontCancel", "Don’t cancel");
    return text.value();
}

const std::string& GenericStrings::dontShowAgain()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.dontShowAgain", "Don’t show this again");
    return text.value();
}

const std::string& GenericStrings::skipTutorial()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.skipTutorial", "Skip tutorial");
    return text.value();
}

const std::string& GenericStrings::howTo()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.howTo", "How to co-edit?");
    return text.value();
}

const std::string& GenericStrings::ok()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.ok", "OK");
    return text.value();
}

const std::string& GenericStrings::keepBoth()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.keepBoth", "Keep Both");
    return text.value();
}

const std::string& GenericStrings::keepInCloud()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.keepInCloud", "Keep in cloud");
    return text.value();
}

const std::string& GenericStrings::merge()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.merge", "Merge");
    return text.value();
}

const std::string& GenericStrings::sync()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.sync", "Sync");
    return text.value();
}

const std::string& GenericStrings::gotIt()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.gotIt", "Got it");
    return text.value();
}

const std::string& GenericStrings::takeMeThere()
{
    static const FixedText text(kTable, "com.orvane.generic.buttons.takeMeThere", "Take me there");
    return text.value();
}

const std::string& GenericStrings::noConnection()
{
    static const FixedText text(kTable, "com.orvane.generic.errors.noConnection", "No Internet connection");
    return text.value();
}

const std::string& GenericStrings::youAreOffline()
{
    static const FixedText text(kTable, "com.orvane.generic.errors.youAreOffline", "You are currently offline");
    return text.value();
}

const std::string& GenericStrings::noSuchFile()
{
    static const FixedText text(kTable, "com.orvane.generic.errors.noSuchFile", "Unable to find this file");
    return text.value();
}

// The noun is part of the sentence and not an argument, so file and folder have a key each and a
// translation can inflect each one on its own.
const std::string& GenericStrings::noSuchFolder()
{
    static const FixedText text(kTable, "com.orvane.generic.errors.noSuchFolder", "Unable to find this folder");
    return text.value();
}

const std::string& GenericStrings::pleaseTryAgainLater()
{
    static const FixedText text(kTable, "com.orvane.generic.errors.pleaseTryAgainLater", "Please try again later.");
    return text.value();
}

const std::string& GenericStrings::delimiter()
{
    static const FixedText text(kTable, "com.orvane.generic.format.delimiter", ".");
    return text.value();
}

// Returns a pattern for a date formatter, not a formatted date. This one uses the 12-hour clock
// with a day-period mark: in English, five past two in the afternoon on 5 March 2024 reads "Mar 5,
// 2024 2:05 PM".
const std::string& GenericStrings::absoluteDate()
{
    static const FixedText text(kTable, "com.orvane.generic.format.absoluteDate", "MMM d, yyyy h:mm a");
    return text.value();
}

// Uses the 24-hour clock and a comma after the year, so the same moment reads "Mar 5, 2024,
// 14:05". It is not interchangeable with absoluteDate().
const std::string& GenericStrings::timestampWithYear()
{
    static const FixedText text(kTable, "com.orvane.generic.format.timestampWithYear", "MMM d, yyyy, HH:mm");
    return text.value();
}

// The same layout with the year left out: "Mar 5, 14:05".
const std::string& GenericStrings::timestampWithoutYear()
{
    static const FixedText text(kTable, "com.orvane.generic.format.timestampWithoutYear", "MMM d, HH:mm");
    return text.value();
}

// Keyed in the notification group, like show() below, so its translation can differ from those of
// the buttons group.
const std::string& GenericStrings::close()
{
    static const FixedText text(kTable, "com.orvane.generic.notification.close", "Close");
    return text.value();
}

const std::string& GenericStrings::show()
{
    static const FixedText text(kTable, "com.orvane.generic.notification.show", "Show");
    return text.value();
}
