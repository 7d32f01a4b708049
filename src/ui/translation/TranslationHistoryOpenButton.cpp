/*
 * Paints one saved translation as a button: the texts are drawn by hand, while the mode's tile is
 * a child widget placed beside them. setRecord flattens the record into cached strings, and both
 * the size hints and the painting go by these, so the height asked of the layout matches the stack
 * drawn. When KitEnvironment reports a change, the tile is rebuilt and the text repainted, since
 * both take their colours from the current appearance.
 */
#include "ui/translation/TranslationHistoryOpenButton.h"

#include "ui/kit/FeatureIcon.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/ShortDateTime.h"
#include "ui/kit/TranslationModeLook.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// The tertiary foreground of the date.
QColor tertiary(Appearance appearance)
{
    // The fourth number is alpha out of 255: 64 is about 25 percent white and 66 about 26 percent
    // black, so the date blends with the surface beneath.
    return appearance == Appearance::dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 66);
}

int lineHeight(qreal pixels, QFont::Weight weight)
{
    return QFontMetrics(KitPainting::font(pixels, weight)).height();
}

// `text` on one line: every line break (a CR LF pair counting as one) becomes a space.
QString oneLine(const QString& text)
{
    QString line = text;
    // The pair has to go first: "a\r\nb" becomes "a b" here, while the loop below, which swaps one
    // character for one space, would leave two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : line) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        // Unicode's own breaks: next line, line separator and paragraph separator.
        case 0x0085:
        case 0x2028:
        case 0x2029:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return line;
}

} // namespace

TranslationHistoryOpenButton::TranslationHistoryOpenButton(const TranslationRecord& record, QWidget* parent)
    : QAbstractButton(parent), m_mode(record.mode)
{
    ReturnKeyClick::install(this);
    setObjectName(QStringLiteral("history-open"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reached with the keyboard; a click opens the record without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    setRecord(record);
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, [this] {
        refreshIcon();
        update();
    });
}

void TranslationHistoryOpenButton::setRecord(const TranslationRecord& record)
{
    // Compared before m_mode is overwritten. The constructor has already set m_mode from the same
    // record, so the null icon is what makes the first call build a tile.
    const bool modeChanged = m_icon == nullptr || record.mode != m_mode;
    m_mode = record.mode;
    m_title = oneLine(record.title);
    m_hasLine = !record.lines.isEmpty();
    // first() needs a non-empty list, so a record without lines leaves the text empty and
    // m_hasLine drops its row.
    m_line = m_hasLine ? oneLine(record.lines.first().translated) : QString();
    m_date = ShortDateTime::text(record.date);
    setAccessibleName(m_title);
    setAccessibleDescription(m_hasLine ? m_line + QLatin1Char('\n') + m_date : m_date);
    if (modeChanged) {
        refreshIcon();
    }
    // The height hint changes when a record gains its first line or loses its last.
    updateGeometry();
    update();
}

QString TranslationHistoryOpenButton::elided(const QString& text, const QFont& font, int width)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

int TranslationHistoryOpenButton::textHeight() const
{
    // Must add up the same rows and gaps as paintEvent: two rows and one gap of 7, or three rows
    // and two gaps with a line.
    int height = lineHeight(titlePixels, QFont::DemiBold) + textSpacing + lineHeight(datePixels, QFont::Normal);
    if (m_hasLine) {
        height += textSpacing + lineHeight(linePixels, QFont::Normal);
    }
    return height;
}

QSize TranslationHistoryOpenButton::sizeHint() const
{
    return {int(iconSize) + iconSpacing + 240, std::max(int(iconSize), textHeight())};
}

QSize TranslationHistoryOpenButton::minimumSizeHint() const
{
    return {int(iconSize) + iconSpacing, std::max(int(iconSize), textHeight())};
}

QRect TranslationHistoryOpenButton::textRect() const
{
    // 42 + 16 = 58 pixels go to the tile and its gap, so a button 300 wide leaves 242 for text.
    // visualRect mirrors the result in right-to-left layouts.
    const int leading = int(iconSize) + iconSpacing;
    const int height = textHeight();
    return QStyle::visualRect(layoutDirection(), rect(),
                              QRect(leading, (this->height() - height) / 2, std::max(0, width() - leading), height));
}

void TranslationHistoryOpenButton::refreshIcon()
{
    delete m_icon;
    const TranslationModeLook look = TranslationModeLook::of(m_mode, appearanceOf(this));
    m_icon = new FeatureIcon(look.symbol, look.tint, iconSize, Qt::white, this);
    m_icon->setObjectName(QStringLiteral("history-mode-icon"));
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeIcon();
    // A child added to a parent that is already visible stays hidden until shown.
    m_icon->show();
}

void TranslationHistoryOpenButton::placeIcon()
{
    const QRect box(0, (height() - int(iconSize)) / 2, int(iconSize), int(iconSize));
    m_icon->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
}

void TranslationHistoryOpenButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeIcon();
}

void TranslationHistoryOpenButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // A change of direction need not resize the button, so the tile is moved here; the text finds
    // its side at the next paint.
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeIcon();
    }
}

void TranslationHistoryOpenButton::paintEvent(QPaintEvent*)
{
    const Appearance appearance = appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A plain button: while it cannot act its content fades; pressed, it dims.
    painter.setOpacity(Palette::controlOpacity(isEnabled(), isDown()));
    const QRect box = textRect();
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignTop;
    int y = box.top();
    // Each call draws at y and moves it down by the row's height and gap, so the order of the
    // calls is the order on screen.
    const auto draw = [&](const QString& text, qreal pixels, QFont::Weight weight, const QColor& color) {
        const QFont font = KitPainting::font(pixels, weight);
        const QFontMetrics metrics(font);
        painter.setFont(font);
        painter.setPen(color);
        const QRect line(box.left(), y, box.width(), metrics.height());
        painter.drawText(line, int(align) | Qt::TextSingleLine, elided(text, font, box.width()));
        y += metrics.height() + textSpacing;
    };
    draw(m_title, titlePixels, QFont::DemiBold, Palette::primary(appearance));
    if (m_hasLine) {
        draw(m_line, linePixels, QFont::Normal, Palette::secondary(appearance));
    }
    draw(m_date, datePixels, QFont::Normal, tertiary(appearance));

    KitPainting::focusRing(painter, this, 10);
}
