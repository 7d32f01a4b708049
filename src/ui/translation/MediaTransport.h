#pragma once

#include <QPointer>
#include <QWidget>

class FeatureControl;
class KitLabel;
class MediaVolume;
class PopoverFrame;
class QAbstractButton;
class QSlider;
class QToolButton;
class TranslationModel;

// The transport bar of a media translation: elapsed and total time around the position slider, then
// skip back and forward by 15 seconds, play and pause, the audio-track menu, the volume, the options,
// the mini player (not in full screen) and full screen. It keeps only the drag of the slider and the
// options popover; everything else is the model's, and each control calls a model operation.
//
// The slider asks the model to seek only when an edit ends: at the release of a drag or a click, or
// once per key or wheel step that moved it. While dragging, the elapsed text follows the thumb.
class MediaTransport : public QWidget
{
    Q_OBJECT
public:
    MediaTransport(TranslationModel* model, bool fullScreen, QWidget* parent = nullptr);

    // A time as the bar shows it: minutes:seconds below an hour, hours:minutes:seconds from an hour
    // on; a negative or undefined time reads as zero.
    static QString timeText(double seconds);
    // The skips, play and pause, the slider and the track menu are locked while a session prepares or
    // stops and while no duration is known.
    static bool isLocked(const TranslationModel& model);
    // A number of seconds as the slider's milliseconds, within 0 to `limit` seconds; a value that is
    // no number, or negative, is 0.
    static int sliderValue(double seconds, double limit);
    // The audio-track menu's text for a track name: shown exactly as it stands.
    static QString menuText(const QString& name);

    static constexpr int rowSpacing = 10;
    static constexpr int controlSpacing = 12;
    static constexpr int timeWidth = 42;
    static constexpr double skipSeconds = 15;

private:
    void refresh();
    void refreshPosition();
    void rebuildTrackMenu();
    void beginScrub();
    void scrubTo(int value);
    void endScrub();
    void stepTo(int value);
    void openSettings();

    QPointer<TranslationModel> m_model;
    bool m_fullScreen;
    bool m_scrubbing = false;
    double m_scrubPosition = 0;
    QPointer<PopoverFrame> m_settings;

    KitLabel* m_elapsed = nullptr;
    QSlider* m_slider = nullptr;
    KitLabel* m_total = nullptr;
    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_playPause = nullptr;
    QAbstractButton* m_forward = nullptr;
    QToolButton* m_tracks = nullptr;
    MediaVolume* m_volume = nullptr;
    FeatureControl* m_settingsControl = nullptr;
    FeatureControl* m_miniPlayer = nullptr;
    FeatureControl* m_fullScreenControl = nullptr;
};
