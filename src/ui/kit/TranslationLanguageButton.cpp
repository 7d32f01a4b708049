/*
 * Shows a language choice as a labelled button and lets the user change it. A click opens a
 * popover with a LanguageList; its callback reaches choose(), which turns the picked code back
 * into the catalogue's spelling, stores it, reports it and closes the popover. The size hints and
 * the painting measure with the same fonts and constants, so these must change together.
 */
#include "ui/kit/TranslationLanguageButton.h"

#include "core/InputTargetLanguages.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/LanguageList.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int spacing = 10;
constexpr int lineSpacing = 3;
constexpr qreal titlePixels = 11;
constexpr qreal namePixels = 14;
constexpr qreal chevronPixels = 11;
constexpr int translationLanguageButtonChevronWidth = 12;

QFont titleFont()
{
    return KitPainting::font(titlePixels);
}

QFont nameFont()
{
    return KitPainting::font(namePixels, QFont::Medium);
}

} // namespace

TranslationLanguageButton::TranslationLanguageButton(const QString& title, const QString& selection, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_selection(selection)
{
    ReturnKeyClick::install(this);
    setAttribute(Qt::WA_Hover);
    // Tab brings the focus here, a mouse click does not.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAccessibleName();
    connect(this, &QAbstractButton::clicked, this, &TranslationLanguageButton::openList);
    KitPainting::followEnvironment(this);
}

// Emits nothing: only a choice from the list is reported, so a caller may set the selection from
// its selectionChanged() handler without a loop.
void TranslationLanguageButton::setSelection(const QString& selection)
{
    if (selection != m_selection) {
        m_selection = selection;
        updateAccessibleName();
        // The size hint is made from the name, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
}

QString TranslationLanguageButton::selectedName() const
{
    // Both sides go through the same conversion, so the comparison does not depend on the
    // catalogue's own spelling. The first match wins.
    const QString wanted = LanguageList::interfaceCode(m_selection);
    for (const auto& language : InputTargetLanguages::all()) {
        if (LanguageList::interfaceCode(language.code) == wanted) {
            return language.name;
        }
    }
    return m_selection;
}

// The fixed parts take 10 * 2 + 10 + 12 = 42 pixels of width; the rest is the longer of the two
// lines. With line heights of 14 and 17 the height is 12 + 14 + 3 + 17 = 46; with 12 and 16 it
// would be 43, and minimumHeight makes it 44.
QSize TranslationLanguageButton::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics name(nameFont());
    const int text = std::max(title.horizontalAdvance(m_title), name.horizontalAdvance(selectedName()));
    const int height = std::max(minimumHeight, verticalPadding * 2 + title.height() + lineSpacing + name.height());
    return {horizontalPadding * 2 + text + spacing + translationLanguageButtonChevronWidth, height};
}

// Leaves no room for text: the button may shrink to 42 pixels, as painting elides both lines.
QSize TranslationLanguageButton::minimumSizeHint() const
{
    return {horizontalPadding * 2 + spacing + translationLanguageButtonChevronWidth, sizeHint().height()};
}

void TranslationLanguageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = appearanceOf(this);
    const QRectF box = QRectF(rect());
    // The bordered style: a light bezel that deepens under the pointer and while pressed.
    const qreal fill = isDown() ? 0.12 : m_hovered ? 0.08 : 0.05;
    KitPainting::fillRounded(painter, box, cornerRadius, Palette::primary(a, fill));
    KitPainting::strokeInside(painter, box, cornerRadius, 1.0, Palette::primary(a, 0.12));

    const QFontMetrics title(titleFont());
    const QFontMetrics name(nameFont());
    // At a width of 200 the text gets 158 pixels and ends at 168; the chevron's box begins at 178,
    // after the spacing of 10. The lower bound keeps the width from going negative in a button
    // narrower than 42.
    const int textWidth =
        std::max(0, width() - horizontalPadding * 2 - spacing - translationLanguageButtonChevronWidth);
    const int block = title.height() + lineSpacing + name.height();
    // Centres the two lines as one block: a block of 34 in a height of 60 starts at 13.
    const int top = (height() - block) / 2;
    painter.setFont(titleFont());
    painter.setPen(Palette::secondary(a));
    painter.drawText(QRect(horizontalPadding, top, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title.elidedText(m_title, Qt::ElideRight, textWidth));
    painter.setFont(nameFont());
    painter.setPen(Palette::primary(a));
    painter.drawText(QRect(horizontalPadding, top + title.height() + lineSpacing, textWidth, name.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     name.elidedText(selectedName(), Qt::ElideRight, textWidth));
    const QRectF chevron(width() - horizontalPadding - translationLanguageButtonChevronWidth, 0,
                         translationLanguageButtonChevronWidth, height());
    Symbols::paint(painter, chevron, "chevron.down"_symbol, chevronPixels, Palette::secondary(a));
    KitPainting::focusRing(painter, this, cornerRadius);
}

void TranslationLanguageButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TranslationLanguageButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool TranslationLanguageButton::isChoosing() const
{
    // The guarded pointer is null once the popover is deleted, so an earlier popover does not
    // block the next opening.
    return m_popover && m_popover->isVisible();
}

void TranslationLanguageButton::openList()
{
    if (isChoosing()) {
        return;
    }
    // The callback may run after the button is gone; the guarded pointer then makes it do nothing.
    QPointer<TranslationLanguageButton> self(this);
    auto* list = new LanguageList(tr("Choose language"), m_selection, {}, /*allowsOriginal*/ false, {},
                                  [self](const std::optional<QString>& code) {
                                      if (self) {
                                          self->choose(code);
                                      }
                                  });
    m_popover = new PopoverFrame(list, this);
    m_popover->setObjectName(QStringLiteral("translationLanguagePopover"));
    m_popover->showAt(this, PopoverFrame::Edge::bottom);
}

// Without a code the selection stays and the popover just closes. Picking the language already
// selected does the same, with no signal.
void TranslationLanguageButton::choose(const std::optional<QString>& code)
{
    if (code) {
        // Back to the catalogue's spelling: "zh-Hans" is stored as "zh", "he" as "iw".
        QString stored = *code;
        // A code that matches no catalogue entry is kept as the list gave it.
        for (const auto& language : InputTargetLanguages::all()) {
            if (LanguageList::interfaceCode(language.code) == *code) {
                stored = language.code;
                break;
            }
        }
        if (stored != m_selection) {
            // Set before the signal, so a handler finds the new name in place and may hand the
            // same code back to setSelection() without effect.
            setSelection(stored);
            emit selectionChanged(stored);
        }
    }
    if (m_popover) {
        m_popover->close();
    }
}

void TranslationLanguageButton::updateAccessibleName()
{
    setAccessibleName(m_title + QStringLiteral(": ") + selectedName());
}
