#include "Components/OpenFileManager/OpenFileManager.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/MimeAppsListCleaner.h"

namespace {

constexpr const char* kDefaultsSection = "Default Applications";
constexpr const char* kAssociationsSection = "Added Associations";

std::filesystem::path userMimeAppsList() { return std::filesystem::path(g_get_user_config_dir()) / "mimeapps.list"; }

// The user's mimeapps.list through GIO, which also refreshes its own view of the defaults. Our entry goes
// ahead of whatever the user's list named for the type, and comes out again leaving that as it was: the
// defaults after a hand-back are the user's own, never a line we wrote for another program.
class GIODefaultsWriter final : public OpenFileManager::DefaultsWriter {
public:
    int setDefault(const std::string& mimeType, const std::string& desktopId) override
    {
        GDesktopAppInfo* info = g_desktop_app_info_new(desktopId.c_str());
        if (!info)
            return 1;
        auto before = readWholeFile(userMimeAppsList());
        GError* error = nullptr;
        bool done = g_app_info_set_as_default_for_type(G_APP_INFO(info), mimeType.c_str(), &error);
        int status = done ? 0 : (error ? error->code + 100 : 2);
        if (error)
            g_error_free(error);
        g_object_unref(info);
        if (done)
            status = keepPreviousDefaults(before.value_or(std::string()), mimeType, desktopId);
        return status;
    }

    int removeDefault(const std::string& mimeType, const std::string& desktopId) override
    {
        auto list = userMimeAppsList();
        auto text = readWholeFile(list);
        if (!text)
            return 0;  // no list: nothing of ours in it
        auto cleaned = MimeAppsListCleaner::withoutEntry(*text, desktopId, {mimeType});
        if (cleaned == *text)
            return 0;
        return writeFileAtomically(list, cleaned, 0600) ? 0 : 3;
    }

private:
    // GIO's lines name our entry alone: the list is written again from what it held before, our entry ahead
    // of the programs each line named (what GIO keeps in its own view of the defaults).
    static int keepPreviousDefaults(const std::string& before, const std::string& mimeType, const std::string& desktopId)
    {
        auto text = MimeAppsListCleaner::withEntryFirst(before, kDefaultsSection, mimeType, desktopId);
        text = MimeAppsListCleaner::withEntryFirst(text, kAssociationsSection, mimeType, desktopId);
        return writeFileAtomically(userMimeAppsList(), text, 0600) ? 0 : 5;
    }
};

}  // namespace

OpenFileManager::OpenFileManager(std::shared_ptr<CollaborationSettingsStore> settings, std::shared_ptr<ApplicationsProvider> applicationsProvider,
                                 std::shared_ptr<Logger> logger, std::shared_ptr<DefaultsWriter> defaultsWriter)
    : m_settings(std::move(settings)),
      m_applicationsProvider(std::move(applicationsProvider)),
      m_logger(std::move(logger)),
      m_defaultsWriter(defaultsWriter ? std::move(defaultsWriter) : std::make_shared<GIODefaultsWriter>())
{
}

void OpenFileManager::registerApplicationsIfEnabled()
{
    if (m_settings->isDoubleClickCollaborationEnabled())
        registerApplications();
}

void OpenFileManager::registerApplications()
{
    for (auto kind : fileextension::officeExtensions())
        registerKind(kind);
}

void OpenFileManager::unregisterApplicationsIfEnabled()
{
    if (m_settings->isDoubleClickCollaborationEnabled())
        unregisterApplications();
}

void OpenFileManager::unregisterApplications()
{
    for (auto kind : fileextension::officeExtensions())
        unregisterKind(kind);
}

void OpenFileManager::registerKind(FileExtension kind)
{
    auto type = fileextension::mimeType(kind);
    if (!type || m_applicationsProvider->ownDesktopId().empty())
        return;
    // Taken over only when another program can open the kind, so the document can always be handed on.
    if (!m_applicationsProvider->defaultApplication(kind)) {
        if (m_logger)
            m_logger->debug("There is no application set to open the file", {{"extension", fileextension::rawValue(kind)}});
        return;
    }
    int status = m_defaultsWriter->setDefault(*type, m_applicationsProvider->ownDesktopId());
    if (m_logger)
        m_logger->debug("Registering default handler", {{"extension", fileextension::rawValue(kind)}, {"status", status}});
}

void OpenFileManager::unregisterKind(FileExtension kind)
{
    auto type = fileextension::mimeType(kind);
    if (!type)
        return;
    // Our entry comes out of the type's lines: the office program the user's list named before is the
    // default again, and with none named the desktop's own default applies. No line is written for another
    // program (the next program the desktop names may be a file manager, which opens no document).
    int status = m_defaultsWriter->removeDefault(*type, m_applicationsProvider->ownDesktopId());
    if (m_logger) {
        auto application = m_applicationsProvider->defaultApplication(kind);
        std::string identifier = application && application->desktopId ? *application->desktopId : std::string();
        m_logger->debug("Unregistering default handler",
                        {{"extension", fileextension::rawValue(kind)}, {"status", status}, {"application", identifier}});
    }
}

void OpenFileManager::handle(const std::string& path)
{
    auto extension = CloudPath::pathExtension(path);
    auto kind = fileextension::fromPathExtension(extension);
    if (!kind) {
        if (m_logger)
            m_logger->error("Invalid collaborative document extension given by system",
                            {{"extension", Unicode::isValidUTF8(extension) ? extension : std::string("(not UTF-8)")}});
        return;
    }
    m_handler.handle(Unicode::precomposed(path), *kind);
}
