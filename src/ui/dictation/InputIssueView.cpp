/*
 * Builds the details sheet once and then keeps it in step with the model: refresh() copies the
 * current issue into the labels and buttons, at the end of construction and again whenever the
 * issue, the phase or the last result changes. The button handlers pass requests to the session or
 * the preferences and leave the resulting changes to come back through those signals; the copy
 * button alone also changes its own text. The Close button, Esc and the window frame lead to
 * done(), which clears the model's flag for the sheet. The model is held weakly and tested before
 * use.
 */
#include "ui/dictation/InputIssueView.h"

#include "dictation/AppModel.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Both texts are translated in the context of InputIssueView, since a free function has no tr() of
// its own.
QString copyTitle(bool copied)
{
    return copied ? InputIssueView::tr("Details copied") : InputIssueView::tr("Copy diagnostic details");
}

} // namespace

InputIssueView::InputIssueView(AppModel* model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("inputIssueDetails"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    // Without an issue the sheet is empty, but still a window.
    setMinimumHeight(2 * padding);
    setWindowTitle(tr("Input issue"));
    KitPainting::followEnvironment(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything visible sits in this one widget, so that refresh() can hide it in a single step.
    // The outer layout has no margins, so the padding goes with it and only the minimum height of
    // 2 × 28 = 56 px remains.
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    auto* header = new QHBoxLayout();
    auto* symbol = new SymbolView("info.circle"_symbol, 25, QSize(30, 30), KitLabel::Ink::accent, m_content);
    m_title = new KitLabel(QString(), 24, QFont::DemiBold, KitLabel::Ink::primary, m_content);
    m_title->setObjectName(QStringLiteral("inputIssueTitle"));
    m_title->setWordWrap(true);
    m_close = new SymbolButton("xmark"_symbol, 13, QSize(24, 24), tr("Close"), m_content);
    m_close->setObjectName(QStringLiteral("inputIssueClose"));
    // A tooltip that looks like markup is shown as rich text; converting it escapes the
    // characters, so a translation appears exactly as written.
    m_close->setToolTip(Qt::convertFromPlainText(tr("Close")));
    header->addWidget(symbol, 0, Qt::AlignTop);
    header->addWidget(m_title, 1, Qt::AlignTop);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_message = new KitLabel(QString(), 15, QFont::Normal, KitLabel::Ink::secondary, m_content);
    m_message->setObjectName(QStringLiteral("inputIssueMessage"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_message);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(12);
    m_primary = new ActionButton(QString(), true, ActionButton::Role::none, m_content);
    m_primary->setObjectName(QStringLiteral("inputIssuePrimaryAction"));
    m_viewResult = new ActionButton(tr("View result"), false, ActionButton::Role::none, m_content);
    m_viewResult->setObjectName(QStringLiteral("inputIssueViewResult"));
    actions->addWidget(m_primary);
    actions->addWidget(m_viewResult);
    actions->addStretch(1);
    column->addLayout(actions);

    // The divider is drawn by the sheet over this strip.
    m_divider = new QWidget(m_content);
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);

    auto* support = new QHBoxLayout();
    m_copy = new LinkButton(copyTitle(false), 13, m_content);
    m_copy->setObjectName(QStringLiteral("inputIssueCopyDetails"));
    m_contact = new LinkButton(tr("Contact support"), 13, m_content);
    m_contact->setObjectName(QStringLiteral("inputIssueContactSupport"));
    support->addWidget(m_copy);
    support->addStretch(1);
    support->addWidget(m_contact);
    column->addLayout(support);

    auto* note = new KitLabel(tr("Diagnostics include only app and system versions, the error category and the failed "
                                 "step. Audio, text and account details are not included."),
                              12, QFont::Normal, KitLabel::Ink::secondary, m_content);
    note->setObjectName(QStringLiteral("inputIssueNote"));
    note->setWordWrap(true);
    column->addWidget(note);

    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    // The sheet does not close itself after the action; it only passes the request on.
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->performIssueAction();
        }
    });
    // The failure flag goes down before the result flag goes up, so this handler never asks for
    // both at once.
    connect(m_viewResult, &QAbstractButton::clicked, this, [this] {
        if (!m_model) {
            return;
        }
        m_model->dictation()->setShowInputFailure(false);
        m_model->dictation()->setShowLastResult(true);
    });
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->copySupportDetails();
        }
        m_copy->setText(copyTitle(true));
        // The two texts differ in width, so the layout has to ask for the button's size again.
        m_copy->updateGeometry();
    });
    connect(m_contact, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->preferences()->openContactPage();
        }
    });
    // The phase and the last result matter as well as the issue, because refresh() decides from
    // them whether "View result" is offered.
    if (m_model) {
        connect(m_model->dictation(), &DictationSession::inputIssueChanged, this, &InputIssueView::refresh);
        connect(m_model->dictation(), &DictationSession::phaseChanged, this, &InputIssueView::refresh);
        connect(m_model->dictation(), &DictationSession::lastResultChanged, this, &InputIssueView::refresh);
    }
    refresh();
}

void InputIssueView::refresh()
{
    const std::optional<InputIssue> issue = m_model ? m_model->dictation()->inputIssue() : std::nullopt;
    m_content->setVisible(issue.has_value());
    // The old texts stay in the hidden labels; the next issue overwrites them before the sheet is
    // resized.
    if (!issue) {
        return;
    }
    m_title->setText(issue->title());
    m_message->setText(issue->message());
    // A hidden label takes neither height nor spacing, so an issue without a message leaves no gap
    // under the title.
    m_message->setVisible(!issue->message().isEmpty());
    m_primary->setText(issue->actionTitle());
    m_primary->updateGeometry();
    // Both conditions are needed: in the needsPaste phase with an empty last text there is nothing
    // to view, and the button stays hidden. The model cannot be null here, as an issue was just
    // read from it.
    m_viewResult->setVisible(m_model->dictation()->phase() == DictationPhase::needsPaste &&
                             !m_model->dictation()->lastText().isEmpty());
    // Where the issue's own action is to contact support, the link would repeat it.
    m_contact->setVisible(issue->kind != InputIssue::Kind::storage && issue->kind != InputIssue::Kind::unavailable);
    // The width is fixed, so only the height follows the wrapped texts and the hidden rows.
    adjustSize();
}

void InputIssueView::done(int result)
{
    QDialog::done(result);
    // However the sheet went away, it is no longer shown.
    if (m_model) {
        m_model->dictation()->setShowInputFailure(false);
    }
}

void InputIssueView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance appearance = appearanceOf(this);
    painter.fillRect(rect(), Palette::pageBackground(appearance));
    if (m_content->isVisible()) {
        // The strip's position is relative to the content widget and has to be mapped to the sheet
        // that paints it. With a padding of 28 the line runs from x = 28 for 490 - 56 = 434 px.
        painter.fillRect(QRect(m_content->mapTo(this, m_divider->pos()), m_divider->size()),
                         Palette::hairline(appearance));
    }
}
