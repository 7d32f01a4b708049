// The yardstick of the application start benchmark: a bare Qt Widgets program that shows a window and
// a tray icon with a small menu, and does nothing else.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1000, 730);
    window.show();

    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(8, 4, 4, 24, Qt::black);
    painter.fillRect(20, 10, 4, 12, Qt::black);
    painter.end();

    QMenu menu;
    menu.addAction(QStringLiteral("Open"), &window, &QWidget::show);
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setContextMenu(&menu);
    tray.show();
    return app.exec();
}
