#pragma once

#include <QWidget>

#include <memory>

class VideoFrameSink;

// Paints the media player's latest video frame, fitted and centred on black, and tells the frame
// sink whether it is on screen: in a visible window and larger than 1 by 1.
class VideoView : public QWidget
{
    Q_OBJECT

public:
    explicit VideoView(std::shared_ptr<VideoFrameSink> sink, QWidget* parent = nullptr);
    ~VideoView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateSurface();

    std::shared_ptr<VideoFrameSink> m_sink;
};
