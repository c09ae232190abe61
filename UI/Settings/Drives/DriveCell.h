// The drive column's cell of the drives page: the icon of the drive's connection state beside its name
// over its domain (the outlets "statusImageView", "nameTextField" and "domainTextField" of driveCellStyle).
#pragma once

#include <string>

#include <QWidget>

#include "Components/DrivesSettings/DriveCellViewModel.h"

class QLabel;

// Main queue only.
class DriveCell final : public QWidget {
public:
    using Object = DriveCellViewModel;
    static std::string reuseIdentifier() { return "DriveCell"; }
    static DriveCell* make() { return new DriveCell; }

    explicit DriveCell(QWidget* parent = nullptr);
    // Shows the model's name, domain and image and names the three views for tests and assistive tools.
    void configure(const DriveCellViewModel& model);

    QLabel* nameTextField() const { return m_nameTextField; }
    QLabel* domainTextField() const { return m_domainTextField; }
    QLabel* statusImageView() const { return m_statusImageView; }

private:
    // Set once in the constructor; children.
    QLabel* m_nameTextField;
    QLabel* m_domainTextField;
    QLabel* m_statusImageView;
};
