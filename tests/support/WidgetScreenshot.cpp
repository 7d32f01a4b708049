/*
 * Paints the widget's children over a chosen colour, saves the picture as a PNG and returns it, so
 * the pixels a test probes are those in the file.
 */
#include "support/WidgetScreenshot.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

QImage takeScreenshot(QWidget& widget, const QString& name, const QColor& background)
{
    // Layouts and pending repaints settle first, as on screen.
    widget.ensurePolished();
    QApplication::processEvents();
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(background);
    // DrawChildren without DrawWindowBackground keeps Qt from painting a window background over
    // the fill.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    QString folder = qEnvironmentVariable("QUIBREL_SCREENSHOTS");
    if (folder.isEmpty()) {
        folder = QDir::current().filePath(QStringLiteral("screenshots"));
    }
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    return image;
}
