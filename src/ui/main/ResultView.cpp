/*
 * Shows the session's last result in a modal sheet whose texts and height are set by refresh(),
 * once from the constructor and again on each lastResultChanged. The texts belong to the dictation
 * session; the labels hold only what the latest refresh() put there, and copying goes back to the
 * session. "Done", Escape and close() all end in done(), which restores the copy button and clears
 * the session's showLastResult flag, so the sheet and the flag go down together whichever side
 * starts.
 */
#include "ui/main/ResultView.h"

#include "core/InputTargetLanguages.h"
#include "dictation/AppModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Card.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThinScrollBarStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr int padding = 28;
constexpr int sectionSpacing = 20;
constexpr int cardSpacing = 14;
constexpr qreal resultViewTitlePixels = 21;
constexpr qreal cardTitlePixels = 13;
constexpr qreal textPixels = 16;
// Keeps the button at least 94 wide when "Copied" takes the place of the longer label.
constexpr int copyMinimumWidth = 94;

} // namespace

ResultView::ResultView(AppModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Your last dictation"));
    KitPainting::followEnvironment(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(sectionSpacing);

    auto* header = new QHBoxLayout;
    auto* title =
        new KitLabel(tr("Your last dictation"), resultViewTitlePixels, QFont::DemiBold, KitLabel::Ink::primary, this);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    title->setFont(titleFont);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // Escape reaches the dialog's reject(), which closes it as "Done" does.
    m_done = new ActionButton(InputTargetLanguages::done(), /*prominent*/ false, ActionButton::Role::cancel, this);
    m_done->setObjectName(QStringLiteral("resultDone"));
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(m_done, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("resultScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(m_scroll);
    // The content takes the viewport's width, so the labels wrap instead of running out sideways,
    // where no scroll bar is offered.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(cardSpacing);
    m_original = makeCard(tr("Original"));
    m_output = makeCard(tr("Output"));
    cards->addWidget(m_original.card);
    cards->addWidget(m_output.card);
    // Takes up the spare height, so short texts leave the cards at the top instead of stretching
    // them.
    cards->addStretch(1);
    m_scroll->setWidget(content);
    // The scroll area fills its widget by default; the sheet's background shows through instead.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_copy = new ActionButton(tr("Copy output"), /*prominent*/ true, ActionButton::Role::none, this);
    m_copy->setObjectName(QStringLiteral("resultCopy"));
    m_copy->setLeadingSymbol(QStringLiteral("doc.on.doc"));
    m_copy->setMinimumWidth(copyMinimumWidth);
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        m_model.dictation()->copyLastText();
        showCopied();
    });
    footer->addWidget(m_copy);
    column->addLayout(footer);

    connect(m_model.dictation(), &DictationSession::lastResultChanged, this, &ResultView::refresh);
    KitPainting::inkStockControls(this);
    // Fills the labels and sets the size before the first showing; the sheet is not visible yet,
    // so the close() branch cannot be taken here.
    refresh();
}

// Builds a caption over a wrapping, selectable text that stays empty until refresh() fills it. The
// card has no parent until the constructor adds it to the layout of the scrolled content. That has
// to happen before refresh() calls setVisible(true), which would otherwise open the card as a
// window of its own.
ResultView::Entry ResultView::makeCard(const QString& title)
{
    Entry entry;
    entry.card = new Card;
    entry.title = new KitLabel(title, cardTitlePixels, QFont::DemiBold, KitLabel::Ink::secondary, entry.card);
    entry.title->setObjectName(QStringLiteral("resultCardTitle"));
    entry.text = new KitLabel(QString(), textPixels, QFont::Normal, KitLabel::Ink::primary, entry.card);
    entry.text->setObjectName(QStringLiteral("resultCardText"));
    entry.text->setWordWrap(true);
    entry.text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    entry.text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    entry.card->contentLayout()->addWidget(entry.title);
    entry.card->contentLayout()->addWidget(entry.text);
    return entry;
}

// Only the sum is clamped, not the single texts. Two different texts measuring 40 each give 204 +
// 2 × (54 + 76) = 464; one text of 20 gives 204 + 27 + 76 = 307, which is raised to 310.
int ResultView::sheetHeight(const QString& transcript, const QString& text)
{
    QStringList measured;
    // Equal texts count once, because refresh() hides the original's card in that case.
    if (transcript != text) {
        measured.append(transcript);
    }
    measured.append(text);
    const QFontMetricsF metrics(KitPainting::font(textPixels));
    // The box has no practical limit in height, so only its width shapes the wrapped text.
    const QRectF box(0, 0, measureWidth, std::numeric_limits<qreal>::max());
    qreal height = 204;
    for (const QString& each : measured) {
        height += 1.35 * metrics.boundingRect(box, Qt::TextWordWrap, each).height() + 76;
    }
    return int(std::clamp(height, qreal(minimumHeight), qreal(maximumHeight)));
}

// Closes only a visible sheet. While hidden it carries on even with the flag down, so the texts
// and the size are ready before the next showing.
void ResultView::refresh()
{
    // Another part of the program may close the sheet by clearing the flag.
    if (!m_model.dictation()->showLastResult() && isVisible()) {
        // Leads through reject() to done(), which finds the flag already cleared and leaves it
        // alone.
        close();
        return;
    }
    const QString text = m_model.dictation()->lastText();
    const QString transcript = m_model.dictation()->lastTranscript();
    const bool differs = transcript != text;
    m_original.card->setVisible(differs);
    // An empty transcript beside a non-empty output counts as different, so the card stays and
    // says that the original is missing.
    m_original.text->setText(transcript.isEmpty() ? tr("Original unavailable") : transcript);
    m_output.text->setText(text);
    setFixedSize(sheetWidth, sheetHeight(transcript, text));
}

// No timer is involved: the button keeps this look until done() restores it.
void ResultView::showCopied()
{
    m_copy->setText(tr("Copied"));
    m_copy->setLeadingSymbol(QStringLiteral("checkmark"));
}

// The base class hides the sheet first. If clearing the flag then brings refresh() back in,
// isVisible() is already false and close() is not called a second time.
void ResultView::done(int result)
{
    QDialog::done(result);
    // The next presentation starts from "Copy output".
    m_copy->setText(tr("Copy output"));
    m_copy->setLeadingSymbol(QStringLiteral("doc.on.doc"));
    if (m_model.dictation()->showLastResult()) {
        m_model.dictation()->setShowLastResult(false);
    }
}

void ResultView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::color(Palette::Entry::pageBackground, appearanceOf(this)));
}
