#pragma once

#include <QAbstractButton>

// The issue banner's way to the details: the issue's title over "See details", left-aligned, the
// whole rectangle taking clicks. The title is plain text and wraps when the row is narrow.
class IssueDetailsButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit IssueDetailsButton(QWidget* parent = nullptr);

    static constexpr qreal titlePixels = 14;
    static constexpr qreal detailPixels = 12;
    static constexpr int lineSpacing = 5;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF titleBox(int width) const;
};
