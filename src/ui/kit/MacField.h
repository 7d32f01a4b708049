#pragma once

#include <QWidget>

class FieldFrame;
class KitLabel;
class QLineEdit;

// A labelled single-line text or password field: its title above (the input has no placeholder),
// the input on a rounded field that draws an accent border while focused. The input's objectName
// and accessibility identifier are `identifier`; Return emits submitted().
class MacField : public QWidget
{
    Q_OBJECT
public:
    // What the input holds, for password managers and input methods.
    enum class ContentType
    {
        none,
        username,
        oneTimeCode,
        password,
        newPassword,
    };

    MacField(const QString& title, const QString& identifier, bool secure = false, bool newPassword = false,
             bool autofocus = false, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The title above the input (also the input's accessible name).
    void setTitle(const QString& title);
    // Marks a secure field as taking a new password (or an existing one), which sets its content type.
    void setNewPassword(bool newPassword);
    ContentType contentType() const { return m_contentType; }

    static constexpr int inputHeight = 42;

signals:
    void textEdited(const QString& text);
    void submitted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    KitLabel* m_caption;
    QLineEdit* m_input;
    FieldFrame* m_frame;
    ContentType m_contentType;
    bool m_autofocus;
};
