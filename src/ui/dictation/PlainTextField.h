#pragma once

#include <QPlainTextEdit>

// A multi-line plain-text field drawn without a frame or a background of its own, so that the
// rounded surface of the widget that holds it shows through: its text in the system font at
// `pixels`, in the primary ink of the appearance it is drawn in (the selection in the accent).
class PlainTextField : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit PlainTextField(qreal pixels, QWidget* parent = nullptr);

private:
    void ink();
};
