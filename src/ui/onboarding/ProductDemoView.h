#pragma once

#include "core/Clock.h"
#include "dictation/ProductJourney.h"
#include "platform/MediaEngine.h"
#include "translation/TranslationDisplaySettings.h"
#include "ui/onboarding/OnboardingFilmFiles.h"
#include "ui/onboarding/SoftShadow.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class DemoDecoration;
class DemoScreen;
class MacSegmentedPicker;
class OnboardingFilmPreview;
class QBoxLayout;
class QVBoxLayout;
class RoundedFill;
class TintedLabel;

// The scripted preview card of one product demo in the tour: a window-like card (three dots and the
// caption "Preview · Sample data" over the demo's pane) that imitates a feature with fixed sample
// data and never calls the service. The speech demos (interpretation, conversation) show a spoken
// line and its translation; the media demos (app audio, video) play the onboarding film with sample
// subtitles whose pair follows the film's cue, and the video demo lets the user pick which lines
// show; the writing demos (speak, read) show a message or a selected text with its shortcut.
//
// The samples are English with Chinese for a user whose first application localization is Chinese,
// Spanish with English for everyone else; they are shown as written, never translated. The card
// itself never animates. Its shadow falls outside it: its parent draws it (paintShadow) underneath.
class ProductDemoView : public QWidget
{
    Q_OBJECT
public:
    using Demo = ProductJourney::Demo;
    using Content = TranslationDisplaySettings::Content;

    // What the media demos play: the film's engines, the clock its cue is read on, and its files.
    struct Film
    {
        MediaEngineFactory engines;
        std::shared_ptr<Clock> clock;
        QString file = OnboardingFilmFiles::film();
        QString poster = OnboardingFilmFiles::poster();
    };

    // `localizations`: the application's localizations, most preferred first
    // (InputTargetLanguages::applicationLocalizations()).
    ProductDemoView(Demo demo, bool compact, Film film, QStringList localizations, QWidget* parent = nullptr);
    ~ProductDemoView() override;

    static constexpr qreal cornerRadius = 22;
    static constexpr qreal shadowRadius = 18;
    static constexpr qreal shadowDrop = 8;
    static constexpr qreal shadowOpacity = 0.035;
    static int headerVerticalPadding(bool compact) { return compact ? 8 : 16; }
    static int bodyPadding(bool compact) { return compact ? 12 : 18; }
    static int minimumBodyHeight(bool compact) { return compact ? 190 : 240; }

    // Whether the first localization is a Chinese one ("zh", "zh-Hant", "zh-HK", ...).
    static bool usesChineseSamples(const QStringList& localizations);
    // The sample lines of a demo; only the media demos look at the film's cue.
    static QString sampleSourceLine(Demo demo, int cue, bool chinese);
    static QString sampleTranslationLine(Demo demo, int cue, bool chinese);
    // The other person's reply in the conversation demo.
    static QString replyOriginal(bool chinese);
    static QString replyTranslation(bool chinese);

    void setCompact(bool compact);

    // Draws the card's shadow (black at 3.5 %, blur 18, 8 down) for the card at `card` in the
    // painter's coordinates.
    void paintShadow(QPainter& painter, const QRectF& card);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool chineseSamples() const { return usesChineseSamples(m_localizations); }
    // Which subtitle lines the media demos show; starts bilingual.
    void setContent(Content content);
    // The film reports a cue.
    void setVideoCue(int cue);
    void buildPane();
    QWidget* buildSpeechPane();
    QWidget* buildMediaPane();
    QWidget* buildWritingPane();
    // Shows the subtitle lines for the cue and the content choice.
    void refreshSubtitles();
    // Applies every size that differs between the compact and the regular card.
    void applyCompact();

    Demo m_demo;
    bool m_compact;
    Film m_film;
    QStringList m_localizations;
    Content m_content = Content::bilingual;
    // The film's cue as last published; starts at 0 and only the film changes it.
    int m_videoCue = 0;
    SoftShadow m_shadow;

    QVBoxLayout* m_headerLayout = nullptr;
    QWidget* m_header = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_body = nullptr;
    QPointer<QWidget> m_pane;

    // The compact-dependent pieces of the pane shown.
    struct Parts
    {
        QPointer<QBoxLayout> paneLayout;
        QPointer<RoundedFill> sourceCard;
        QPointer<TintedLabel> sourceLine;
        QPointer<TintedLabel> translationLine;
        QPointer<RoundedFill> replyBubble;
        QPointer<TintedLabel> replyOriginal;
        QPointer<TintedLabel> replyTranslation;
        QPointer<DemoDecoration> levelBars;
        QPointer<DemoDecoration> stopButton;
        QPointer<DemoScreen> screen;
        QPointer<OnboardingFilmPreview> film;
        QPointer<TintedLabel> subtitleSource;
        QPointer<TintedLabel> subtitleTranslation;
        QPointer<MacSegmentedPicker> picker;
        QPointer<RoundedFill> textCard;
    };
    Parts m_parts;
};
