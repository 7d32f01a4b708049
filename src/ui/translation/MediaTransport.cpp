/*
 * Builds the playback bar and turns its clicks, drags and steps into calls on the model. The
 * model's signals bring the state back: refresh sets the range, the enabled states and the total
 * time, refreshPosition the elapsed time and the thumb, rebuildTrackMenu the audio tracks. While
 * the position is being edited, m_scrubbing keeps the model's position off the slider and
 * m_scrubPosition holds the edited time, which goes to the model as one seek at the end.
 * beginScrub has to come first, since scrubTo and endScrub do nothing without it.
 */
#include "ui/translation/MediaTransport.h"

#include "translation/TranslationModel.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/MediaVolume.h"
#include "ui/translation/TranslationOptionsPopover.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

using State = TranslationModel::State;

// The position slider. A mouse edit runs from the press to the release, whatever the press did (a
// drag of the thumb, a jump or page steps on the groove); a key or wheel step that moved the slider
// is an edit of its own. Value changes in between belong to the edit.
class PositionSlider final : public QSlider
{
public:
    explicit PositionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

    // The callbacks are called without a test, and an empty std::function throws, so they must be
    // set before the slider gets any input.
    std::function<void()> editingBegan;
    std::function<void()> editingEnded;
    // A key or wheel step moved the slider to `value`.
    std::function<void(int)> stepped;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A second button pressed during an edit does not begin another one.
        const bool starts =
            !m_mouseEditing && (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton);
        if (starts) {
            m_mouseEditing = true;
            // Called before the base class sees the press, because that press can already move the
            // slider, and scrubTo drops values that come before the edit has begun.
            editingBegan();
        }
        QSlider::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class goes first, so that a last value change on release still belongs to the
        // edit.
        QSlider::mouseReleaseEvent(event);
        // The edit ends with the last button: letting go of the left one while the right is still
        // down keeps it open.
        if (m_mouseEditing && event->buttons() == Qt::NoButton) {
            m_mouseEditing = false;
            editingEnded();
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Comparing the value before and after leaves out keys that move nothing, such as a step
        // forward at the end of the range. During a mouse edit the change reaches the bar through
        // valueChanged instead.
        const int before = value();
        QSlider::keyPressEvent(event);
        if (!m_mouseEditing && value() != before) {
            stepped(value());
        }
    }

    void wheelEvent(QWheelEvent* event) override
    {
        const int before = value();
        QSlider::wheelEvent(event);
        if (!m_mouseEditing && value() != before) {
            stepped(value());
        }
    }

    void hideEvent(QHideEvent* event) override
    {
        QSlider::hideEvent(event);
        // A drag cut short by the bar going away still ends, so that the position is not left behind.
        if (m_mouseEditing) {
            // Cleared first, so that a release arriving later does not end the same edit twice.
            m_mouseEditing = false;
            setSliderDown(false);
            editingEnded();
        }
    }

private:
    // True from the press that begins an edit until the last button is up or the slider is hidden.
    bool m_mouseEditing = false;
};

// Play and pause: the symbol in white on an accent circle.
class PlayPauseButton final : public QAbstractButton
{
public:
    explicit PlayPauseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(edge, edge);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        KitPainting::followEnvironment(this);
    }

    // The symbol and the title name what a click will do, not the present state: a running session
    // shows Pause. A repaint is asked for when the symbol has changed.
    void setRunning(bool running)
    {
        // The texts are looked up in MediaTransport's translation context, as this class has no
        // Q_OBJECT and so no context of its own.
        const QString title = running ? MediaTransport::tr("Pause") : MediaTransport::tr("Play");
        setToolTip(title);
        setAccessibleName(title);
        const QString symbol = running ? "pause.fill"_symbol : "play.fill"_symbol;
        if (symbol != m_symbol) {
            m_symbol = symbol;
            update();
        }
    }

    QString symbol() const { return m_symbol; }
    static constexpr int edge = 38;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(Palette::controlOpacity(isEnabled(), isDown()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent(appearanceOf(this)));
        painter.drawEllipse(QRectF(0, 0, edge, edge));
        Symbols::paint(painter, QRectF(0, 0, edge, edge), m_symbol, 18, Qt::white);
        KitPainting::focusRing(painter, this, edge / 2.0);
    }

private:
    QString m_symbol;
};

// A plain button of a symbol in the secondary ink, faded while disabled: the skips and the track menu.
class TransportSymbolButton final : public QToolButton
{
public:
    TransportSymbolButton(const QString& symbol, qreal size, QSize frame, QWidget* parent)
        : QToolButton(parent), m_symbol(symbol), m_size(size)
    {
        setFixedSize(frame);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        KitPainting::followEnvironment(this);
    }

    QString symbol() const { return m_symbol; }

protected:
    // Painted without the base class, so the button has no frame and the track button no menu
    // arrow.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(Palette::controlOpacity(isEnabled(), isDown()));
        Symbols::paint(painter, QRectF(rect()), m_symbol, m_size, Palette::secondary(appearanceOf(this)));
        KitPainting::focusRing(painter, this, 4);
    }

private:
    QString m_symbol;
    qreal m_size;
};

// These buttons show no text, so the title serves both as tooltip and as the name for assistive
// technology.
void describe(QWidget* widget, const QString& name, const QString& title)
{
    widget->setObjectName(name);
    widget->setToolTip(title);
    widget->setAccessibleName(title);
}

} // namespace

MediaTransport::MediaTransport(TranslationModel* model, bool fullScreen, QWidget* parent)
    : QWidget(parent), m_model(model), m_fullScreen(fullScreen)
{
    setObjectName(QStringLiteral("media-transport"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    auto* positionRow = new QHBoxLayout;
    positionRow->setSpacing(rowSpacing);
    m_elapsed = new KitLabel(timeText(0), 11, QFont::Normal, KitLabel::Ink::secondary, this);
    m_elapsed->setObjectName(QStringLiteral("media-elapsed"));
    // A minimum width keeps the slider from shifting as digits change, and the right alignment
    // keeps the time next to the slider.
    m_elapsed->setMinimumWidth(timeWidth);
    m_elapsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* slider = new PositionSlider(this);
    m_slider = slider;
    m_slider->setObjectName(QStringLiteral("media-position"));
    m_slider->setAccessibleName(tr("Playback position"));
    // The slider counts in milliseconds: a single step is 5 seconds, and a page step equals the
    // skip buttons' distance.
    m_slider->setSingleStep(5000);
    m_slider->setPageStep(int(skipSeconds * 1000));
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_total = new KitLabel(timeText(0), 11, QFont::Normal, KitLabel::Ink::secondary, this);
    m_total->setObjectName(QStringLiteral("media-total"));
    m_total->setMinimumWidth(timeWidth);
    positionRow->addWidget(m_elapsed);
    positionRow->addWidget(m_slider, 1);
    positionRow->addWidget(m_total);
    column->addLayout(positionRow);
    // The slider's edits arrive by these three callbacks, and the values in between by
    // valueChanged below.
    slider->editingBegan = [this] { beginScrub(); };
    slider->editingEnded = [this] { endScrub(); };
    slider->stepped = [this](int value) { stepTo(value); };
    // This signal also comes when refresh changes the range; scrubTo lets it pass unless an edit
    // is under way.
    connect(m_slider, &QSlider::valueChanged, this, &MediaTransport::scrubTo);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(controlSpacing);
    m_back = new TransportSymbolButton("gobackward.15"_symbol, 20, QSize(30, 32), this);
    describe(m_back, QStringLiteral("media-skip-back"), tr("Back 15 seconds"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            // The target is not held to the media's range here: close to the start the difference
            // is negative and goes to seek as it is.
            m_model->seek(m_model->position() - skipSeconds);
        }
    });
    auto* playPause = new PlayPauseButton(this);
    m_playPause = playPause;
    m_playPause->setObjectName(QStringLiteral("media-play-pause"));
    connect(m_playPause, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->togglePlayback();
        }
    });
    m_forward = new TransportSymbolButton("goforward.15"_symbol, 20, QSize(30, 32), this);
    describe(m_forward, QStringLiteral("media-skip-forward"), tr("Forward 15 seconds"));
    connect(m_forward, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->seek(m_model->position() + skipSeconds);
        }
    });
    controls->addWidget(m_back);
    controls->addWidget(m_playPause);
    controls->addWidget(m_forward);
    controls->addStretch(1);

    m_tracks = new TransportSymbolButton("waveform"_symbol, 15, QSize(28, 30), this);
    describe(m_tracks, QStringLiteral("media-audio-track"), tr("Audio Track"));
    // The menu opens on the press itself, so the button needs no click handler.
    m_tracks->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_tracks);
    menu->setObjectName(QStringLiteral("media-audio-track-menu"));
    m_tracks->setMenu(menu);
    controls->addWidget(m_tracks);

    m_volume = new MediaVolume(model, this);
    controls->addWidget(m_volume);

    m_settingsControl = new FeatureControl(tr("Settings"), "gear"_symbol, FeatureControl::Kind::action, this);
    m_settingsControl->setObjectName(QStringLiteral("media-settings"));
    connect(m_settingsControl, &QAbstractButton::clicked, this, &MediaTransport::openSettings);
    controls->addWidget(m_settingsControl);

    // A full-screen bar has no mini player control, which is why refresh tests the pointer before
    // using it.
    if (!fullScreen) {
        m_miniPlayer = new FeatureControl(tr("Mini player"), "pip.enter"_symbol, FeatureControl::Kind::toggle, this);
        m_miniPlayer->setObjectName(QStringLiteral("media-mini-player"));
        connect(m_miniPlayer, &QAbstractButton::clicked, this, [this] {
            if (m_model) {
                m_model->presentation()->toggleOverlay();
            }
        });
        controls->addWidget(m_miniPlayer);
    }

    const QString fullScreenTitle = fullScreen ? tr("Exit full screen") : tr("Full screen");
    m_fullScreenControl = new FeatureControl(fullScreenTitle,
                                             fullScreen ? "arrow.down.right.and.arrow.up.left"_symbol
                                                        : "arrow.up.left.and.arrow.down.right"_symbol,
                                             FeatureControl::Kind::action, this);
    m_fullScreenControl->setObjectName(QStringLiteral("media-full-screen"));
    connect(m_fullScreenControl, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            // m_fullScreen says which kind of bar this is, so a click asks for the opposite.
            m_model->presentation()->setFullScreen(!m_fullScreen);
        }
    });
    controls->addWidget(m_fullScreenControl);
    column->addLayout(controls);

    if (model != nullptr) {
        // audioTracksChanged is connected twice: here for the enabled state of the track button,
        // below for the menu's entries.
        for (auto changed : {&TranslationModel::stateChanged, &TranslationModel::durationChanged,
                             &TranslationModel::mediaHasVideoChanged, &TranslationModel::audioTracksChanged}) {
            connect(model, changed, this, &MediaTransport::refresh);
        }
        connect(model->presentation(), &TranslationPresentation::overlayVisibleChanged, this, &MediaTransport::refresh);
        // Position changes have a slot of their own, which leaves the range, the buttons and the
        // menu alone.
        connect(model, &TranslationModel::positionChanged, this, &MediaTransport::refreshPosition);
        connect(model, &TranslationModel::audioTracksChanged, this, &MediaTransport::rebuildTrackMenu);
        connect(model, &TranslationModel::selectedAudioTrackChanged, this, &MediaTransport::rebuildTrackMenu);
    }
    // The slider takes the palette's accent and follows the scheme it is drawn in.
    KitPainting::inkStockControls(this);
    rebuildTrackMenu();
    refresh();
}

// Fractions are cut off, not rounded: 75.9 gives "1:15". 3725 gives "1:02:05", with the minutes
// padded once there are hours. Negative, infinite and NaN times give "0:00".
QString MediaTransport::timeText(double seconds)
{
    const double clamped = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    // Whole seconds, as a clock shows them; a time too large for the count shows its largest value.
    const auto whole = static_cast<qint64>(std::min(std::floor(clamped), 9.0e15));
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole / 60 % 60;
    const qint64 rest = whole % 60;
    if (whole >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

// Written as "not greater than 0" so that a NaN duration locks the bar too; a test for "at most 0"
// would let it through.
bool MediaTransport::isLocked(const TranslationModel& model)
{
    return model.state() == State::preparing || model.state() == State::stopping || !(model.duration() > 0);
}

// Seconds become whole milliseconds within 0 and the limit: with a limit of 60, 12.3456 gives
// 12346 and 70 gives 60000. A limit that is not a positive finite number gives 0.
int MediaTransport::sliderValue(double seconds, double limit)
{
    if (!std::isfinite(seconds) || !(seconds > 0)) {
        return 0;
    }
    const double bound = std::isfinite(limit) && limit > 0 ? limit : 0;
    const double milliseconds = std::min(seconds, bound) * 1000;
    // QSlider holds an int, which ends at 2147483647 milliseconds, about 596 hours; longer times
    // stay at that value because the conversion would overflow.
    return int(std::min(std::round(milliseconds), double(std::numeric_limits<int>::max())));
}

// For example, "Q&A" is handed to the menu as "Q&&A".
QString MediaTransport::menuText(const QString& name)
{
    // A menu reads "&" as the mark of a shortcut letter; doubled, it shows as itself.
    QString text = name;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void MediaTransport::refresh()
{
    if (!m_model) {
        return;
    }
    const TranslationModel& model = *m_model;
    const bool locked = isLocked(model);
    const double duration = model.duration();
    // The range covers at least one second, so that an unknown duration still draws a whole slider.
    const double range = std::isfinite(duration) ? std::max(duration, 1.0) : 1.0;
    // A duration of 90.5 gives 0 to 90500, and a duration of 0 gives 0 to 1000.
    m_slider->setRange(0, sliderValue(range, range));
    m_slider->setEnabled(!locked);
    m_back->setEnabled(!locked);
    m_playPause->setEnabled(!locked);
    m_forward->setEnabled(!locked);
    // The track button needs at least one track besides an unlocked bar.
    m_tracks->setEnabled(!locked && !model.audioTracks().isEmpty());
    static_cast<PlayPauseButton*>(m_playPause)->setRunning(model.state() == State::running);
    if (m_miniPlayer != nullptr) {
        m_miniPlayer->setSelected(model.presentation()->overlayVisible());
        m_miniPlayer->setEnabled(model.mediaHasVideo());
    }
    m_fullScreenControl->setEnabled(model.mediaHasVideo());
    m_total->setText(timeText(duration));
    // Comes after the range is set, because a slider clamps a value to the range it has at that
    // moment.
    refreshPosition();
}

void MediaTransport::refreshPosition()
{
    if (!m_model) {
        return;
    }
    // During an edit the label shows the edited time and the thumb is left to the user, whatever
    // position the model reports.
    if (m_scrubbing) {
        m_elapsed->setText(timeText(m_scrubPosition));
        return;
    }
    m_elapsed->setText(timeText(m_model->position()));
    // Past the end, the thumb stays at the end.
    const double duration = m_model->duration();
    // Keeps a move made by playback from being announced as a change of value. The slider still
    // repaints, as QAbstractSlider does that through a virtual call and not through the signal.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(sliderValue(std::min(m_model->position(), duration), std::max(duration, 0.0)));
}

void MediaTransport::rebuildTrackMenu()
{
    QMenu* menu = m_tracks->menu();
    // Clearing also deletes the entries the menu owns, and their connections with them.
    menu->clear();
    if (!m_model) {
        return;
    }
    // The chosen track is marked by an icon drawn in the menu's own text colour.
    QPixmap check(16, 16);
    check.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into an icon.
        QPainter painter(&check);
        Symbols::paint(painter, QRectF(0, 0, 16, 16), "checkmark"_symbol, 12, menu->palette().color(QPalette::Text));
    }
    const std::optional<int> selected = m_model->selectedAudioTrack();
    for (const MediaAudioTrack& track : m_model->audioTracks()) {
        QAction* action = menu->addAction(menuText(track.displayName));
        action->setData(track.id);
        // Without a selection the empty optional equals no id, so no entry is marked.
        if (selected == track.id) {
            action->setIcon(QIcon(check));
        }
        action->setEnabled(track.isPlayable);
        // Copied for the handler, which runs long after the loop's reference to the track has
        // ended.
        const int id = track.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_model) {
                m_model->selectAudioTrack(id);
            }
        });
    }
}

void MediaTransport::beginScrub()
{
    if (!m_model) {
        return;
    }
    // Starts from the model's position, so a press and release that move nothing seek to where
    // playback stood at the press.
    m_scrubPosition = m_model->position();
    m_scrubbing = true;
    m_elapsed->setText(timeText(m_scrubPosition));
}

void MediaTransport::scrubTo(int value)
{
    if (!m_scrubbing) {
        return;
    }
    // Back from milliseconds to seconds: 12346 becomes 12.346.
    m_scrubPosition = value / 1000.0;
    m_elapsed->setText(timeText(m_scrubPosition));
}

void MediaTransport::endScrub()
{
    if (!m_scrubbing) {
        return;
    }
    // Cleared before the seek, so that a position the model reports during it reaches the slider,
    // and refreshPosition below follows the model again.
    m_scrubbing = false;
    if (m_model) {
        m_model->seek(m_scrubPosition);
    }
    refreshPosition();
}

void MediaTransport::stepTo(int value)
{
    // A step is an edit from press to release at once: one seek to where it moved the slider.
    beginScrub();
    // The step's own valueChanged came before the edit began and was dropped, so the value is
    // handed over here: a step from 10000 to 15000 makes one seek to 15 seconds.
    scrubTo(value);
    endScrub();
}

void MediaTransport::openSettings()
{
    // While m_settings points to a popover, another click opens no second one.
    if (!m_model || m_settings) {
        return;
    }
    m_settings = new TranslationOptionsPopover(m_model, TranslationMode::media, m_settingsControl);
}
