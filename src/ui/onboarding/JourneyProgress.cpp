/*
 * Paints a row of capsules and reports the same index and count as one accessible value.
 * setProgress() stores both, then asks for new geometry, a repaint and an accessibility update;
 * rowWidth() serves both the size hint and the centring while painting, so the two agree.
 */
#include "ui/onboarding/JourneyProgress.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/OneAccessibleElement.h"
#include "ui/onboarding/OnboardingPalette.h"

#include <QAccessible>
#include <QLocale>
#include <QPainter>

#include <algorithm>

JourneyProgress::JourneyProgress(int index, int count, QWidget* parent) : QWidget(parent)
{
    // One element for the whole row, its dots unexposed.
    OneAccessibleElement::install<JourneyProgress, QAccessible::ProgressBar>();
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Setup progress"));
    setProgress(index, count);
    KitPainting::followEnvironment(this);
}

void JourneyProgress::setProgress(int index, int count)
{
    m_index = index;
    m_count = std::max(0, count);
    updateGeometry();
    update();
    // Sent after the members are set, because accessibleValue() reads them; the text is not built
    // when no assistive technology is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, accessibleValue());
        QAccessible::updateAccessibility(&event);
    }
}

QString JourneyProgress::accessibleValue() const
{
    // The text table keeps the printf form; the numbers go in here, in the locale's integer style.
    QString text = tr("%lld / %lld");
    const QLocale locale;
    // The index counts from 0, so it is widened and then raised by one: index 2 of 6 reads 3 / 6.
    for (const qlonglong number : {qlonglong(m_index) + 1, qlonglong(m_count)}) {
        // Each replacement removes a placeholder, so the next search finds the following one. A
        // translation with fewer placeholders ends the loop early.
        const qsizetype at = text.indexOf(QLatin1String("%lld"));
        if (at < 0) {
            break;
        }
        text.replace(at, 4, locale.toString(number));
    }
    return text;
}

int JourneyProgress::rowWidth() const
{
    if (m_count == 0) {
        return 0;
    }
    const bool hasCurrent = m_index >= 0 && m_index < m_count;
    // With 6 steps and a current one in range: 72 + 16 + 30 = 118. An index outside the range adds
    // no extra width.
    return m_count * dotWidth + (hasCurrent ? currentWidth - dotWidth : 0) + (m_count - 1) * spacing;
}

QSize JourneyProgress::sizeHint() const
{
    return {rowWidth(), dotHeight};
}

void JourneyProgress::paintEvent(QPaintEvent*)
{
    if (m_count == 0) {
        return;
    }
    QPainter painter(this);
    const Appearance appearance = appearanceOf(this);
    const QColor done = OnboardingPalette::blue();
    const QColor ahead = Palette::primary(appearance, 0.09);
    qreal x = (width() - rowWidth()) / 2.0;
    const qreal y = (height() - dotHeight) / 2.0;
    for (int i = 0; i < m_count; ++i) {
        const qreal w = i == m_index ? currentWidth : dotWidth;
        // An index of -1 leaves every capsule faint, and one at or past the count turns them all
        // blue.
        KitPainting::fillRounded(painter, QRectF(x, y, w, dotHeight), dotHeight / 2.0, i <= m_index ? done : ahead);
        x += w + spacing;
    }
}
