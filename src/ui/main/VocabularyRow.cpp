/*
 * Builds a row once, in its constructor, from a copied entry: the symbol, the wrapped texts and
 * the delete button. The texts are not updated afterwards, so a changed entry needs a new row;
 * only the button can be switched on and off. The row deletes nothing itself, it turns the
 * button's click into deleteRequested and offers the copy through entry().
 */
#include "ui/main/VocabularyRow.h"

#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int vocabularyRowRowSpacing = 14;
constexpr int vocabularyRowSidePadding = 20;
constexpr int verticalPadding = 18;
constexpr int textSpacing = 5;

constexpr int keyLines = 2;
constexpr int detailLines = 3;

// A label that wraps at the row's width, showing at most `lines` lines (the rest is cut).
KitLabel* wrapped(const QString& text, qreal pixels, QFont::Weight weight, KitLabel::Ink ink, int lines,
                  QWidget* parent)
{
    auto* label = new KitLabel(text, pixels, weight, ink, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Counted in the label's own font, so the cut falls between lines: at a line spacing of 18,
    // the key's two lines give 36 pixels.
    label->setMaximumHeight(lines * label->fontMetrics().lineSpacing());
    // An explicit minimum replaces the label's minimum size hint, which would otherwise keep the
    // row from getting narrower than a long word.
    label->setMinimumWidth(1);
    return label;
}

QString vocabularyRowText(const char* source)
{
    return QCoreApplication::translate("VocabularyRow", source);
}

} // namespace

VocabularyRow::VocabularyRow(const VocabularyView::Entry& entry, bool dictionary, QWidget* parent)
    : QWidget(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("vocabularyRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(vocabularyRowSidePadding, verticalPadding, vocabularyRowSidePadding, verticalPadding);
    row->setSpacing(vocabularyRowRowSpacing);

    const QString symbol = dictionary ? "character.book.closed"_symbol : "text.quote"_symbol;
    auto* icon = new SymbolView(symbol, 16, QSize(22, 22), KitLabel::Ink::secondary, this);
    icon->setAccessibleName(QString());
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    m_key = wrapped(entry.key, 15, QFont::Medium, KitLabel::Ink::primary, keyLines, this);
    m_key->setObjectName(QStringLiteral("vocabularyKey"));
    texts->addWidget(m_key);
    // Dictionary entries come with an empty detail, so m_detail stays null for them.
    if (!entry.detail.isEmpty()) {
        m_detail = wrapped(entry.detail, 14, QFont::Normal, KitLabel::Ink::secondary, detailLines, this);
        m_detail->setObjectName(QStringLiteral("vocabularyDetail"));
        // A tooltip reads markup-like text as markup: the text goes in escaped, line breaks kept.
        m_detail->setToolTip(QStringLiteral("<p style=\"white-space:pre-wrap\">") + entry.detail.toHtmlEscaped() +
                             QStringLiteral("</p>"));
        texts->addWidget(m_detail);
    }
    // The stretch gives the texts the width that the symbol and the button leave over.
    row->addLayout(texts, 1);

    // The key keeps the buttons of different rows apart: "invoice" gives "Delete entry: invoice".
    m_delete = new SymbolButton("trash"_symbol, 15, QSize(24, 24),
                                vocabularyRowText("Delete entry") + QStringLiteral(": ") + entry.key, this);
    m_delete->setObjectName(QStringLiteral("vocabularyDelete"));
    m_delete->setToolTip(vocabularyRowText("Delete entry"));
    connect(m_delete, &QAbstractButton::clicked, this, &VocabularyRow::deleteRequested);
    row->addWidget(m_delete, 0, Qt::AlignTop);
}

void VocabularyRow::setDeleteEnabled(bool enabled)
{
    m_delete->setEnabled(enabled);
}
