/*
 * Keeps an editor and the model's practice text in step in both directions. Typing goes through
 * fieldTextChanged to the model, and a change in the model goes through modelTextChanged into the
 * editor, with m_applying raised so that it isn't sent back. The widget paints the surface and the
 * placeholder itself, beneath the editor.
 */
#include "ui/dictation/PracticeTextArea.h"

#include "dictation/AppModel.h"
#include "ui/dictation/PlainTextField.h"
#include "ui/kit/FollowedText.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>
#include <QVBoxLayout>

PracticeTextArea::PracticeTextArea(AppModel* model, bool compact, QWidget* parent) : QWidget(parent), m_model(model)
{
    setFixedHeight(heightFor(compact));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(fieldMargin, fieldMargin, fieldMargin, fieldMargin);
    m_field = new PlainTextField(textPixels, this);
    m_field->setObjectName(QStringLiteral("journey-practice"));
    m_field->setAccessibleName(tr("Practice text"));
    column->addWidget(m_field);

    connect(m_field, &QPlainTextEdit::textChanged, this, &PracticeTextArea::fieldTextChanged);
    if (m_model) {
        connect(m_model->dictation(), &DictationSession::practiceTextChanged, this,
                &PracticeTextArea::modelTextChanged);
    }
    KitPainting::followEnvironment(this);
    // Fetches the text the model already holds, as the signal tells only of later changes.
    modelTextChanged();
}

bool PracticeTextArea::showsPlaceholder() const
{
    return m_field->document()->isEmpty();
}

void PracticeTextArea::fieldTextChanged()
{
    // Stands before the guard because the placeholder depends on the text, whichever side changed
    // it.
    update();
    if (m_applying || !m_model) {
        return;
    }
    m_model->dictation()->setPracticeText(m_field->toPlainText());
}

void PracticeTextArea::modelTextChanged()
{
    if (!m_model) {
        return;
    }
    // An edit to the field emits textChanged at once; without the flag fieldTextChanged would
    // write the text back to the model while its change is still being handled.
    m_applying = true;
    FollowedText::apply(*m_field, m_model->dictation()->practiceText());
    m_applying = false;
    update();
}

void PracticeTextArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Appearance a = appearanceOf(this);
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, Palette::fieldFill(a));
    if (!showsPlaceholder()) {
        return;
    }
    painter.setFont(KitPainting::font(placeholderPixels));
    painter.setPen(Palette::primary(a, placeholderOpacity));
    // The placeholder sits 21 px in, 5 px further than the editor's edge at 16.
    const QRectF text =
        QRectF(rect()).adjusted(placeholderMargin, placeholderMargin, -placeholderMargin, -placeholderMargin);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tr("Your words appear here…"));
}
