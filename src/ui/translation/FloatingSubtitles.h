#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class MediaCurrentCaption;
class MiniPlayerLayout;
class PlainToolButton;
class QGraphicsOpacityEffect;
class TranslationModel;
class TranscriptPane;

// The content of the floating subtitle panel: the running translation away from the main window, as
// the live transcript or, for a media file with a picture, as a mini player with the video above the
// current caption. It is always dark. Two controls at the top trailing corner return to the
// workspace or close the floating window; they show while the pointer is over the panel or one of
// them has the keyboard focus, and stay in place (and focusable) while they are invisible.
class FloatingSubtitles : public QWidget
{
    Q_OBJECT
public:
    explicit FloatingSubtitles(TranslationModel* model, QWidget* parent = nullptr);
    ~FloatingSubtitles() override;

    static constexpr int padding = 20;
    static constexpr int topPadding = padding + 22;
    static constexpr int minimumWidth = 360;
    static constexpr int miniPlayerMinimumHeight = 300;
    static constexpr int subtitlesMinimumHeight = 200;
    static constexpr qreal cornerRadius = 20;
    // The sRGB grey of white level 0.11 behind everything.
    static QColor background();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Shows the layout the model asks for now, unless it already shows.
    void chooseLayout();
    void refreshVideo();
    void refreshCaption();
    void refreshControls();
    void place();
    void paintControls();

    QPointer<TranslationModel> m_model;
    bool m_hovered = false;
    bool m_controlsFocused = false;
    QMetaObject::Connection m_focusWatch;
    QWidget* m_body = nullptr;
    MiniPlayerLayout* m_miniPlayer = nullptr;
    MediaCurrentCaption* m_caption = nullptr;
    TranscriptPane* m_transcript = nullptr;
    QWidget* m_controls = nullptr;
    QGraphicsOpacityEffect* m_controlsEffect = nullptr;
    PlainToolButton* m_return = nullptr;
    PlainToolButton* m_close = nullptr;
};
