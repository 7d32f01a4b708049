/*
 * Passes a single VideoView between hosts by changing its parent. When one of the two presentation
 * flags changes, each host checks ownsVideo(), and the one it names pulls the view over; the
 * others do nothing. The view is looked up by its frame sink in a table shared by the hosts, so
 * hosts on the same sink find the same widget. The table does not own the view: it is deleted with
 * the host that holds it, and the weak pointer then reads null.
 */
#include "ui/translation/NativeMediaPlayer.h"

#include "translation/TranslationModel.h"
#include "translation/VideoFrameSink.h"
#include "ui/translation/VideoView.h"

#include <QHash>

namespace {

// The video view of each frame sink. A view dies with the host that holds it; the next host to own
// the video then makes a new one over the same sink, which still has the latest frame.
QHash<const QObject*, QPointer<VideoView>>& videoViews()
{
    static QHash<const QObject*, QPointer<VideoView>> views;
    return views;
}

} // namespace

NativeMediaPlayer::NativeMediaPlayer(TranslationModel* model, Surface surface, QWidget* parent)
    : QWidget(parent), m_model(model), m_surface(surface)
{
    setObjectName(surface == Surface::workspace    ? QStringLiteral("video-host-workspace")
                  : surface == Surface::miniPlayer ? QStringLiteral("video-host-mini-player")
                                                   : QStringLiteral("video-host-full-screen"));
    if (model != nullptr) {
        connect(model->presentation(), &TranslationPresentation::fullScreenPresentedChanged, this,
                &NativeMediaPlayer::attachVideoView);
        connect(model->presentation(), &TranslationPresentation::overlayVisibleChanged, this,
                &NativeMediaPlayer::attachVideoView);
    }
    // The flags may already name this surface at construction, and then no change signal would
    // come to attach the view.
    attachVideoView();
}

bool NativeMediaPlayer::ownsVideo() const
{
    if (!m_model) {
        return false;
    }
    if (m_model->presentation()->fullScreenPresented()) {
        return m_surface == Surface::fullScreen;
    }
    if (m_model->presentation()->overlayVisible()) {
        return m_surface == Surface::miniPlayer;
    }
    return m_surface == Surface::workspace;
}

void NativeMediaPlayer::attachVideoView()
{
    if (!ownsVideo()) {
        return;
    }
    VideoView* view = sharedVideoView(m_model);
    if (view == nullptr || view->parentWidget() == this) {
        return;
    }
    view->setParent(this);
    // The view still has the size it had in its former host, and a change of parent hides it; no
    // resize of this host need follow to correct that.
    view->setGeometry(rect());
    view->show();
}

VideoView* NativeMediaPlayer::video() const
{
    // Looked up rather than stored, because another host can take the view away without telling
    // this one.
    const QList<VideoView*> views = findChildren<VideoView*>(Qt::FindDirectChildrenOnly);
    return views.isEmpty() ? nullptr : views.first();
}

VideoView* NativeMediaPlayer::sharedVideoView(TranslationModel* model)
{
    if (model == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<VideoFrameSink> sink = model->videoSurface();
    if (!sink) {
        return nullptr;
    }
    const QObject* key = sink.get();
    if (!videoViews().contains(key)) {
        // The key is a bare address, which a later sink may be given again, so the entry must go
        // when the sink does. The entry outlives a deleted view, so making a new view over the
        // same sink adds no second connection.
        QObject::connect(sink.get(), &QObject::destroyed, [key] { videoViews().remove(key); });
    }
    QPointer<VideoView>& view = videoViews()[key];
    if (view.isNull()) {
        view = new VideoView(sink);
    }
    return view;
}

void NativeMediaPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The video follows the host in width and height.
    if (VideoView* view = video()) {
        view->setGeometry(rect());
    }
}
