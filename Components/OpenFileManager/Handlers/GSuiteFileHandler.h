// Opens a Google Workspace shortcut file's address in the browser; a file without a valid secure
// address gets the "Invalid Google document file" alert.
#pragma once

#include <functional>
#include <memory>

#include "Common/Logger/Logger.h"
#include "Components/OpenFileManager/FileHandler.h"
#include "Components/OpenFileManager/FileSystemInteractor.h"
#include "Components/OpenFileManager/Handlers/GSuiteFileParser.h"

// Main queue.
class GSuiteFileHandler final : public FileHandler {
public:
    using ShowAlert = std::function<void(const std::string& message)>;

    // interactor must not be null; logger may be.
    GSuiteFileHandler(std::shared_ptr<FileSystemInteractor> interactor, std::shared_ptr<Logger> logger, ShowAlert showAlert);

    const std::vector<FileExtension>& extensions() const override { return fileextension::gsuiteExtensions(); }
    void handle(const std::string& path, FileExtension fileExtension) override;

private:
    // Set once in the constructor.
    const GSuiteFileParser m_fileParser{};
    const std::shared_ptr<FileSystemInteractor> m_interactor;
    const std::shared_ptr<Logger> m_logger;
    const ShowAlert m_showAlert;
};
