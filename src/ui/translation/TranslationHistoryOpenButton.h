#pragma once

#include "translation/TranslationRecord.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

class FeatureIcon;

// The part of a history row that reopens its saved translation: the mode's tile, then the title, the
// first line's translation (when there is a line) and the date, each on one line and cut with an
// ellipsis where the row is too narrow. The whole rectangle takes the click. Titles and line texts
// are drawn as plain text, a line break inside them as a space.
class TranslationHistoryOpenButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TranslationHistoryOpenButton(const TranslationRecord& record, QWidget* parent = nullptr);

    void setRecord(const TranslationRecord& record);

    // `text` as one line of `font` draws it in `width` pixels: cut with "…" where it does not fit.
    static QString elided(const QString& text, const QFont& font, int width);

    static constexpr qreal iconSize = 42;
    static constexpr int iconSpacing = 16;
    static constexpr int textSpacing = 7;
    static constexpr qreal titlePixels = 15;
    static constexpr qreal linePixels = 14;
    static constexpr qreal datePixels = 12;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect textRect() const;
    int textHeight() const;
    // Makes the tile in the colours of the appearance the row is drawn in now.
    void refreshIcon();
    void placeIcon();

    TranslationMode m_mode;
    QString m_title;
    bool m_hasLine = false;
    QString m_line;
    QString m_date;
    FeatureIcon* m_icon = nullptr;
};
