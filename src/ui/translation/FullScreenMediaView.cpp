/*
 * Stacks the video, the caption and the transport panel in one black widget and keeps them in step
 * with the model. Signals from the model and its presentation lead to refresh(), which shows or
 * hides the video, or to refreshCaption(), which hands the caption its line and settings; a resize
 * leads to place(), which sets all the geometry. Leaving full screen only changes the
 * presentation's state, and the view follows through the signal. The model may be null.
 */
#include "ui/translation/FullScreenMediaView.h"

#include "translation/TranslationModel.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/translation/MediaTransport.h"
#include "ui/translation/NativeMediaPlayer.h"
#include "ui/translation/VideoCaptionOverlay.h"

#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The transport's panel: black at 80 % in a rounded rectangle.
class TransportPanel final : public QWidget
{
public:
    explicit TransportPanel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Only the rounded shape is filled, so the video stays visible at the corners and, dimmed,
        // through the panel.
        QPainter painter(this);
        QColor fill(Qt::black);
        fill.setAlphaF(float(FullScreenMediaView::panelOpacity));
        KitPainting::fillRounded(painter, QRectF(rect()), FullScreenMediaView::panelRadius, fill);
    }
};

} // namespace

FullScreenMediaView::FullScreenMediaView(TranslationModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("full-screen-media"));
    forceAppearance(this, Appearance::dark);
    m_host = new NativeMediaPlayer(model, NativeMediaPlayer::Surface::fullScreen, this);
    m_caption = new VideoCaptionOverlay(
        model != nullptr ? model->presentation()->currentLine() : std::nullopt,
        model != nullptr ? model->presentation()->displaySettings(model->mode()) : TranslationDisplaySettings{}, this);
    m_caption->setObjectName(QStringLiteral("full-screen-caption"));
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel = new TransportPanel(this);
    m_panel->setObjectName(QStringLiteral("full-screen-transport-panel"));
    auto* inside = new QVBoxLayout(m_panel);
    inside->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    m_transport = new MediaTransport(model, true, m_panel);
    inside->addWidget(m_transport);

    // Escape leaves full screen.
    auto* exit = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    exit->setObjectName(QStringLiteral("full-screen-exit"));
    connect(exit, &QShortcut::activated, this, &FullScreenMediaView::exitFullScreen);

    if (model != nullptr) {
        connect(model->presentation(), &TranslationPresentation::fullScreenPresentedChanged, this,
                &FullScreenMediaView::refresh);
        connect(model, &TranslationModel::modeChanged, this, &FullScreenMediaView::refreshCaption);
        for (auto changed :
             {&TranslationPresentation::currentLineChanged, &TranslationPresentation::displayPreferencesChanged}) {
            connect(model->presentation(), changed, this, &FullScreenMediaView::refreshCaption);
        }
    }
    // The signals report later changes only, so the state at construction is applied here.
    refresh();
}

void FullScreenMediaView::exitFullScreen()
{
    if (m_model && m_model->presentation()->fullScreenPresented()) {
        m_model->presentation()->setFullScreen(false);
    }
}

void FullScreenMediaView::refresh()
{
    // The video is shown here only while full screen is on; afterwards the host stands empty.
    m_host->setVisible(m_model && m_model->presentation()->fullScreenPresented());
}

void FullScreenMediaView::refreshCaption()
{
    if (!m_model) {
        return;
    }
    // Both setters ignore equal values, so several signals for one change cost no extra repaints.
    m_caption->setLine(m_model->presentation()->currentLine());
    m_caption->setSettings(m_model->presentation()->displaySettings(m_model->mode()));
}

void FullScreenMediaView::place()
{
    const QRect area = rect();
    m_host->setGeometry(area);
    m_caption->setGeometry(area.adjusted(0, 0, 0, -captionBottom));
    // The panel keeps a margin on both sides up to its widest size: an area 1920 wide gives 760 at
    // x = 580, one 600 wide gives 560 at x = 20, and one under 40 gives 0 rather than a negative
    // width.
    const int width = std::min(panelMaximumWidth, std::max(0, area.width() - 2 * panelPadding));
    const int height = m_panel->sizeHint().height();
    // QRect::bottom() is the last row inside the area, hence the + 1: in an area 1080 high, a
    // panel 100 high starts at 1079 + 1 - 20 - 100 = 960.
    m_panel->setGeometry(area.x() + (area.width() - width) / 2, area.bottom() + 1 - panelPadding - height, width,
                         height);
    // The order matters: the caption goes above the video and the panel above both. Caption area
    // and panel overlap once the panel is more than 80 high.
    m_caption->raise();
    m_panel->raise();
}

void FullScreenMediaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void FullScreenMediaView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // This is all that shows behind the caption and panel while the video host is hidden.
    painter.fillRect(rect(), Qt::black);
}
