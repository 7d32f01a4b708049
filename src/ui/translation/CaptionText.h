#pragma once

#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QColor;
class QPaintDevice;
class QPainter;
class QRectF;

// One caption text fitted to a width, as the caption views draw it: plain text wrapped into at most
// two lines; when it needs more, the font shrinks in half-pixel steps down to a floor (a share of
// the full size), and only at the floor is the second line cut with "…". Lines are centred. A plain
// value, made afresh for each paint from the text, the font and the width.
class CaptionText
{
public:
    static constexpr int maximumLines = 2;
    static constexpr qreal shrinkStep = 0.5;

    // `font` is the full size; `minimumScale` the share of it the text may shrink to; `device` the
    // surface it is drawn on, whose resolution turns pixels into font sizes.
    CaptionText(const QString& text, const QFont& font, qreal minimumScale, qreal width, const QPaintDevice& device);

    // The texts of `line` that `content` shows, the original first; a text not shown, or of no line,
    // is empty.
    struct Shown
    {
        QString original;
        QString translated;

        // The texts that are not empty, the original first.
        QStringList texts() const;
    };
    static Shown shownTexts(const std::optional<TranslationLine>& line, TranslationDisplaySettings::Content content);

    // The kit's system font at `pixels` logical pixels on `device`, fractions kept (a pixel size in
    // Qt is whole, a point size is not).
    static QFont systemFont(qreal pixels, QFont::Weight weight, const QPaintDevice& device);
    // The logical pixel size `font` has on `device`.
    static qreal pixelsOf(const QFont& font, const QPaintDevice& device);

    // The font the lines are drawn in, after any shrinking.
    const QFont& font() const { return m_font; }
    // The lines as drawn, without the spaces they were broken at.
    const QStringList& lines() const { return m_lines; }
    // The widest line by the lines' heights.
    QSizeF size() const { return m_size; }

    // Draws the lines from the top of `box`, each centred across its width.
    void draw(QPainter& painter, const QRectF& box, const QColor& color) const;

private:
    struct Span
    {
        qsizetype start;
        qsizetype length;
    };
    // Where the lines of `m_text` break at `font`: up to one line more than may be shown.
    QList<Span> wrap(const QFont& font) const;
    // A line's text without the spaces or break it ends at.
    QString lineText(Span span) const;

    const QPaintDevice* m_device;
    QString m_text;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    qreal m_width;
    QFont m_font;
    QStringList m_lines;
    QList<qreal> m_lineWidths;
    QList<qreal> m_lineHeights;
    QSizeF m_size;
};
