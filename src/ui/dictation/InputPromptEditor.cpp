/*
 * Keeps a draft in a plain text field and compares it with two stored texts: m_value decides
 * whether Save is enabled, m_loadedValue whether a new saved text may replace the draft. Each text
 * change runs draftChanged, which cuts an overlong draft and then has refresh update the counter
 * and Save. A click only passes the draft to the callback; m_value stays as it was until the
 * caller hands over the saved text through setValue.
 */
#include "ui/dictation/InputPromptEditor.h"

#include "core/InputStrings.h"
#include "dictation/InputTextLimit.h"
#include "ui/dictation/PlainTextField.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextCursor>
#include <QVBoxLayout>

InputPromptEditor::InputPromptEditor(const QString& value, Save save, QWidget* parent)
    : QWidget(parent), m_onSave(std::move(save))
{
    setObjectName(QStringLiteral("inputPromptEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    m_intro = new KitLabel(InputStrings::expressYourselfPrompt(), 13, QFont::Normal, KitLabel::Ink::secondary, this);
    m_intro->setObjectName(QStringLiteral("input.style.intro"));
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);

    m_editor = new PlainTextField(textPixels, this);
    m_editor->setObjectName(QStringLiteral("input.style.instructions"));
    m_editor->setAccessibleName(InputStrings::expressYourselfPrompt());
    m_editor->setFixedHeight(editorHeight);
    // Tab moves on to Save rather than into the instructions.
    m_editor->setTabChangesFocus(true);
    auto* surface = new QHBoxLayout;
    surface->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
    surface->addWidget(m_editor);
    column->addLayout(surface);

    auto* footer = new QHBoxLayout;
    m_counter = new KitLabel(QString(), 10, QFont::Normal, KitLabel::Ink::secondary, this);
    m_counter->setObjectName(QStringLiteral("input.style.counter"));
    m_save = new ActionButton(InputStrings::save(), false, ActionButton::Role::none, this);
    m_save->setObjectName(QStringLiteral("input.style.save"));
    footer->addWidget(m_counter, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(m_save, 0, Qt::AlignVCenter);
    column->addLayout(footer);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &InputPromptEditor::draftChanged);
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so an editor made without a callback ignores the
        // click.
        if (m_onSave) {
            m_onSave(draft());
        }
    });
    KitPainting::followEnvironment(this);

    // The editor takes over the saved text as it comes on screen.
    m_value = value;
    // Both stored texts are set before the draft, because filling the editor runs draftChanged,
    // whose refresh compares with m_value.
    m_loadedValue = value;
    setDraft(value);
    // An empty value changes nothing in the empty editor and so sends no textChanged; this call
    // still sets the counter to 0 and disables Save.
    refresh();
}

QString InputPromptEditor::draft() const
{
    return m_editor->toPlainText();
}

// With "short" loaded and an untouched draft, a new "formal" replaces the draft. Had the user
// typed "short!", that draft would stay, and Save would compare it with "formal".
void InputPromptEditor::setValue(const QString& value)
{
    m_value = value;
    // An unedited draft follows the saved text; the user's edits survive a new one.
    if (sameText(draft(), m_loadedValue)) {
        setDraft(value);
    }
    // Overwritten only after the comparison above, which needs the previous saved text.
    m_loadedValue = value;
    refresh();
}

bool InputPromptEditor::sameText(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// The marker is replaced by hand because QString::arg only fills markers of the form %1. The 100
// is part of the text, so a change of InputTextLimit::customPrompt needs a change here too.
QString InputPromptEditor::counterText(qsizetype scalars)
{
    QString text = tr("%lld/100");
    text.replace(QLatin1String("%lld"), QString::number(scalars));
    return text;
}

// Equal text is left alone because setPlainText resets the cursor and the undo history.
void InputPromptEditor::setDraft(const QString& text)
{
    if (draft() != text) {
        m_editor->setPlainText(text);
    }
}

void InputPromptEditor::draftChanged()
{
    // Removing the excess sends textChanged again from inside this method; the nested call stops
    // here and the outer one does the single refresh.
    if (m_cutting) {
        return;
    }
    const QString text = draft();
    if (InputTextLimit::scalarCount(text) > InputTextLimit::customPrompt) {
        // Typed or pasted alike, everything past the limit goes, even half of a character made of
        // several scalars. The cut leaves the user's cursor where it was, or at the new end.
        const qsizetype keep = InputTextLimit::capped(text, InputTextLimit::customPrompt).size();
        QTextCursor cut(m_editor->document());
        // Cursor positions count UTF-16 units, as QString::size does, so the capped length serves
        // directly. An emoji of one scalar but two units moves the position by 2.
        cut.setPosition(int(keep));
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        m_cutting = true;
        cut.removeSelectedText();
        m_cutting = false;
    }
    refresh();
}

void InputPromptEditor::refresh()
{
    const QString text = draft();
    m_counter->setText(counterText(InputTextLimit::scalarCount(text)));
    m_save->setEnabled(!sameText(text, m_value));
}

// Grows the field's rectangle by the same padding the layout leaves around it: a field at (12, 40)
// of 276 x 88 gives a surface at (0, 28) of 300 x 112.
QRectF InputPromptEditor::editorSurface() const
{
    const int pad = editorPadding;
    return QRectF(m_editor->geometry().adjusted(-pad, -pad, pad, pad));
}

void InputPromptEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitPainting::fillRounded(painter, editorSurface(), cornerRadius, Palette::primary(appearanceOf(this), fillOpacity));
}
