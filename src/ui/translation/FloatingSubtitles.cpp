#include "ui/translation/FloatingSubtitles.h"

#include "translation/TranslationModel.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/MediaCurrentCaption.h"
#include "ui/translation/MiniPlayerLayout.h"
#include "ui/translation/NativeMediaPlayer.h"
#include "ui/translation/TranscriptPane.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int controlsInset = 8;
constexpr int controlsPadding = 4;
constexpr int controlsSpacing = 4;
constexpr QSize controlSize(28, 26);

} // namespace

FloatingSubtitles::FloatingSubtitles(TranslationModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("floating-subtitles"));
    // Dark whatever the desktop's scheme, like the panel it stands in.
    forceAppearance(this, Appearance::dark);
    // The window colour is also what the mini player paints its video's corners in; stock controls
    // draw their text white at 0.95.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background());
    QColor text(Qt::white);
    text.setAlphaF(0.95F);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::ButtonText, text);
    setPalette(colours);
    setMinimumSize(minimumWidth, subtitlesMinimumHeight);

    buildControls();
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        m_controlsFocused = now != nullptr && (now == m_return || now == m_close);
        refreshControls();
    });
    if (m_model) {
        connect(m_model, &TranslationModel::usesMiniPlayerChanged, this, &FloatingSubtitles::chooseLayout);
        connect(m_model->presentation(), &TranslationPresentation::overlayVisibleChanged, this,
                &FloatingSubtitles::refreshVideo);
        connect(m_model, &TranslationModel::mediaAspectRatioChanged, this, [this] {
            if (m_miniPlayer) {
                m_miniPlayer->setAspectRatio(m_model->mediaAspectRatio());
            }
        });
        connect(m_model, &TranslationModel::modeChanged, this, &FloatingSubtitles::refreshCaption);
        for (auto changed :
             {&TranslationPresentation::currentLineChanged, &TranslationPresentation::currentDisplaySettingsChanged}) {
            connect(m_model->presentation(), changed, this, &FloatingSubtitles::refreshCaption);
        }
    }
    chooseLayout();
    refreshControls();
}

QColor FloatingSubtitles::background()
{
    // White level 0.11 of 255.
    return QColor(28, 28, 28);
}

// The base's destructor closes the window, which moves the focus and would call back into this part
// of the object after it has gone.
FloatingSubtitles::~FloatingSubtitles()
{
    disconnect(m_focusWatch);
}

void FloatingSubtitles::buildControls()
{
    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("floating-controls"));
    m_controls->installEventFilter(this);
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(controlsPadding, controlsPadding, controlsPadding, controlsPadding);
    row->setSpacing(controlsSpacing);
    const auto control = [this, row](const QString& symbol, const QString& name, const QString& text) {
        auto* button = new PlainToolButton(symbol, 12, KitLabel::Ink::primary, m_controls);
        button->setObjectName(name);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFont(KitPainting::font(12, QFont::Medium));
        button->setFixedSize(controlSize);
        button->setToolTip(text);
        button->setAccessibleName(text);
        // A click gives the control the focus, and with it the panel the keyboard; Tab reaches it too.
        button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(this);
        row->addWidget(button);
        return button;
    };
    m_return = control("pip.exit"_symbol, QStringLiteral("floating-return"), tr("Return to translation"));
    m_close = control("xmark"_symbol, QStringLiteral("floating-close"), tr("Close floating window"));
    connect(m_return, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->returnToWorkspace();
        }
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->presentation()->toggleOverlay();
        }
    });
    // Shown or hidden at once, never faded; invisible, the controls still take clicks and the focus.
    m_controlsEffect = new QGraphicsOpacityEffect(m_controls);
    m_controls->setGraphicsEffect(m_controlsEffect);
    m_controls->resize(m_controls->sizeHint());
}

void FloatingSubtitles::chooseLayout()
{
    const bool miniPlayer = m_model && m_model->usesMiniPlayer();
    if (m_body != nullptr && miniPlayer == (m_miniPlayer != nullptr)) {
        return;
    }
    // The mini player's video host goes with it; the surface that owns the video next makes its own.
    delete m_body;
    m_body = nullptr;
    m_miniPlayer = nullptr;
    m_caption = nullptr;
    m_transcript = nullptr;
    if (miniPlayer) {
        m_caption = new MediaCurrentCaption(m_model->presentation()->currentLine(),
                                            m_model->presentation()->displaySettings(m_model->mode()), true);
        m_miniPlayer = new MiniPlayerLayout(m_model->mediaAspectRatio(), nullptr, m_caption, this);
        m_body = m_miniPlayer;
        refreshVideo();
    } else {
        m_transcript = new TranscriptPane(m_model, true, false, this);
        m_body = m_transcript;
    }
    setMinimumSize(minimumWidth, miniPlayer ? miniPlayerMinimumHeight : subtitlesMinimumHeight);
    place();
    m_body->show();
    m_controls->raise();
}

void FloatingSubtitles::refreshVideo()
{
    if (!m_miniPlayer || !m_model) {
        return;
    }
    const bool hosted = m_miniPlayer->video() != nullptr;
    if (m_model->presentation()->overlayVisible() && !hosted) {
        m_miniPlayer->setVideo(new NativeMediaPlayer(m_model, NativeMediaPlayer::Surface::miniPlayer));
    } else if (!m_model->presentation()->overlayVisible() && hosted) {
        m_miniPlayer->setVideo(nullptr);
    }
}

void FloatingSubtitles::refreshCaption()
{
    if (!m_caption || !m_model) {
        return;
    }
    m_caption->setLine(m_model->presentation()->currentLine());
    m_caption->setSettings(m_model->presentation()->displaySettings(m_model->mode()));
}

void FloatingSubtitles::refreshControls()
{
    // Fully opaque, the effect is switched off instead: an effect that has only ever drawn at 0 draws
    // nothing when it is set to 1 (Qt 6.4), and switched off it draws the controls as they are.
    const bool shown = m_hovered || m_controlsFocused;
    m_controlsEffect->setOpacity(shown ? 1.0 : 0.0);
    m_controlsEffect->setEnabled(!shown);
    m_controls->update();
}

void FloatingSubtitles::place()
{
    if (m_body != nullptr) {
        m_body->setGeometry(rect().adjusted(padding, topPadding, -padding, -padding));
    }
    const QSize size = m_controls->sizeHint();
    const QRect corner(width() - controlsInset - size.width(), controlsInset, size.width(), size.height());
    m_controls->setGeometry(QStyle::visualRect(layoutDirection(), rect(), corner));
}

void FloatingSubtitles::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void FloatingSubtitles::paintEvent(QPaintEvent*)
{
    // Every child lies inside the padding, which is as wide as the corner radius: nothing reaches
    // the rounded corners, so the shape needs no clip.
    QPainter painter(this);
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, background());
}

void FloatingSubtitles::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    refreshControls();
}

void FloatingSubtitles::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    refreshControls();
}

bool FloatingSubtitles::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls && event->type() == QEvent::Paint) {
        paintControls();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingSubtitles::paintControls()
{
    QPainter painter(m_controls);
    const QRectF capsule(m_controls->rect());
    KitPainting::fillRounded(painter, capsule, capsule.height() / 2, QColor(0, 0, 0, 179));
}
