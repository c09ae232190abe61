/*
 * Hands the path to the parser and follows its result: an address goes to the interactor, an error
 * goes to the log and the alert, each only if it was supplied.
 */
#include "Components/OpenFileManager/Handlers/GSuiteFileHandler.h"

#include "Components/OpenFileManager/Texts/ThirdPartyApplicationsStrings.h"

GSuiteFileHandler::GSuiteFileHandler(std::shared_ptr<FileSystemInteractor> interactor, std::shared_ptr<Logger> logger, ShowAlert showAlert)
    : m_interactor(std::move(interactor)), m_logger(std::move(logger)), m_showAlert(std::move(showAlert))
{
}

void GSuiteFileHandler::handle(const std::string& path, FileExtension)
{
    auto address = m_fileParser.parse(path);
    if (address) {
        m_interactor->openURL(*address);
        return;
    }
    if (m_logger)
        m_logger->error("Unable to open file", {{"path", path}, {"error", address.error().localizedDescription()}});
    // One fixed text covers every failure; the parser's precise reason goes only to the log.
    if (m_showAlert)
        m_showAlert(ThirdPartyApplicationsStrings::invalidGSuiteFile());
}
