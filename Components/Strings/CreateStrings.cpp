/*
 * Supplies the messages for refused creations, each looked up by key with an English default
 * beside it. Messages that carry names are formatted anew on each call and returned by value,
 * while the fixed ones live in function-local FixedText objects and are returned by reference.
 */
#include "Components/Strings/CreateStrings.h"

#include "Components/Strings/PositionalFormatter.h"
#include "Components/Strings/FixedText.h"
#include "Platform/Localization/LocalizedStrings.h"

std::string CreateStrings::itemCreateFailedForFilename(const std::string& fileName)
{
    return PositionalFormatter::localized(kTable, "com.orvane.create.alert.withPath.unable", "Unable to create '%1$@'.",
                                          {fileName});
}

const std::string& CreateStrings::fileUnableToCreateInShared()
{
    // Built on the first call, once even when threads race. The returned reference stays valid
    // after a later translation, because FixedText keeps each text it has read.
    static const FixedText text(kTable, "com.orvane.create.alert.file.inShared.failed", "Files can't be created directly in '/Shared'.");
    return text.value();
}

const std::string& CreateStrings::fileUnableToCreateInPrivate()
{
    static const FixedText text(kTable, "com.orvane.create.alert.file.inPrivate.failed",
                                                    "Files can't be created directly in '/Private'.");
    return text.value();
}

const std::string& CreateStrings::folderUnableToCreateInPrivate()
{
    static const FixedText text(kTable, "com.orvane.create.alert.folder.inPrivate.failed",
                        "Folders can't be created directly in '/Private'. Please choose another location.");
    return text.value();
}

std::string CreateStrings::itemUnableToCreateWithItemName(const std::string& itemName, const std::string& parentFolder)
{
    // The list order must match the placeholder numbers: {"a.txt", "Docs"} gives "Unable to create
    // 'a.txt' in 'Docs'." with the default.
    return PositionalFormatter::localized(kTable, "com.orvane.create.alert.item.inPath.failed",
                                          "Unable to create '%1$@' in '%2$@'.", {itemName, parentFolder});
}
