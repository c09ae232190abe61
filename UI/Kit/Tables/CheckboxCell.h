// A table cell that carries one checkbox: a true model checks it, a false one unchecks it (also when a
// reused cell showed it checked). Its checkbox is "CheckboxCell-Checkbox".
#pragma once

#include <string>

#include <QWidget>

class QCheckBox;

// Main queue only.
class CheckboxCell : public QWidget {
public:
    using Object = bool;
    static std::string reuseIdentifier() { return "CheckboxCell"; }
    static CheckboxCell* make() { return new CheckboxCell; }
    // The room left of the box: the box is centred in what remains of the cell.
    static constexpr int kLeadingInset = 8;

    explicit CheckboxCell(QWidget* parent = nullptr);
    void configure(const bool& checked);
    QCheckBox* checkboxButton() const { return m_checkboxButton; }

private:
    QCheckBox* m_checkboxButton;
};
