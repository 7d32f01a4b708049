#pragma once

#include <QAbstractButton>

// One row of the voice-input links: the symbol at 17 px in a 24-wide frame, the title at 14 px and a
// small chevron at the trailing edge, padded 18 at the sides, at least 52 tall, clickable over its
// whole rectangle. Disabled, it is drawn at the kit's disabled opacity.
class PreferenceLinkRow : public QAbstractButton
{
    Q_OBJECT
public:
    PreferenceLinkRow(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int minimumHeight = 52;
    static constexpr int sidePadding = 18;
    static constexpr int spacing = 14;
    static constexpr int symbolFrame = 24;
    static constexpr qreal symbolPixels = 17;
    static constexpr qreal titlePixels = 14;
    static constexpr qreal chevronPixels = 11;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;

    QString m_symbol;
    bool m_hovered = false;
};
