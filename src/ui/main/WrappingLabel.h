#pragma once

#include "ui/kit/KitLabel.h"

// A kit label that wraps onto as many lines as its width needs (or at most `maximumLines`, cutting
// the rest), and asks its layout for that height even where the layout sizes it by its hint.
class WrappingLabel : public KitLabel
{
    Q_OBJECT
public:
    WrappingLabel(qreal pixels, QFont::Weight weight, Ink ink, int maximumLines = 0, QWidget* parent = nullptr);

    // Sets the text and the height it needs at the present width.
    void setWrappedText(const QString& text);

    // The height the text needs at the present width, for layouts that size by the hint.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitHeight();
    int fittedHeight() const;

    int m_maximumLines;
};
