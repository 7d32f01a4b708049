/*
 * Strips a plain-text editor of its frame, background and inner margin, and colours it through its
 * palette, which is set once at construction and again whenever the environment reports a change.
 */
#include "ui/dictation/PlainTextField.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ThinScrollBarStyle.h"

#include <QPalette>

PlainTextField::PlainTextField(qreal pixels, QWidget* parent) : QPlainTextEdit(parent)
{
    setFont(KitPainting::font(pixels));
    setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    // The text starts at the field's edge: the holder's padding is the only margin.
    document()->setDocumentMargin(0);
    ink();
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, &PlainTextField::ink);
}

// Starts from the present palette, so roles not named here keep their colours.
void PlainTextField::ink()
{
    const Appearance a = appearanceOf(this);
    QPalette inked = palette();
    inked.setColor(QPalette::Text, Palette::primary(a));
    // Has to follow the line above: a colour set without a group goes to all groups and would
    // overwrite the disabled one.
    inked.setColor(QPalette::Disabled, QPalette::Text, Palette::primary(a, 0.3));
    inked.setColor(QPalette::Base, Qt::transparent);
    inked.setColor(QPalette::Window, Qt::transparent);
    inked.setColor(QPalette::Highlight, Palette::accent(a));
    inked.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(inked);
}
