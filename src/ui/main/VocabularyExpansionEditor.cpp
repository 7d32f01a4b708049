/*
 * Wraps a plain text edit in a field whose fill and border this widget paints itself, with the
 * edit lying transparent on top. The keyboard focus belongs to the inner edit, so its focus events
 * are watched through an event filter. They lead to a repaint, during which the border colour is
 * chosen from the current focus.
 */
#include "ui/main/VocabularyExpansionEditor.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThinScrollBarStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

VocabularyExpansionEditor::VocabularyExpansionEditor(const QString& accessibleName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vocabularyExpansion"));
    setFixedHeight(editorHeight);
    KitPainting::followEnvironment(this);
    auto* column = new QVBoxLayout(this);
    // The padding leaves 140 - 2 * 10 = 120 of the fixed height for the edit.
    column->setContentsMargins(innerPadding, innerPadding, innerPadding, innerPadding);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("vocabularyExpansionText"));
    m_editor->setAccessibleName(accessibleName);
    m_editor->setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(m_editor);
    // The edit and its viewport are separate widgets, and a background filled by either would
    // cover the rounded wash painted beneath them.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // The document's own margin would add to the padding of the layout and push the text further
    // in.
    m_editor->document()->setDocumentMargin(0);
    QFont font = m_editor->font();
    font.setPixelSize(14);
    m_editor->setFont(font);
    // Tab moves on to the next control instead of putting a tab character into the text.
    m_editor->setTabChangesFocus(true);
    m_editor->installEventFilter(this);
    KitPainting::inkStockControls(m_editor);
    column->addWidget(m_editor);
}

bool VocabularyExpansionEditor::isFocused() const
{
    return m_editor->hasFocus();
}

QColor VocabularyExpansionEditor::borderColor() const
{
    const Appearance appearance = appearanceOf(this);
    return isFocused() ? Palette::accent(appearance) : Palette::hairline(appearance);
}

bool VocabularyExpansionEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The border belongs to this widget, which a focus change in its child does not by itself
        // repaint.
        update();
    }
    // The event is only observed; the edit still has to receive it to handle its own focus.
    return QWidget::eventFilter(watched, event);
}

void VocabularyExpansionEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, Palette::primary(appearance, washOpacity));
    KitPainting::strokeInside(painter, QRectF(rect()), cornerRadius, 1, borderColor());
}
