// The cells of the connection-details table, one per column: the host (its state's icon, its name and
// address: the outlets "statusImageView", "nameTextField" and "domainTextField" of hostnameCellStyle),
// its status (the outlet "statusTextField" of the host status styles, and the info icon of a troubled
// host) and its response time with the row's more button (the outlet "latencyTextField" of
// hostnameLatencyCellStyle).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QWidget>

#include "Components/AdvancedSettings/HostRowModels.h"

class QLabel;
class QPushButton;

// Main queue only.
class HostCell : public QWidget {
public:
    using Object = HostCellViewModel;
    static std::string reuseIdentifier() { return "HostCell"; }
    static HostCell* make() { return new HostCell; }

    explicit HostCell(QWidget* parent = nullptr);
    void configure(const HostCellViewModel& model);

    QLabel* nameTextField() const { return m_nameTextField; }
    QLabel* domainTextField() const { return m_domainTextField; }
    QLabel* statusImageView() const { return m_statusImageView; }

private:
    QLabel* m_statusImageView;
    QLabel* m_nameTextField;
    QLabel* m_domainTextField;
};

// Main queue only.
class HostStatusCell : public QWidget {
public:
    using Object = HostStatusCellViewModel;
    static std::string reuseIdentifier() { return "HostStatusCell"; }
    static HostStatusCell* make() { return new HostStatusCell; }
    // The theme member that styles a status of the model's kind.
    static const char* styleMember(const HostStatusCellViewModel& model);

    explicit HostStatusCell(QWidget* parent = nullptr);
    void configure(const HostStatusCellViewModel& model);

    QLabel* statusTextField() const { return m_statusTextField; }
    QLabel* infoImageView() const { return m_infoImageView; }

private:
    QLabel* m_statusTextField;
    QLabel* m_infoImageView;
};

// Main queue only. The model is the response time in whole milliseconds, none when not known.
class HostLatencyCell : public QWidget {
public:
    using Object = std::optional<std::int64_t>;
    static std::string reuseIdentifier() { return "HostLatencyCell"; }
    static HostLatencyCell* make() { return new HostLatencyCell; }

    explicit HostLatencyCell(QWidget* parent = nullptr);
    void configure(const std::optional<std::int64_t>& latency);

    QLabel* latencyTextField() const { return m_latencyTextField; }
    QPushButton* moreButton() const { return m_moreButton; }

private:
    QLabel* m_latencyTextField;
    QPushButton* m_moreButton;
};
