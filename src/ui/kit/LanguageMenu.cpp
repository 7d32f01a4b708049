/*
 * Paints the language button by hand and runs the popover in which a language is chosen. The label
 * is read from the model whenever it is needed; the model's signals only call refresh(), which
 * updates what depends on it. A click leads to open(), which shows a chooser, and its answer to
 * choose(), which passes the edit on and closes the popover. m_choosing prevents a second popover
 * and, in the compact form, is mirrored to the bar. disappeared() undoes all this when the button
 * is hidden or destroyed.
 */
#include "ui/kit/LanguageMenu.h"

#include "core/InputLanguages.h"
#include "dictation/AppModel.h"
#include "ui/kit/ControlGlass.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/Symbols.h"

#include <QPainter>

#include <cmath>

namespace {

bool dictating(DictationPhase phase)
{
    return phase == DictationPhase::preparing || phase == DictationPhase::listening ||
           phase == DictationPhase::processing;
}

QFont labelFont()
{
    return KitPainting::font(LanguageMenu::textPixels, QFont::Medium);
}

constexpr int globeWidth = 14;
constexpr int chevronWidth = 10;

} // namespace

void LanguageControlSurface::paint(QPainter& painter, const QRectF& rect, bool enabled, bool hovered, bool pressed,
                                   const QWidget* widget) const
{
    if (compact) {
        return;
    }
    const KitEnvironment& environment = KitEnvironment::current();
    ControlGlass glass{cornerRadius, std::nullopt, true};
    glass.paint(
        painter, rect,
        {appearanceOf(widget), environment.glassLook(), environment.reduceTransparency(), enabled, hovered, pressed});
}

LanguageMenu::LanguageMenu(AppModel* model, bool compact, LanguageEdits edits, QWidget* parent)
    : QAbstractButton(parent), m_model(model), m_compact(compact), m_edits(std::move(edits))
{
    ReturnKeyClick::install(this);
    setObjectName(QStringLiteral("outputLanguage"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setFont(labelFont());
    connect(this, &QAbstractButton::clicked, this, &LanguageMenu::open);
    // Without a model nothing is connected, and the refresh() below leaves the button disabled
    // with an empty label.
    if (m_model) {
        connect(m_model->dictation(), &DictationSession::phaseChanged, this, &LanguageMenu::refresh);
        connect(m_model->account(), &AccountSession::userIDChanged, this, &LanguageMenu::refresh);
        // Both forms name the output language in effect, which the label follows.
        connect(m_model, &AppModel::outputLanguageLabelChanged, this, &LanguageMenu::refresh);
    }
    KitPainting::followEnvironment(this);
    refresh();
}

// Once the base class destructor runs, a hide event no longer reaches this class, so the clean-up
// is done here. If the menu was hidden before, the call does nothing.
LanguageMenu::~LanguageMenu()
{
    disappeared();
}

QString LanguageMenu::labelText() const
{
    if (!m_model) {
        return QString();
    }
    if (m_compact) {
        return m_model->outputLanguageLabel();
    }
    return InputLanguages::displayName(m_model->outputLanguage().tag);
}

// Everything but the text: 24 + 14 + 8 + 8 + 10 = 64 in the regular form, 8 + 10 = 18 in the
// compact one.
int LanguageMenu::fixedWidth() const
{
    return horizontalPadding() * 2 + (m_compact ? 0 : globeWidth + spacing) + spacing + chevronWidth;
}

QSize LanguageMenu::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Rounded up with one pixel to spare, so a text 52.3 wide gets 54. paintEvent() measures in
    // whole pixels and might otherwise cut a label that was given its full size.
    return {fixedWidth() + int(std::ceil(metrics.horizontalAdvance(labelText()))) + 1,
            verticalPadding * 2 + int(std::ceil(metrics.height()))};
}

// Leaves no room for the text, so a narrow layout can squeeze the label away while the symbols
// keep their place.
QSize LanguageMenu::minimumSizeHint() const
{
    return {fixedWidth(), sizeHint().height()};
}

void LanguageMenu::refresh()
{
    setEnabled(m_model && m_model->account()->userID() && !dictating(m_model->dictation()->phase()));
    setAccessibleName(labelText());
    // A new label may have another length, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

void LanguageMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    LanguageControlSurface{m_compact}.paint(painter, QRectF(rect()), isEnabled(), m_hovered, isDown(), this);

    const Appearance a = appearanceOf(this);
    QColor ink = m_compact ? QColor(Qt::white) : Palette::primary(a);
    if (!isEnabled()) {
        ink.setAlphaF(ink.alphaF() * 0.45f);
    }
    const QFontMetrics metrics(labelFont());
    const int free = std::max(0, width() - fixedWidth());
    const QString text = metrics.elidedText(labelText(), Qt::ElideRight, free);
    // The content keeps its natural width, centred when the menu is given more.
    const int content = fixedWidth() - horizontalPadding() * 2 + metrics.horizontalAdvance(text);
    // In the regular form at width 200 with a text of 60, the content is 64 - 24 + 60 = 100 and
    // starts at 50: globe at 50, text at 72, chevron from 140 to 150. When space is short, the
    // padding is the lower bound.
    int x = std::max(horizontalPadding(), (width() - content) / 2);
    if (!m_compact) {
        Symbols::paint(painter, QRectF(x, 0, globeWidth, height()), "globe"_symbol, globePixels, ink);
        x += globeWidth + spacing;
    }
    painter.setFont(labelFont());
    painter.setPen(ink);
    const int textWidth = metrics.horizontalAdvance(text);
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    x += textWidth + spacing;
    Symbols::paint(painter, QRectF(x, 0, chevronWidth, height()), "chevron.down"_symbol, chevronPixels, ink);
    KitPainting::focusRing(painter, this, height() / 2.0);
}

void LanguageMenu::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void LanguageMenu::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void LanguageMenu::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    m_onScreen = true;
}

void LanguageMenu::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    disappeared();
}

void LanguageMenu::open()
{
    if (m_choosing || !isEnabled() || !m_model) {
        return;
    }
    // The callback lives in the chooser, so it holds a guarded pointer and does nothing if the
    // menu is gone by then.
    QPointer<LanguageMenu> self(this);
    auto* chooser = new LanguageChooser(m_model, m_edits, [self](const std::optional<QString>& code) {
        if (self) {
            self->choose(code);
        }
    });
    m_popover = new PopoverFrame(chooser, this);
    m_popover->setObjectName(QStringLiteral("outputLanguagePopover"));
    if (m_compact) {
        forceAppearance(m_popover, Appearance::dark);
    }
    connect(m_popover, &PopoverFrame::dismissed, this, [this] { setChoosing(false); });
    // Set before the popover is shown, so that the bar already knows of it when it appears.
    setChoosing(true);
    m_popover->showAt(this, m_compact ? PopoverFrame::Edge::bottom : PopoverFrame::Edge::top);
}

void LanguageMenu::choose(const std::optional<QString>& code)
{
    const auto edit = m_edits.setOutputLanguage;
    if (edit) {
        edit(code);
    }
    if (m_popover) {
        m_popover->close();
    }
    // Closing may have reset this through the dismissed signal already; setChoosing() ignores the
    // repetition.
    setChoosing(false);
}

// Only a real change gets through, so the bar hears of each opening and closing once.
void LanguageMenu::setChoosing(bool choosing)
{
    if (choosing == m_choosing) {
        return;
    }
    m_choosing = choosing;
    if (m_compact && m_model) {
        m_model->bar()->setBarPopoverPresented(choosing);
    }
}

void LanguageMenu::disappeared()
{
    // Hiding and destruction both lead here, and only the first call after the menu was shown has
    // anything to do.
    if (!m_onScreen) {
        return;
    }
    m_onScreen = false;
    if (m_popover) {
        // Closing reports the dismissal, which the popover must not send to a menu being torn down.
        disconnect(m_popover, nullptr, this, nullptr);
        m_popover->close();
    }
    m_choosing = false;
    if (m_compact && m_model) {
        m_model->bar()->setBarPopoverPresented(false);
        // Passes the bar its own current value, after the popover flag is cleared, so that the
        // hover is judged with the popover gone.
        m_model->bar()->setBarHovered(m_model->bar()->barHovered());
    }
}
