/*
 * Shows the add form and passes text both ways between its fields and the page. An edit goes to
 * the page's setTerm or setExpansion, the page's changed() calls refresh() here, and refresh()
 * writes back only what differs, which ends the circle. Adding and cancelling also go through the
 * page, so its open flag and the dialog stay in step. The text editor is made for snippets only,
 * so m_expansion is null on a dictionary page.
 */
#include "ui/main/VocabularySheet.h"

#include "dictation/AppModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/MacField.h"
#include "ui/kit/Palette.h"
#include "ui/main/VocabularyExpansionEditor.h"
#include "ui/main/VocabularyView.h"
#include "ui/main/WrappingLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr qreal vocabularySheetTitle2Pixels = 22;

QString vocabularySheetText(const char* source)
{
    return QCoreApplication::translate("VocabularySheet", source);
}

} // namespace

VocabularySheet::VocabularySheet(VocabularyView& view) : QDialog(&view), m_view(view)
{
    setObjectName(QStringLiteral("vocabularySheet"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    setWindowTitle(view.addTitle());
    KitPainting::followEnvironment(this);
    KitPainting::inkStockControls(this);
    const bool dictionary = view.isDictionary();

    auto* sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(padding, padding, padding, padding);
    sheet->setSpacing(spacing);
    // The dialog takes the size its layout asks for, so it grows when the message appears and
    // shrinks when it goes.
    sheet->setSizeConstraint(QLayout::SetFixedSize);

    m_title = new KitLabel(view.addTitle(), vocabularySheetTitle2Pixels, QFont::DemiBold, KitLabel::Ink::primary, this);
    m_title->setObjectName(QStringLiteral("vocabularySheetTitle"));
    sheet->addWidget(m_title);

    m_term = new MacField(dictionary ? vocabularySheetText("Word or name") : vocabularySheetText("Spoken phrase"),
                          QStringLiteral("vocabularyTerm"), false, false, /*autofocus*/ false, this);
    // 490 - 2 · 28 = 434, the width between the margins. The layout decides the dialog's size, so
    // these fixed widths are what hold it at the sheet's width.
    m_term->setFixedWidth(sheetWidth - 2 * padding);
    connect(m_term, &MacField::textEdited, &m_view, &VocabularyView::setTerm);
    connect(m_term, &MacField::submitted, &m_view, &VocabularyView::add);
    sheet->addWidget(m_term);

    if (!dictionary) {
        auto* expansion = new QVBoxLayout;
        expansion->setSpacing(8);
        expansion->addWidget(
            new KitLabel(vocabularySheetText("Text to insert"), 13, QFont::Medium, KitLabel::Ink::secondary, this));
        m_expansion = new VocabularyExpansionEditor(vocabularySheetText("Text to insert"), this);
        m_expansion->setObjectName(QStringLiteral("vocabularyExpansion"));
        m_expansion->setFixedWidth(sheetWidth - 2 * padding);
        // This also fires when refresh() fills the editor; setExpansion then finds the text it
        // already has and returns.
        connect(m_expansion->editor(), &QPlainTextEdit::textChanged, this,
                [this] { m_view.setExpansion(m_expansion->editor()->toPlainText()); });
        expansion->addWidget(m_expansion);
        sheet->addLayout(expansion);
    }

    m_message = new WrappingLabel(13, QFont::Normal, KitLabel::Ink::accent, 0, this);
    m_message->setObjectName(QStringLiteral("vocabularyMessage"));
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setFixedWidth(sheetWidth - 2 * padding);
    sheet->addWidget(m_message);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    if (!dictionary) {
        auto* example = new WrappingLabel(12, QFont::Normal, KitLabel::Ink::secondary, 0, this);
        example->setWrappedText(vocabularySheetText("Example: my sign off → Best regards, Alex"));
        footer->addWidget(example, 1);
    }
    footer->addSpacing(16);
    // A snippet's example takes the spare width and pushes the buttons right; without the example
    // this stretch does it.
    footer->addStretch(dictionary ? 1 : 0);
    m_cancel = new ActionButton(vocabularySheetText("Cancel"), /*prominent*/ false, ActionButton::Role::cancel, this);
    m_cancel->setObjectName(QStringLiteral("vocabularyCancel"));
    // The page clears its flag first and then ends the dialog, so the finished signal that follows
    // finds nothing left to change.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_view.setAdding(false); });
    footer->addWidget(m_cancel);
    m_add = new ActionButton(vocabularySheetText("Add"), /*prominent*/ true, ActionButton::Role::none, this);
    m_add->setObjectName(QStringLiteral("vocabularyAdd"));
    connect(m_add, &QAbstractButton::clicked, &m_view, &VocabularyView::add);
    footer->addWidget(m_add);
    sheet->addLayout(footer);

    // The sheet is made at its first opening, when the page may already hold a term or a text.
    refresh();
}

void VocabularySheet::refresh()
{
    if (m_term->text() != m_view.term()) {
        m_term->setText(m_view.term());
    }
    // Written only when different: setPlainText resets the cursor and the undo history, which
    // would disturb typing if it ran after each key.
    if (m_expansion && m_expansion->editor()->toPlainText() != m_view.expansion()) {
        m_expansion->editor()->setPlainText(m_view.expansion());
    }
    m_add->setEnabled(m_view.canAdd());
    const std::optional<QString>& message = m_view.model().message();
    m_message->setVisible(message.has_value());
    // Without a message the text becomes empty, and the label then asks for no height.
    m_message->setWrappedText(message.value_or(QString()));
}

void VocabularySheet::keyPressEvent(QKeyEvent* event)
{
    // Return is the default key ("Add"); a line break in the snippet's text is the editor's own.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_add->isEnabled()) {
            m_view.add();
        }
        // Return is used up even while "Add" is off; passed on, QDialog would click its default
        // button if it has one.
        return;
    }
    // Escape goes this way: QDialog rejects, and its finished signal makes the page clear its open
    // flag.
    QDialog::keyPressEvent(event);
}

void VocabularySheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::surface(appearanceOf(this)));
}
