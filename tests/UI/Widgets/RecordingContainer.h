// The main container as the window flows see it in tests: the screen it holds, whether it says it is
// shown, and how often it was closed.
#pragma once

#include <optional>

#include <QWidget>

#include "UI/Kit/Presentation/QtRootUIContainer.h"

class RecordingContainer final : public QtRootUIContainer {
public:
    enum class Shown { no, yes };
    explicit RecordingContainer(QWidget* content, Shown shown = Shown::no) : m_content(content), m_shown(shown) {}
    bool isShown() const override { return m_shown == Shown::yes; }
    void show(const std::optional<ScreenRect>&) override {}
    void close() override { ++closed; }
    QWidget* window() const override { return m_content->window(); }
    QWidget* contentViewController() const override { return m_content; }
    int closed = 0;

private:
    QWidget* m_content;
    Shown m_shown;
};
