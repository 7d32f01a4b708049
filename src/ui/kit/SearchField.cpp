/*
 * Builds the search box and ties its input to its clear button. Each change of the input's text,
 * whether typed, set through setText() or caused by the clear button, passes through one
 * connection that updates the button and then emits textChanged(). The input holds the only copy
 * of the text, so text() reads it from there.
 */
#include "ui/kit/SearchField.h"

#include "ui/kit/FieldFrame.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QHBoxLayout>
#include <QLineEdit>

SearchField::SearchField(bool autofocus, QWidget* parent) : QWidget(parent), m_autofocus(autofocus)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new FieldFrame(fieldHeight, {1.0, true, 0.7}, {1.0, false, 0.07}, this);
    m_frame->setObjectName(QStringLiteral("field"));
    outer->addWidget(m_frame);

    auto* row = new QHBoxLayout(m_frame);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    auto* glass = new SymbolView("magnifyingglass"_symbol, 14, QSize(16, 16), KitLabel::Ink::secondary, m_frame);
    glass->setObjectName(QStringLiteral("searchSymbol"));
    row->addWidget(glass);

    m_input = new QLineEdit(m_frame);
    m_input->setObjectName(QStringLiteral("searchInput"));
    m_input->setPlaceholderText(tr("Search"));
    m_input->setAccessibleName(tr("Search"));
    m_input->setFont(KitPainting::font(14));
    m_input->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_frame->setInput(m_input);
    row->addWidget(m_input, 1);

    m_clear = new SymbolButton("xmark.circle.fill"_symbol, 14, QSize(16, 16), tr("Clear search"), m_frame);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    // The button takes no focus by click or Tab, so the keyboard stays with the input.
    m_clear->setFocusPolicy(Qt::NoFocus);
    // The input starts empty and has sent no textChanged yet, so the initial state is set by hand.
    m_clear->hide();
    row->addWidget(m_clear);

    connect(m_input, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Any character, whitespace too, shows the clear button.
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // Clearing emits textChanged() with an empty string, which also hides the button, before
        // the focus returns to the input.
        m_input->clear();
        m_input->setFocus(Qt::OtherFocusReason);
    });
}

QString SearchField::text() const
{
    return m_input->text();
}

void SearchField::setText(const QString& text)
{
    // QLineEdit reports a change only when the text differs, so setting the same text again emits
    // nothing.
    m_input->setText(text);
}

void SearchField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on every show, so a field that is hidden and shown again takes the focus again.
    if (m_autofocus) {
        m_input->setFocus(Qt::OtherFocusReason);
    }
}
