#pragma once

#include <QPointer>
#include <QWidget>

class TranslationModel;
class VideoView;

// Hosts the media player's one video view on one of the surfaces that can show it: the media
// workspace, the mini player or the full-screen window. Whichever surface the model's flags name
// takes the view (full screen first, then the mini player, else the workspace); a host whose surface
// does not own the video leaves it where it is, so the surface that lost it keeps an empty host.
class NativeMediaPlayer : public QWidget
{
    Q_OBJECT
public:
    enum class Surface
    {
        workspace,
        miniPlayer,
        fullScreen,
    };

    NativeMediaPlayer(TranslationModel* model, Surface surface, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Whether this host's surface owns the video under the model's flags now.
    bool ownsVideo() const;
    // The video view this host holds now, or null.
    VideoView* video() const;

    // The one video view over the model's video surface, made on first use (none without a surface).
    // It lives in whichever host took it last.
    static VideoView* sharedVideoView(TranslationModel* model);

    // Takes the video view when this surface owns it; otherwise changes nothing.
    void attachVideoView();

    QPointer<TranslationModel> m_model;
    Surface m_surface;
};
