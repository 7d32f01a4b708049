#pragma once

#include "shell/MainWindowFixture.h"

#include "shell/MainWindow.h"
#include "shell/SettingsWindow.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/ThinScrollBarStyle.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The program's real windows over the central model of fakes on the test session's display: the main
// window on any of its screens, the settings window and the floating bar.
class ScreensFixture : public MainWindowFixture
{
public:
    void TearDown() override
    {
        settingsWindow.reset();
        MainWindowFixture::TearDown();
    }

    void openMainWindow()
    {
        window = std::make_unique<MainWindow>(*model, clock);
        window->resize(MainWindow::defaultSize);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void openSettings()
    {
        settingsWindow = std::make_unique<SettingsWindow>(*model, clock);
        settingsWindow->open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(settingsWindow.get()));
    }

    // Every scroll bar of every window shown is the kit's thin one, never the desktop style's bar with
    // its arrow buttons.
    static void expectThinScrollBars(const char* screen)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) {
                continue;
            }
            for (QScrollBar* bar : top->findChildren<QScrollBar*>()) {
                EXPECT_EQ(bar->style(), ThinScrollBarStyle::instance())
                    << screen << ": " << bar->parentWidget()->objectName().toStdString() << " ("
                    << bar->parentWidget()->metaObject()->className() << ")";
            }
        }
    }

    void setDark(bool dark)
    {
        appearance->setColorScheme(dark ? AppearanceSource::ColorScheme::dark : AppearanceSource::ColorScheme::light);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<SettingsWindow> settingsWindow;
};
