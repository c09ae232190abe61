#include "Components/OpenFileManager/OpenFileManager.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "Common/Unicode/Unicode.h"

namespace {

// The user's mimeapps.list through GIO, which also refreshes its own view of the defaults.
class GIODefaultsWriter final : public OpenFileManager::DefaultsWriter {
public:
    int setDefault(const std::string& mimeType, const std::string& desktopId) override
    {
        GDesktopAppInfo* info = g_desktop_app_info_new(desktopId.c_str());
        if (!info)
            return 1;
        GError* error = nullptr;
        bool done = g_app_info_set_as_default_for_type(G_APP_INFO(info), mimeType.c_str(), &error);
        int status = done ? 0 : (error ? error->code + 100 : 2);
        if (error)
            g_error_free(error);
        g_object_unref(info);
        return status;
    }

    int removeDefault(const std::string& mimeType, const std::string& desktopId) override
    {
        GAppInfo* current = g_app_info_get_default_for_type(mimeType.c_str(), FALSE);
        bool ours = current && g_app_info_get_id(current) && desktopId == g_app_info_get_id(current);
        if (current)
            g_object_unref(current);
        if (ours)
            g_app_info_reset_type_associations(mimeType.c_str());
        return 0;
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
    auto application = m_applicationsProvider->defaultApplication(kind);
    std::string identifier = application && application->desktopId ? *application->desktopId : std::string();
    // With no other program our default is removed rather than handed to an empty name.
    int status = identifier.empty() ? m_defaultsWriter->removeDefault(*type, m_applicationsProvider->ownDesktopId()) : m_defaultsWriter->setDefault(*type, identifier);
    if (m_logger)
        m_logger->debug("Unregistering default handler",
                        {{"extension", fileextension::rawValue(kind)}, {"status", status}, {"application", identifier}});
}

void OpenFileManager::handle(const std::string& path)
{
    auto extension = fileextension::pathExtension(path);
    auto kind = extension ? fileextension::fromPathExtension(*extension) : std::nullopt;
    if (!kind) {
        if (m_logger)
            m_logger->error("Invalid collaborative document extension given by system",
                            {{"extension", Unicode::isValidUTF8(extension.value_or("")) ? extension.value_or("") : std::string("(not UTF-8)")}});
        return;
    }
    m_handler.handle(Unicode::precomposed(path), *kind);
}
