#include "support/FocusedTestWindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>

FocusedTestWindow::FocusedTestWindow()
{
    setObjectName(QStringLiteral("focusedTestWindow"));
    setWindowTitle(QStringLiteral("Quibrel test window"));
    setFocusPolicy(Qt::StrongFocus);
    resize(320, 200);
}

bool FocusedTestWindow::showFocused()
{
    show();
    raise();
    activateWindow();
    setFocus();
    return QTest::qWaitFor([this] { return isActiveWindow() && hasFocus(); }, 5000);
}

bool FocusedTestWindow::waitForKey(int key, int milliseconds)
{
    return QTest::qWaitFor([this, key] { return m_keys.contains(key); }, milliseconds);
}

void FocusedTestWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Shift:
    case Qt::Key_CapsLock:
        break;
    default:
        m_keys.append(event->key());
    }
    event->accept();
}
