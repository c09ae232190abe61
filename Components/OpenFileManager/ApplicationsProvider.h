// Which desktop application opens an Office document kind. The application itself may be the kind's
// default (while double-click co-editing is on), so it never answers with its own entry: it looks past it
// to the next entry the desktop lists for the type. Answers come from the desktop's MIME database (GIO)
// at the moment of the call; nothing is cached.
#pragma once

#include <optional>
#include <string>

#include "Components/OpenFileManager/DesktopApplication.h"
#include "Components/OpenFileManager/FileExtension.h"

// Main queue (GIO's MIME database is not shared across threads here).
class ApplicationsProvider {
public:
    // ownDesktopId: the application's own entry ("com.orvane.OrvaneConnect.desktop").
    explicit ApplicationsProvider(std::string ownDesktopId) : m_ownDesktopId(std::move(ownDesktopId)) {}
    virtual ~ApplicationsProvider() = default;

    // None for a Google Workspace kind (without asking the desktop) and when only our entry opens it.
    virtual std::optional<DesktopApplication> defaultApplication(FileExtension kind) const;
    const std::string& ownDesktopId() const { return m_ownDesktopId; }

    // The entry of a desktop ID or of an entry file; none when it cannot be loaded.
    static std::optional<DesktopApplication> applicationWithDesktopId(const std::string& desktopId);
    static std::optional<DesktopApplication> applicationWithFile(const std::string& path);

private:
    // Set once in the constructor.
    const std::string m_ownDesktopId;
};
