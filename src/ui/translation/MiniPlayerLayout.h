#pragma once

#include <QPointer>
#include <QWidget>

// The mini player's arrangement: the video on top, as high as its aspect ratio asks for the full
// width but never more than 68 % of the height, and the caption below in all the rest. The video
// area is black with rounded corners, drawn antialiased by a layer above the video in the colour
// behind the layout (its palette's window colour, which the host sets). Both children are any
// widgets the host supplies, and the layout owns them; the video may be none.
class MiniPlayerLayout : public QWidget
{
    Q_OBJECT
public:
    static constexpr double heightShare = 0.68;
    static constexpr double smallestRatio = 0.1;
    static constexpr qreal cornerRadius = 9;

    MiniPlayerLayout(double aspectRatio, QWidget* video, QWidget* caption, QWidget* parent = nullptr);

    // The video's height in a layout `width` by `height`: the height of the full width at the ratio
    // (a ratio under 0.1, or none at all, counts as 0.1), capped at 68 % of the height.
    static double videoHeight(double width, double height, double aspectRatio);

    void setAspectRatio(double aspectRatio);
    QWidget* video() const { return m_video; }
    // Puts `video` (or none) in the video area; the one before is deleted.
    void setVideo(QWidget* video);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The video area in the layout.
    QRect videoRect() const;
    void place();
    void paintCorners();

    double m_aspectRatio;
    QPointer<QWidget> m_video;
    QPointer<QWidget> m_caption;
    // Above the video: paints the corners in the colour behind and lets the clicks through.
    QWidget* m_corners;
};
