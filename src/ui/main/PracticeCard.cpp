/*
 * Lets the user dictate or type into a practice editor whose text lives in the dictation session.
 * Text travels both ways: typing goes through editorTextChanged() to the session, and the
 * session's changes come back through practiceTextChanged(), with m_applying keeping the second
 * from setting off the first. The phase, the signed-in user and the last result lead to refresh(),
 * which sets the button, the row beside it and, by repainting, the border.
 */
#include "ui/main/PracticeCard.h"

#include "dictation/AppModel.h"
#include "ui/dictation/LinkButton.h"
#include "ui/dictation/PlainTextField.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/FollowedText.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/LanguageChooser.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PopoverFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int languageRowPadding = 18;
constexpr qreal rowTextPixels = 14;
constexpr qreal actionTextPixels = 13;
// The placeholder sits 29 from the leading edge and 27 from the top, a little inside the editor's
// 24 on every side.
constexpr int placeholderLeading = 29 - PracticeCard::padding;
// With the padding of 24 already given by the layout, 3 remains here and 5 for the leading edge.
constexpr int placeholderTop = 27 - PracticeCard::padding;

} // namespace

PracticeCard::PracticeCard(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("practiceCard"));
    KitPainting::followEnvironment(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* languageRow = new QHBoxLayout;
    languageRow->setContentsMargins(padding, languageRowPadding, padding, languageRowPadding);
    languageRow->addWidget(new KitLabel(tr("Write in"), rowTextPixels, QFont::Normal, KitLabel::Ink::secondary, this),
                           0, Qt::AlignVCenter);
    languageRow->addStretch(1);
    m_language = new LanguageMenu(&m_model, false, LanguageEdits::of(&m_model), this);
    languageRow->addWidget(m_language, 0, Qt::AlignVCenter);
    column->addLayout(languageRow);

    // The placeholder lies over the editor and lets clicks through to it.
    auto* editorArea = new QGridLayout;
    editorArea->setContentsMargins(padding, padding, padding, padding);
    m_editor = new PlainTextField(editorPixels, this);
    m_editor->setObjectName(QStringLiteral("practiceEditor"));
    m_editor->setAccessibleName(tr("Practice text"));
    m_editor->setFixedHeight(editorHeight);
    editorArea->addWidget(m_editor, 0, 0);
    m_placeholder = new KitLabel(tr("Speak naturally. Make it yours."), placeholderPixels, QFont::Normal,
                                 KitLabel::Ink::secondary, this);
    m_placeholder->setObjectName(QStringLiteral("practicePlaceholder"));
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setContentsMargins(placeholderLeading, placeholderTop, placeholderLeading, 0);
    // Shares the editor's grid cell, and being created after the editor it is stacked above it.
    // The alignment keeps it at its own size in the corner instead of filling the cell.
    editorArea->addWidget(m_placeholder, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addLayout(editorArea);

    auto* actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(padding, 0, padding, padding);
    m_resultLink = new LinkButton(tr("View original & translation"), actionTextPixels, this);
    m_resultLink->setObjectName(QStringLiteral("practiceResultLink"));
    QFont linkFont = m_resultLink->font();
    linkFont.setWeight(QFont::Medium);
    m_resultLink->setFont(linkFont);
    connect(m_resultLink, &QAbstractButton::clicked, this, [this] { m_model.dictation()->setShowLastResult(true); });
    actionRow->addWidget(m_resultLink, 0, Qt::AlignVCenter);
    m_hint = new KitLabel(tr("Try it here"), actionTextPixels, QFont::Normal, KitLabel::Ink::secondary, this);
    m_hint->setObjectName(QStringLiteral("practiceHint"));
    actionRow->addWidget(m_hint, 0, Qt::AlignVCenter);
    actionRow->addStretch(1);
    m_dictation = new ActionButton(tr("Try dictation"), /*prominent*/ true, ActionButton::Role::none, this);
    m_dictation->setObjectName(QStringLiteral("practiceDictation"));
    connect(m_dictation, &QAbstractButton::clicked, this, &PracticeCard::dictationClicked);
    actionRow->addWidget(m_dictation, 0, Qt::AlignVCenter);
    column->addLayout(actionRow);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &PracticeCard::editorTextChanged);
    connect(m_model.dictation(), &DictationSession::practiceTextChanged, this, &PracticeCard::practiceTextChanged);
    connect(m_model.dictation(), &DictationSession::phaseChanged, this, &PracticeCard::refresh);
    connect(m_model.account(), &AccountSession::userIDChanged, this, &PracticeCard::refresh);
    connect(m_model.dictation(), &DictationSession::lastResultChanged, this, &PracticeCard::refresh);
    // Takes over text the session may already hold. The placeholder, the button and the result
    // link likewise have no state until these two calls.
    practiceTextChanged();
    refresh();
}

QColor PracticeCard::borderColor() const
{
    const Appearance a = appearanceOf(this);
    // The accent marks a listening session; any other phase gets the plain hairline.
    QColor color =
        m_model.dictation()->phase() == DictationPhase::listening ? Palette::accent(a) : Palette::hairline(a);
    // Multiplies instead of setting, so a colour that is already translucent stays proportionally
    // fainter: an alpha of 0.5 under an opacity of 0.4 would give 0.2.
    color.setAlphaF(color.alphaF() * borderOpacity);
    return color;
}

void PracticeCard::practiceTextChanged()
{
    // Changing the editor's text emits textChanged synchronously, which reaches
    // editorTextChanged() before apply() returns. The flag marks that change as the session's own,
    // so it is not written back to the session as if the user had typed it. It must be cleared
    // right after, or typing would no longer reach the session.
    m_applying = true;
    FollowedText::apply(*m_editor, m_model.dictation()->practiceText());
    m_applying = false;
    // A single space is text: the placeholder goes with the first character of any kind.
    m_placeholder->setVisible(m_model.dictation()->practiceText().isEmpty());
}

void PracticeCard::editorTextChanged()
{
    // Reached with the flag set only from within practiceTextChanged(), which updates the
    // placeholder itself.
    if (m_applying) {
        return;
    }
    m_model.dictation()->setPracticeText(m_editor->toPlainText());
    // Asks the session instead of the editor, so it has to follow setPracticeText(); both handlers
    // then judge the placeholder by the same text.
    m_placeholder->setVisible(m_model.dictation()->practiceText().isEmpty());
}

void PracticeCard::refresh()
{
    const DictationPhase phase = m_model.dictation()->phase();
    const bool listening = phase == DictationPhase::listening;
    // Listening is left out on purpose, as the button must stay usable to finish. Signed in and
    // listening gives an enabled "Finish"; preparing or processing gives a disabled "Try
    // dictation"; without a user the button is off in every phase.
    const bool working = phase == DictationPhase::preparing || phase == DictationPhase::processing;
    m_dictation->setText(listening ? tr("Finish") : tr("Try dictation"));
    m_dictation->setLeadingSymbol(listening ? QStringLiteral("checkmark") : QStringLiteral("mic.fill"));
    m_dictation->setEnabled(m_model.account()->userID().has_value() && !working);
    // The link and the hint take turns in the same place: exactly one of them is set visible,
    // depending on whether there is a last text to look at.
    const bool hasResult = !m_model.dictation()->lastText().isEmpty();
    m_resultLink->setVisible(hasResult);
    m_hint->setVisible(!hasResult);
    // The border's colour depends on the phase but is worked out only while painting, so a repaint
    // has to be requested.
    update();
}

void PracticeCard::dictationClicked()
{
    // Decides by the phase at the moment of the click and not by the button's label. Every phase
    // but listening leads to a start; refresh() disables the button while preparing or processing,
    // so clicks do not get here from those.
    if (m_model.dictation()->phase() == DictationPhase::listening) {
        m_model.dictation()->finishDictation();
    } else {
        m_model.dictation()->startDictation(true);
    }
}

void PracticeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, Palette::surface(a));
    // Drawn after the fill, which would otherwise cover it, and kept inside the shape so that the
    // widget's edge does not clip the line.
    KitPainting::strokeInside(painter, shape, cornerRadius, 1.0, borderColor());
}
