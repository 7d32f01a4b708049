#include "ui/dictation/ShortcutKeyCard.h"

#include "ui/dictation/JourneyShortcutStep.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QFont fnFont()
{
    return KitPainting::font(ShortcutKeyCard::fnPixels, QFont::Medium);
}

QFont labelFont()
{
    return KitPainting::font(ShortcutKeyCard::labelPixels, QFont::Medium);
}

} // namespace

ShortcutKeyCard::ShortcutKeyCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("journey-key-card"));
    setAccessibleName(JourneyShortcutStep::keysLabel(m_choice));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KitPainting::followEnvironment(this);
}

void ShortcutKeyCard::setChoice(ShortcutChoice choice)
{
    if (m_choice == choice) {
        return;
    }
    m_choice = choice;
    setAccessibleName(JourneyShortcutStep::keysLabel(choice));
    updateGeometry();
    update();
}

void ShortcutKeyCard::setDetected(bool detected)
{
    if (m_detected == detected) {
        return;
    }
    m_detected = detected;
    update();
}

QColor ShortcutKeyCard::borderColor() const
{
    const Appearance a = appearanceOf(this);
    return m_detected ? Palette::accent(a) : Palette::hairline(a);
}

QSize ShortcutKeyCard::contentSize() const
{
    if (m_choice == ShortcutChoice::fn) {
        const QFontMetricsF metrics(fnFont());
        const qreal width = metrics.horizontalAdvance(QStringLiteral("Fn")) + spacing + globePixels;
        return {int(std::ceil(width)), int(std::ceil(std::max<qreal>(metrics.height(), globePixels)))};
    }
    const QFontMetricsF metrics(labelFont());
    return {int(std::ceil(metrics.horizontalAdvance(JourneyShortcutStep::keysLabel(m_choice)))),
            int(std::ceil(metrics.height()))};
}

QSize ShortcutKeyCard::sizeHint() const
{
    return contentSize() + QSize(2 * margin, 2 * margin);
}

void ShortcutKeyCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance a = appearanceOf(this);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, Palette::surface(a));
    KitPainting::strokeInside(painter, shape, cornerRadius, borderWidth, borderColor());

    const QSize content = contentSize();
    const QRectF box(QPointF((width() - content.width()) / 2.0, (height() - content.height()) / 2.0), content);
    painter.setPen(Palette::primary(a));
    if (m_choice == ShortcutChoice::fn) {
        const QString fn = QStringLiteral("Fn");
        painter.setFont(fnFont());
        const qreal fnWidth = QFontMetricsF(fnFont()).horizontalAdvance(fn);
        painter.drawText(QRectF(box.left(), box.top(), fnWidth + 1, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fn);
        const QRectF globe(box.left() + fnWidth + spacing, box.top(), globePixels, box.height());
        Symbols::paint(painter, globe, "globe"_symbol, globePixels, Palette::primary(a));
        return;
    }
    painter.setFont(labelFont());
    painter.drawText(box.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     JourneyShortcutStep::keysLabel(m_choice));
}
