/*
 * Builds the bar of a translation session and keeps it in step with the model. The constructor
 * lays out status, main button and tiles, then connects the change signals of the model and its
 * presentation to refresh, which rereads everything instead of tracking what changed. Clicks go
 * the other way: they call the model or its presentation, and the new look comes back through
 * those signals. The running time has a lighter path of its own, refreshTime, so a tick leaves
 * buttons and tiles alone. The model sits behind a guarded pointer that has to be checked before
 * each use.
 */
#include "ui/translation/TranslationSessionControls.h"

#include "translation/TranslationModel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/ElapsedTime.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/TranslationOptionsPopover.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The running dot: red while the session runs, secondary otherwise.
class StatusDot final : public QWidget
{
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(side, side);
        KitPainting::followEnvironment(this);
    }

    // Every model change ends up here through refresh, so an unchanged value must not cost a
    // repaint.
    void setRunning(bool running)
    {
        if (running != m_running) {
            m_running = running;
            update();
        }
    }

    static constexpr int side = 6;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance a = appearanceOf(this);
        // The ellipse fills the widget to its edge; a pen would straddle that edge and be clipped.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_running ? Palette::destructive(a) : Palette::secondary(a));
        painter.drawEllipse(QRectF(0, 0, side, side));
    }

private:
    bool m_running = false;
};

// The main button: Start, a plain accent circle with the play symbol; or Stop, a red circle inside
// a faint red ring with the stop symbol, or a white spinner while the session is being stopped.
class MainButton final : public QAbstractButton
{
public:
    enum class Kind
    {
        start,
        stop,
    };

    // The kind is fixed for the button's life. Only Stop gets a spinner, so a null m_spinner also
    // marks the Start button in setStopping.
    MainButton(Kind kind, const QString& title, QWidget* parent) : QAbstractButton(parent), m_kind(kind)
    {
        const int edge = kind == Kind::start ? startEdge : TranslationSessionControls::buttonArea;
        setFixedSize(edge, edge);
        setToolTip(title);
        setAccessibleName(title);
        // Tab reaches the button, but a click does not take the keyboard focus from another
        // widget.
        setFocusPolicy(Qt::TabFocus);
        KitPainting::followEnvironment(this);
        if (kind == Kind::stop) {
            m_spinner = new ActivitySpinner(ActivitySpinner::Size::small, this);
            // The spinner draws the dark scheme's ink, white, whatever the desktop's.
            forceAppearance(m_spinner, Appearance::dark);
            // No layout places the spinner. The button's size is fixed, so centring once is
            // enough: a spinner 16 wide in the 58 wide button would start at (58 - 16) / 2 = 21.
            m_spinner->move((edge - m_spinner->width()) / 2, (edge - m_spinner->height()) / 2);
            m_spinner->hide();
        }
    }

    void setStopping(bool stopping)
    {
        // isVisibleTo ignores whether the button itself is showing. With isVisible,
        // setStopping(false) on an already hidden button would see no change and leave the spinner
        // on for the next session. The repaint makes paintEvent drop or restore the stop symbol.
        if (m_spinner && stopping != m_spinner->isVisibleTo(this)) {
            m_spinner->setVisible(stopping);
            update();
        }
    }

    static constexpr int startEdge = 52;
    static constexpr int stopCircle = 50;
    static constexpr int stopPadding = 4;
    static constexpr qreal ringWidth = 2;
    static constexpr qreal ringOpacity = 0.18;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const Appearance a = appearanceOf(this);
        const QRectF whole(rect());
        if (m_kind == Kind::start) {
            painter.setOpacity(Palette::controlOpacity(isEnabled(), isDown()));
            painter.setBrush(Palette::accent(a));
            painter.drawEllipse(whole);
            Symbols::paint(painter, whole, "play.fill"_symbol, 20, Qt::white);
            KitPainting::focusRing(painter, this, whole.width() / 2);
            return;
        }
        // Stop is disabled while the session is stopping, yet it is not dimmed for that: the
        // spinner shows the state, and only a press lowers the opacity.
        painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
        const QRectF circle = whole.adjusted(stopPadding, stopPadding, -stopPadding, -stopPadding);
        painter.setBrush(Palette::destructive(a));
        painter.drawEllipse(circle);
        QColor ring = Palette::destructive(a);
        ring.setAlphaF(float(ringOpacity));
        painter.setPen(QPen(ring, ringWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path is drawn in by half the ring's width. The 2
        // pixel ring then covers 0 to 2 from the edge and leaves a gap of 2 before the circle,
        // which begins at 4.
        painter.drawEllipse(whole.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
        // Start has returned above, so the spinner exists here and needs no null check.
        if (!m_spinner->isVisibleTo(this)) {
            Symbols::paint(painter, circle, "stop.fill"_symbol, 17, Qt::white);
        }
        KitPainting::focusRing(painter, this, whole.width() / 2);
    }

    // Limits clicks to the round shape, measured from the middle of the pixel. In the 52 wide
    // Start button the centre is 26, so pixel (0, 0) is off by 25.5 both ways: 1300.5 exceeds 26 ×
    // 26 = 676 and misses, while (0, 26) gives 650.5 and hits. For Stop the ring and the gap count
    // as well.
    bool hitButton(const QPoint& pos) const override
    {
        const QPointF offset = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
        const qreal radius = width() / 2.0;
        return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
    }

private:
    Kind m_kind;
    ActivitySpinner* m_spinner = nullptr;
};

} // namespace

TranslationSessionControls::TranslationSessionControls(TranslationModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("translation-session-controls"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    line->setSpacing(spacing);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("translation-status"));
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(5);
    auto* timeLine = new QHBoxLayout;
    timeLine->setContentsMargins(0, 0, 0, 0);
    timeLine->setSpacing(6);
    m_dot = new StatusDot(status);
    m_dot->setObjectName(QStringLiteral("translation-status-dot"));
    timeLine->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_time = new KitLabel(ElapsedTime::text(0), 15, QFont::Medium, KitLabel::Ink::primary, status);
    m_time->setObjectName(QStringLiteral("translation-time"));
    timeLine->addWidget(m_time, 0, Qt::AlignVCenter);
    timeLine->addStretch(1);
    statusColumn->addLayout(timeLine);
    m_status = new KitLabel(QString(), 11, QFont::Normal, KitLabel::Ink::secondary, status);
    m_status->setObjectName(QStringLiteral("translation-status-text"));
    statusColumn->addWidget(m_status);
    line->addWidget(status, 1, Qt::AlignVCenter);

    auto* buttons = new QWidget(this);
    // The cell is as wide as the larger button, so changing between Start (52) and Stop (58) does
    // not shift the columns beside it.
    buttons->setFixedWidth(buttonArea);
    auto* buttonLine = new QHBoxLayout(buttons);
    buttonLine->setContentsMargins(0, 0, 0, 0);
    buttonLine->setSpacing(spacing);
    m_start = new MainButton(MainButton::Kind::start, tr("Start translation"), buttons);
    m_start->setObjectName(QStringLiteral("translation-start"));
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->start();
        }
    });
    buttonLine->addWidget(m_start, 0, Qt::AlignCenter);
    m_stop = new MainButton(MainButton::Kind::stop, tr("Stop"), buttons);
    m_stop->setObjectName(QStringLiteral("translation-stop"));
    // The returned task is dropped on purpose: a QCoro task starts when called and runs on without
    // its handle.
    connect(m_stop, &QAbstractButton::clicked, this, [this] { stopSession(m_model); });
    buttonLine->addWidget(m_stop, 0, Qt::AlignCenter);
    line->addWidget(buttons, 0, Qt::AlignVCenter);

    auto* tiles = new QWidget(this);
    tiles->setObjectName(QStringLiteral("translation-tiles"));
    auto* tileLine = new QHBoxLayout(tiles);
    tileLine->setContentsMargins(0, 0, 0, 0);
    tileLine->setSpacing(tileSpacing);
    tileLine->addStretch(1);
    // Title and symbol depend on the current layout, so they stay empty until refresh sets them.
    m_layout = new FeatureControl(QString(), QString(), FeatureControl::Kind::toggle, tiles);
    m_layout->setObjectName(QStringLiteral("translation-layout"));
    connect(m_layout, &QAbstractButton::clicked, this, &TranslationSessionControls::toggleLayout);
    tileLine->addWidget(m_layout);
    m_overlay = new FeatureControl(tr("Floating subtitles"), QString(), FeatureControl::Kind::toggle, tiles);
    m_overlay->setObjectName(QStringLiteral("translation-overlay"));
    connect(m_overlay, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->presentation()->toggleOverlay();
        }
    });
    tileLine->addWidget(m_overlay);
    m_settingsTile = new FeatureControl(tr("Settings"), "gear"_symbol, FeatureControl::Kind::action, tiles);
    m_settingsTile->setObjectName(QStringLiteral("translation-settings"));
    connect(m_settingsTile, &QAbstractButton::clicked, this, &TranslationSessionControls::openSettings);
    tileLine->addWidget(m_settingsTile);
    // The same stretch as the status column, which keeps the main button in the middle as long as
    // both sides fit into equal shares.
    line->addWidget(tiles, 1, Qt::AlignVCenter);

    if (m_model) {
        // The braced list deduces a single type, so only signals of the same class and signature
        // can join it.
        for (const auto changed : {&TranslationModel::stateChanged, &TranslationModel::startAllowedChanged,
                                   &TranslationModel::modeChanged}) {
            connect(m_model, changed, this, &TranslationSessionControls::refresh);
        }
        for (const auto changed :
             {&TranslationPresentation::displayPreferencesChanged, &TranslationPresentation::overlayVisibleChanged}) {
            connect(m_model->presentation(), changed, this, &TranslationSessionControls::refresh);
        }
        connect(m_model, &TranslationModel::sessionTimeChanged, this, &TranslationSessionControls::refreshTime);
    }
    refresh();
}

TranslationSessionControls::~TranslationSessionControls() = default;

void TranslationSessionControls::refresh()
{
    if (!m_model) {
        return;
    }
    const TranslationModel& model = *m_model;
    const TranslationModel::State state = model.state();
    const bool active = model.isActive();
    // Both buttons take their visibility from the same flag, so one of them shows and the other is
    // hidden.
    m_start->setVisible(!active);
    m_start->setEnabled(model.startAllowed());
    m_stop->setVisible(active);
    // A second click during the stop would ask the model to stop again.
    m_stop->setEnabled(state != TranslationModel::State::stopping);
    // The header knows these widgets only by their base classes, because MainButton and StatusDot
    // are local to this file. The casts hold as long as the constructor creates exactly these
    // types.
    static_cast<MainButton*>(m_stop)->setStopping(state == TranslationModel::State::stopping);
    static_cast<StatusDot*>(m_dot)->setRunning(state == TranslationModel::State::running);
    m_status->setText(TranslationModel::statusText(state));

    // The tile names the layout it switches to.
    const bool text =
        model.presentation()->displaySettings(model.mode()).layout == TranslationDisplaySettings::Layout::text;
    m_layout->setTitle(
        title(text ? TranslationDisplaySettings::Layout::subtitles : TranslationDisplaySettings::Layout::text));
    m_layout->setSymbol(text ? "doc.text"_symbol : "captions.bubble"_symbol);
    // The highlight stands for the text layout being on now, while the title already names the
    // other one.
    m_layout->setSelected(text);

    const bool overlay = model.presentation()->overlayVisible();
    m_overlay->setSymbol(overlay ? "pip.exit"_symbol : "pip.enter"_symbol);
    m_overlay->setSelected(overlay);
    // A state change can fall between two ticks, so the time is brought up to date with it.
    refreshTime();
}

void TranslationSessionControls::refreshTime()
{
    if (m_model) {
        m_time->setText(ElapsedTime::text(m_model->sessionTime()));
    }
}

// Changes one field of the current mode's settings and writes the whole set back, so its other
// settings survive. The mode is read once, which makes the read and the write concern the same
// mode. The tile itself is updated by refresh, on displayPreferencesChanged.
void TranslationSessionControls::toggleLayout()
{
    if (!m_model) {
        return;
    }
    const TranslationMode mode = m_model->mode();
    TranslationDisplaySettings settings = m_model->presentation()->displaySettings(mode);
    settings.layout = settings.layout == TranslationDisplaySettings::Layout::subtitles
                          ? TranslationDisplaySettings::Layout::text
                          : TranslationDisplaySettings::Layout::subtitles;
    m_model->presentation()->setDisplaySettings(settings, mode);
}

void TranslationSessionControls::openSettings()
{
    // m_settings turns null by itself when the popover is destroyed; until then further clicks do
    // not open a second one.
    if (!m_model || m_settings) {
        return;
    }
    m_settings = new TranslationOptionsPopover(m_model, m_model->mode(), m_settingsTile);
}

// Sets the time on showing, so the label does not wait for the next tick.
void TranslationSessionControls::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshTime();
}

// Static, with the pointer taken by value: the coroutine keeps its own copy and never touches the
// bar, which may be destroyed before the stop has finished.
QCoro::Task<void> TranslationSessionControls::stopSession(QPointer<TranslationModel> model)
{
    if (!model) {
        co_return;
    }
    auto stopping = model->stop(false);
    co_await std::move(stopping);
}
