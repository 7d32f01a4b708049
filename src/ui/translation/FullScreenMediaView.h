#pragma once

#include <QPointer>
#include <QWidget>

class MediaTransport;
class NativeMediaPlayer;
class QWidget;
class TranslationModel;
class VideoCaptionOverlay;

// The content of the full-screen window, always in the dark scheme: the video on black, the current
// caption over it (which lets every click through to the video) and the transport bar on a dark
// rounded panel at the bottom.
class FullScreenMediaView : public QWidget
{
    Q_OBJECT
public:
    explicit FullScreenMediaView(TranslationModel* model, QWidget* parent = nullptr);

    // The overlay's distance from the bottom, the panel's padding inside and out, its widest width
    // and its corner radius.
    static constexpr int captionBottom = 100;
    static constexpr int panelPadding = 20;
    static constexpr int panelMaximumWidth = 760;
    static constexpr qreal panelRadius = 16;
    static constexpr qreal panelOpacity = 0.8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Escape: leaves full screen while it is on.
    void exitFullScreen();
    void refresh();
    void refreshCaption();
    void place();

    QPointer<TranslationModel> m_model;
    NativeMediaPlayer* m_host = nullptr;
    VideoCaptionOverlay* m_caption = nullptr;
    QWidget* m_panel = nullptr;
    MediaTransport* m_transport = nullptr;
};
