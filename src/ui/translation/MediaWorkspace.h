#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ActionButton;
class FeatureControl;
class KitLabel;
class MediaCurrentCaption;
class MediaTransport;
class NativeMediaPlayer;
class TranscriptPane;
class TranslationModel;

// The screen of a media translation: a header with the file's name, the model's message, the player
// card (the video or the audio-only waveform, the current caption and the transport) and the
// transcript, beside the player from a content width of 960 on and below it under that. While the
// mini player or the full-screen window shows the video, the video area offers to return it here.
class MediaWorkspace : public QWidget
{
    Q_OBJECT
public:
    explicit MediaWorkspace(TranslationModel* model, QWidget* parent = nullptr);

    // The content layout for a content area `width` wide: side by side from 960 on.
    static bool sideBySideAt(int width) { return width >= 960; }
    // The player card's width beside the transcript, and its height above it.
    static int sideBySideCardWidth(int width) { return width - 420; }
    static int stackedCardHeight(int height);
    // The caption strip's height in a card `cardHeight` high with the transcript font size `fontSize`.
    static int captionStripHeight(int cardHeight, double fontSize);

    static constexpr int padding = 20;
    static constexpr int spacing = 16;
    static constexpr int sideSpacing = 20;
    static constexpr int stackSpacing = 14;
    static constexpr qreal cardRadius = 14;
    static constexpr qreal cardStroke = 0.5;

    // "Return video to this window": leaves full screen first, then hides the mini player.
    static void returnVideo(TranslationModel* model);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshVideoArea();
    void refreshCaption();
    void layoutContent();
    void layoutCard();
    void layoutVideoArea();
    void elideFileName();
    static QCoro::Task<void> closeWorkspace(QPointer<TranslationModel> model);

    QPointer<TranslationModel> m_model;
    bool m_sideBySide = false;
    bool m_laidOut = false;
    FeatureControl* m_back = nullptr;
    KitLabel* m_fileName = nullptr;
    ActionButton* m_chooseFile = nullptr;
    QWidget* m_messageRow = nullptr;
    KitLabel* m_message = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_divider = nullptr;
    QPointer<TranscriptPane> m_pane;
    QWidget* m_videoArea = nullptr;
    QWidget* m_returnButton = nullptr;
    NativeMediaPlayer* m_host = nullptr;
    QWidget* m_waveform = nullptr;
    QWidget* m_preparation = nullptr;
    MediaCurrentCaption* m_caption = nullptr;
    QWidget* m_cardDivider = nullptr;
    QWidget* m_transportBox = nullptr;
    MediaTransport* m_transport = nullptr;
    QWidget* m_cardEdge = nullptr;
};
