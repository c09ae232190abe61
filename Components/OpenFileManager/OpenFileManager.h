// The entry of documents the desktop hands to the application. While double-click co-editing is on the
// application is the default handler of the four Office types in the user's mimeapps.list, so a
// double-clicked document reaches it; every path is classified by its extension and dispatched to the
// handler of its kind (Office documents to the co-editing flow, Google Workspace shortcuts to the
// browser). Switched off, or at the end of the application, the types go back to the defaults they had
// before (the office program the user's list named, else the desktop's own). Logs to "double_click.log".
#pragma once

#include <memory>
#include <string>

#include "Common/Logger/Logger.h"
#include "Components/OpenFileManager/ApplicationsProvider.h"
#include "Components/OpenFileManager/CollaborationSettingsStore.h"
#include "Components/OpenFileManager/FileHandlerGroup.h"
#include "Components/UserPreferences/OVPreferencesUpdater.h"

// Owner: the application delegate; lives as long as the application. Main queue: all methods. The
// registration lives in the desktop's MIME database, not here.
class OpenFileManager final : public OVOfficeDocumentsHandler {
public:
    static constexpr const char* kLogFileName = "double_click.log";

    // The desktop's MIME defaults, as the manager changes them (GIO unless a test gives its own).
    class DefaultsWriter {
    public:
        virtual ~DefaultsWriter() = default;
        // Makes the desktop entry the type's default, ahead of the programs the user's lines of the type
        // named, which stay behind it; 0 on success, else a failure code.
        virtual int setDefault(const std::string& mimeType, const std::string& desktopId) = 0;
        // Takes the desktop entry out of the type's lines (its default and its added association), which
        // leaves them as they were before setDefault; anything else stays. 0 on success.
        virtual int removeDefault(const std::string& mimeType, const std::string& desktopId) = 0;
    };

    // settings and applicationsProvider must not be null; logger may be (nothing is then logged).
    OpenFileManager(std::shared_ptr<CollaborationSettingsStore> settings, std::shared_ptr<ApplicationsProvider> applicationsProvider,
                    std::shared_ptr<Logger> logger, std::shared_ptr<DefaultsWriter> defaultsWriter = nullptr);

    void appendHandler(std::shared_ptr<FileHandler> handler) { m_handler.append(std::move(handler)); }

    void registerApplicationsIfEnabled();
    void registerApplications() override;
    void unregisterApplicationsIfEnabled();
    void unregisterApplications() override;
    // One path the desktop handed over.
    void handle(const std::string& path);

    const std::shared_ptr<ApplicationsProvider>& applicationsProvider() const { return m_applicationsProvider; }

private:
    void registerKind(FileExtension kind);
    void unregisterKind(FileExtension kind);

    // Set once in the constructor.
    const std::shared_ptr<CollaborationSettingsStore> m_settings;
    const std::shared_ptr<ApplicationsProvider> m_applicationsProvider;
    const std::shared_ptr<Logger> m_logger;
    const std::shared_ptr<DefaultsWriter> m_defaultsWriter;
    // Main queue.
    FileHandlerGroup m_handler;
};

using OVOpenFileManager = OpenFileManager;
