/*
 * Stacks a caption over a framed line edit and passes the edit's typing and Return on as its own
 * signals. The text lives in the line edit alone, so text() and setText() read and write it there.
 * The content type is worked out at construction and again by setNewPassword(), which takes the
 * identifier back from the input's objectName.
 */
#include "ui/kit/MacField.h"

#include "ui/kit/FieldFrame.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

MacField::ContentType contentTypeFor(const QString& identifier, bool secure, bool newPassword)
{
    // A secure field's type depends on newPassword alone, never on the identifier.
    if (secure) {
        return newPassword ? MacField::ContentType::newPassword : MacField::ContentType::password;
    }
    if (identifier == QLatin1String("account-email")) {
        return MacField::ContentType::username;
    }
    if (identifier == QLatin1String("account-code")) {
        return MacField::ContentType::oneTimeCode;
    }
    return MacField::ContentType::none;
}

} // namespace

MacField::MacField(const QString& title, const QString& identifier, bool secure, bool newPassword, bool autofocus,
                   QWidget* parent)
    : QWidget(parent), m_contentType(contentTypeFor(identifier, secure, newPassword)), m_autofocus(autofocus)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    m_caption = new KitLabel(title, 13, QFont::Medium, KitLabel::Ink::secondary, this);
    m_caption->setObjectName(QStringLiteral("title"));
    column->addWidget(m_caption);

    m_frame = new FieldFrame(inputHeight, {1.5, true, 1.0}, {1.0, false, 0.09}, this);
    m_frame->setObjectName(QStringLiteral("field"));
    auto* row = new QHBoxLayout(m_frame);
    row->setContentsMargins(12, 0, 12, 0);
    m_input = new QLineEdit(m_frame);
    m_input->setObjectName(identifier);
    m_input->setAccessibleName(title);
    m_input->setFont(KitPainting::font(14));
    if (secure) {
        m_input->setEchoMode(QLineEdit::Password);
    }
    m_input->setInputMethodHints(secure ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                        : Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_frame->setInput(m_input);
    row->addWidget(m_input);
    column->addWidget(m_frame);

    // QLineEdit emits textEdited for the user's edits only, so a setText() call from code brings
    // no signal and a listener may call it without being called again.
    connect(m_input, &QLineEdit::textEdited, this, &MacField::textEdited);
    connect(m_input, &QLineEdit::returnPressed, this, &MacField::submitted);
}

QString MacField::text() const
{
    return m_input->text();
}

void MacField::setText(const QString& text)
{
    m_input->setText(text);
}

void MacField::setTitle(const QString& title)
{
    m_caption->setText(title);
    m_input->setAccessibleName(title);
}

void MacField::setNewPassword(bool newPassword)
{
    // The secure flag is not stored, so the echo mode stands for it: on a plain field this call
    // changes nothing.
    if (m_input->echoMode() == QLineEdit::Password) {
        m_contentType = contentTypeFor(m_input->objectName(), true, newPassword);
    }
}

void MacField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on each show rather than just the first, so a page that is hidden and shown again puts
    // the focus back in this input.
    if (m_autofocus) {
        m_input->setFocus(Qt::OtherFocusReason);
    }
}
