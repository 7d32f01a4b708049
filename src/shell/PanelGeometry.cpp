#include "shell/PanelGeometry.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

QSize PanelGeometry::barSize(DictationPhase phase, bool collapsed)
{
    if (collapsed) {
        return {56, 20};
    }
    switch (phase) {
    case DictationPhase::idle:
    case DictationPhase::delivered:
        return {252, 44};
    case DictationPhase::preparing:
    case DictationPhase::listening:
        return {292, 44};
    case DictationPhase::processing:
        return {194, 44};
    case DictationPhase::needsPaste:
    case DictationPhase::failed:
        return {360, 44};
    }
    return {252, 44};
}

QRect PanelGeometry::barFrame(const QRect& available, QSize size)
{
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = available.y() + available.height() - barBottomGap - size.height();
    return {QPoint(x, y), size};
}

QString PanelGeometry::title(SubtitleLayout layout)
{
    return layout == SubtitleLayout::miniPlayer ? QCoreApplication::translate("SubtitlePanel", "Mini player")
                                                : QCoreApplication::translate("SubtitlePanel", "Floating subtitles");
}

QSize PanelGeometry::minimumSize(SubtitleLayout layout)
{
    return layout == SubtitleLayout::miniPlayer ? QSize(360, 300) : QSize(360, 200);
}

QString PanelGeometry::frameKey(SubtitleLayout layout)
{
    return layout == SubtitleLayout::miniPlayer ? QStringLiteral("Quibrel.MiniPlayer.UserFrame")
                                                : QStringLiteral("Quibrel.Subtitles.UserFrame");
}

QRect PanelGeometry::defaultSubtitleFrame(SubtitleLayout layout, std::optional<QRect> available)
{
    const QRect area = available.value_or(QRect(0, 0, 1200, 800));
    const int width = std::min(560, area.width() - 40);
    const int height = layout == SubtitleLayout::miniPlayer ? 460 : 300;
    const int x = area.x() + (area.width() - width) / 2;
    const int y = area.y() + area.height() - 70 - height;
    return {x, y, width, height};
}

std::optional<QRect> PanelGeometry::subtitleArea(const QList<QRect>& areas, const QRect& frame, QPoint pointer,
                                                 bool dragging)
{
    if (areas.isEmpty()) {
        return std::nullopt;
    }
    if (dragging) {
        for (const QRect& area : areas) {
            if (area.contains(pointer)) {
                return area;
            }
        }
    }
    qint64 largest = 0;
    QRect chosen = areas.first();
    for (const QRect& area : areas) {
        const QRect shared = area.intersected(frame);
        const qint64 size = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
        if (size > largest) {
            largest = size;
            chosen = area;
        }
    }
    return chosen;
}

QRect PanelGeometry::keptInside(const QRect& frame, const QRect& area)
{
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    const int x = std::max(area.x(), std::min(frame.x(), area.x() + area.width() - width));
    const int y = std::max(area.y(), std::min(frame.y(), area.y() + area.height() - height));
    return {x, y, width, height};
}

QString PanelGeometry::frameText(const QRect& frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> PanelGeometry::frameFromText(const QString& text)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::array<int, 4> values{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[std::size_t(i)] = parts[i].toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    if (values[2] <= 0 || values[3] <= 0) {
        return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}
