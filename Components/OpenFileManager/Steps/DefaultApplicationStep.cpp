#include "Components/OpenFileManager/Steps/DefaultApplicationStep.h"

#include <algorithm>

#include "Components/OpenFileManager/FileValidationFailureReason.h"

CollaborativeApplication DefaultApplicationStep::applicationOf(FileExtension kind)
{
    switch (kind) {
    case FileExtension::presentation: return CollaborativeApplication::powerPoint;
    case FileExtension::spreadsheet:
    case FileExtension::spreadsheetMacro: return CollaborativeApplication::excel;
    default: return CollaborativeApplication::word;
    }
}

void DefaultApplicationStep::run(OpenFileRecordA input, Completion completion)
{
    const auto& application = input.application;
    auto type = fileextension::mimeType(input.fileExtension);
    bool office = std::find(application.categories.begin(), application.categories.end(), "Office") != application.categories.end();
    bool declares = type && std::find(application.mimeTypes.begin(), application.mimeTypes.end(), *type) != application.mimeTypes.end();
    if (!office || !declares) {
        completion(std::nullopt, FileValidationFailureReason{FileValidationFailureReason::UnsupportedDefaultApplication{application.name()}}.error());
        return;
    }
    completion(OpenFileRecordB{std::move(input.localPath), applicationOf(input.fileExtension)}, std::nullopt);
}
