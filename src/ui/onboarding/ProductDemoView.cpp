/*
 * Builds a card with a fixed header and a body holding one sample pane, chosen by the demo:
 * speech, media or writing. Each builder creates its controls and records in m_parts those that
 * must change later. Two methods then bring the pane up to date: refreshSubtitles for the film's
 * cue and the chosen subtitle content, and applyCompact for sizes. Both check m_parts before use,
 * so they can run whichever pane is present. The cue travels from the film preview through
 * setVideoCue to the subtitles, and the picker's choice goes through setContent to the same place.
 */
#include "ui/onboarding/ProductDemoView.h"

#include "ui/kit/KeyCap.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ShortcutLabels.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/onboarding/DemoDecoration.h"
#include "ui/onboarding/DemoScreen.h"
#include "ui/onboarding/OnboardingFilmPreview.h"
#include "ui/onboarding/OnboardingPalette.h"
#include "ui/onboarding/RoundedFill.h"
#include "ui/onboarding/TintedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using Demo = ProductJourney::Demo;
using Content = TranslationDisplaySettings::Content;

namespace {

// This and primary are one-argument functions so that they can be passed to labels as a colour
// that depends on the appearance, instead of a colour fixed when the label is made.
QColor secondary(Appearance a)
{
    return Palette::secondary(a);
}

QColor primary(Appearance a)
{
    return Palette::primary(a);
}

QColor blueAt(qreal alpha)
{
    return Palette::withAlpha(OnboardingPalette::blue(), alpha);
}

// With isSpeech this sorts the demos into panes: what neither accepts, such as speak and read,
// gets the writing pane. A new demo therefore lands there unless it is added to one of the two.
bool isMedia(Demo demo)
{
    return demo == Demo::appAudio || demo == Demo::video;
}

bool isSpeech(Demo demo)
{
    return demo == Demo::interpretation || demo == Demo::conversation;
}

// A wrapping sample line in `color`, its text leading.
TintedLabel* line(const QString& text, qreal pixels, QFont::Weight weight, TintedLabel::Color color, QWidget* parent)
{
    auto* label = new TintedLabel(text, pixels, weight, std::move(color), parent);
    // Wrapping makes the label's height follow its width (a size policy set after this would undo
    // that).
    label->setWordWrap(true);
    // Leading alignment follows the layout direction, so the text moves to the right in a
    // right-to-left layout.
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// A symbol followed by its text, as one labelled row.
QHBoxLayout* labelRow(const QString& symbol, const QString& text, qreal pixels, TintedLabel::Color color,
                      QWidget* parent, TintedLabel** textLabel = nullptr)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The symbol's box is 4 larger than the text size in each direction: 13 px text gets a 17 × 17
    // box.
    auto* icon =
        new SymbolView(symbol, pixels, QSize(int(pixels) + 4, int(pixels) + 4), KitLabel::Ink::secondary, parent);
    icon->setAccessibleName(QString());
    auto* label = new TintedLabel(text, pixels, QFont::Medium, color, parent);
    // The symbol's colour follows the text's.
    QObject::connect(&KitEnvironment::current(), &KitEnvironment::changed, icon,
                     [icon, label] { icon->setColor(label->color()); });
    // The connection acts only on later changes, so the first colour is set by hand. The lambda
    // reads the label for as long as the icon lives, which is why the two share a parent.
    icon->setColor(label->color());
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    // The label is handed back only to callers that want to adjust it, for instance to name it.
    if (textLabel) {
        *textLabel = label;
    }
    return row;
}

} // namespace

ProductDemoView::ProductDemoView(Demo demo, bool compact, Film film, QStringList localizations, QWidget* parent)
    : QWidget(parent), m_demo(demo), m_compact(compact), m_film(std::move(film)),
      m_localizations(std::move(localizations))
{
    setObjectName(QStringLiteral("product-demo"));
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("product-demo-header"));
    auto* header = new QHBoxLayout(m_header);
    header->setSpacing(6);
    header->addWidget(new DemoDecoration(DemoDecoration::Kind::windowDots, compact, m_header), 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* caption = new TintedLabel(tr("Preview · Sample data"), 10, QFont::Normal, secondary, m_header);
    caption->setObjectName(QStringLiteral("product-demo-caption"));
    header->addWidget(caption, 0, Qt::AlignVCenter);
    card->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("product-demo-body"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setSpacing(0);
    card->addWidget(m_body);

    // Needs m_header, m_body and m_bodyLayout, because it finishes with applyCompact, which sets
    // the margins that were not set above.
    buildPane();
    KitPainting::followEnvironment(this);
}

ProductDemoView::~ProductDemoView() = default;

// Only the first entry counts: "zh-Hans" first gives true, "en" followed by "zh-Hans" gives false,
// and so does an empty list.
bool ProductDemoView::usesChineseSamples(const QStringList& localizations)
{
    return !localizations.isEmpty() && localizations.first().startsWith(QLatin1String("zh"));
}

// What is heard, said or read before translation. For speak it is in the reader's own language,
// for the other demos in a foreign one, which is why `chinese` changes the speech and writing
// samples. The film's lines are English for everyone. Only the film demos look at the cue, where 0
// is the first line and any other value the second.
QString ProductDemoView::sampleSourceLine(Demo demo, int cue, bool chinese)
{
    switch (demo) {
    case Demo::interpretation:
    case Demo::conversation:
        return chinese ? QStringLiteral("Hello! How are you?") : QStringLiteral("¡Hola! ¿Cómo está usted?");
    case Demo::appAudio:
    case Demo::video:
        return cue == 0 ? QStringLiteral("Now hold on to the railing.")
                        : QStringLiteral("Keep your eyes closed, don't peek.");
    case Demo::speak:
        return chinese ? QStringLiteral("祝你今天愉快") : QStringLiteral("Have a lovely day");
    case Demo::read:
        return chinese ? QStringLiteral("Have a lovely day") : QStringLiteral("Que tengas un buen día");
    }
    return {};
}

// The counterpart of sampleSourceLine for the same arguments; the two have to be edited together
// or the pairs no longer match. With `chinese` set, cue 0 of the video turns "Now hold on to the
// railing." into the Chinese line, and without it into the Spanish one.
QString ProductDemoView::sampleTranslationLine(Demo demo, int cue, bool chinese)
{
    switch (demo) {
    case Demo::interpretation:
    case Demo::conversation:
        return chinese ? QStringLiteral("你好！你好吗？") : QStringLiteral("Hello! How are you?");
    case Demo::appAudio:
    case Demo::video:
        if (cue == 0) {
            return chinese ? QStringLiteral("现在抓住栏杆。") : QStringLiteral("Ahora agárrate a la barandilla.");
        }
        return chinese ? QStringLiteral("闭上眼睛，别偷看。") : QStringLiteral("Mantén los ojos cerrados, no mires.");
    case Demo::speak:
        return chinese ? QStringLiteral("Have a lovely day") : QStringLiteral("Que tengas un buen día");
    case Demo::read:
        return chinese ? QStringLiteral("祝你今天愉快") : QStringLiteral("Have a lovely day");
    }
    return {};
}

// The reply runs the opposite way to the conversation's first line: it starts in the reader's
// language and replyTranslation gives the foreign one.
QString ProductDemoView::replyOriginal(bool chinese)
{
    return chinese ? QStringLiteral("我很好，谢谢！你是从西班牙来旅游的吗？")
                   : QStringLiteral("I'm doing great, thanks! Are you visiting from Spain?");
}

QString ProductDemoView::replyTranslation(bool chinese)
{
    return chinese ? QStringLiteral("I'm doing great, thanks! Are you visiting from Spain?")
                   : QStringLiteral("¡Estoy muy bien, gracias! ¿Vienes de visita desde España?");
}

void ProductDemoView::setCompact(bool compact)
{
    // An unchanged value returns early and so avoids setting every margin and font and laying out
    // again.
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    applyCompact();
}

// Reached from the picker's signal as well as from callers. refreshSubtitles writes the value back
// to the picker, so both routes leave the picker and the subtitles in agreement.
void ProductDemoView::setContent(Content content)
{
    m_content = content;
    refreshSubtitles();
}

void ProductDemoView::setVideoCue(int cue)
{
    // Kept in the view rather than in the pane, so a rebuilt pane starts with the last cue that
    // was reported.
    m_videoCue = cue;
    refreshSubtitles();
}

// Replaces the body's content with the pane for m_demo, and works both for the first build and for
// later ones. The order matters: the old pane is detached, m_parts is emptied, the builder fills
// it again, and only then can the refresh methods find the new controls.
void ProductDemoView::buildPane()
{
    if (m_pane) {
        m_bodyLayout->removeWidget(m_pane);
        // The old pane may hold the control whose click changed the demo: it goes once that returns.
        m_pane->hide();
        m_pane->deleteLater();
    }
    // Drops every pointer into the old pane, which can still exist until its deferred deletion.
    // Without this, the update methods could go on changing controls that the new pane does not
    // have.
    m_parts = {};
    m_pane = isSpeech(m_demo) ? buildSpeechPane() : isMedia(m_demo) ? buildMediaPane() : buildWritingPane();
    m_pane->setObjectName(QStringLiteral("product-demo-pane"));
    // Centred in the body, which is at least the minimum height.
    while (m_bodyLayout->count() > 0) {
        // Removes the stretches left by an earlier build, which would otherwise pile up. Deleting
        // a layout item does not delete a widget it refers to.
        delete m_bodyLayout->takeAt(0);
    }
    m_bodyLayout->addStretch(1);
    m_bodyLayout->addWidget(m_pane);
    m_bodyLayout->addStretch(1);
    // The builders leave the subtitle texts, card paddings and some spacings unset, and these two
    // calls complete them.
    refreshSubtitles();
    applyCompact();
    // Shown now rather than at the next turn of the event loop; a hidden card shows it with itself.
    if (isVisible()) {
        m_pane->show();
    }
}

// Builds the pane for interpretation and conversation. Both have the language row, the card with a
// source and a translation line, and the controls; a conversation adds a reply bubble where
// interpretation has level bars. The controls are pictures of controls, with nothing connected to
// them.
QWidget* ProductDemoView::buildSpeechPane()
{
    const bool chinese = chineseSamples();
    auto* pane = new QWidget(m_body);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    m_parts.paneLayout = column;

    auto* languages = new QHBoxLayout;
    // The pair has to agree with the sample lines: English to Chinese for Chinese samples,
    // otherwise Spanish to English.
    languages->addWidget(new TintedLabel(chinese ? tr("English") : tr("Español"), 12, QFont::Medium, secondary, pane));
    languages->addStretch(1);
    auto* arrow = new SymbolView(m_demo == Demo::conversation ? "arrow.left.arrow.right"_symbol : "arrow.right"_symbol,
                                 12, QSize(16, 16), KitLabel::Ink::secondary, pane);
    arrow->setAccessibleName(QString());
    languages->addWidget(arrow, 0, Qt::AlignVCenter);
    languages->addStretch(1);
    languages->addWidget(new TintedLabel(chinese ? tr("中文") : tr("English"), 12, QFont::Medium, secondary, pane));
    column->addLayout(languages);

    m_parts.sourceCard = new RoundedFill(
        18, [](Appearance) { return blueAt(0.055); }, pane);
    m_parts.sourceCard->setObjectName(QStringLiteral("product-demo-source-card"));
    auto* lines = new QVBoxLayout(m_parts.sourceCard);
    lines->setSpacing(9);
    // The sizes here are those of the roomy layout. applyCompact sets them again, to 17 or 19, and
    // keeps each line's weight.
    m_parts.sourceLine =
        line(sampleSourceLine(m_demo, m_videoCue, chinese), 19, QFont::Normal, secondary, m_parts.sourceCard);
    m_parts.translationLine =
        line(sampleTranslationLine(m_demo, m_videoCue, chinese), 19, QFont::Medium, primary, m_parts.sourceCard);
    lines->addWidget(m_parts.sourceLine);
    lines->addWidget(m_parts.translationLine);
    column->addWidget(m_parts.sourceCard);

    if (m_demo == Demo::conversation) {
        auto* reply = new QHBoxLayout;
        reply->setSpacing(0);
        // The fixed gap and the stretch push the bubble to the trailing side and keep it at least
        // 28 from the leading edge, even when its text is long.
        reply->addSpacing(28);
        reply->addStretch(1);
        m_parts.replyBubble = new RoundedFill(
            18, [](Appearance a) { return Palette::withAlpha(Palette::green(a), 0.07); }, pane);
        m_parts.replyBubble->setObjectName(QStringLiteral("product-demo-reply"));
        auto* bubble = new QVBoxLayout(m_parts.replyBubble);
        bubble->setSpacing(8);
        m_parts.replyOriginal = line(replyOriginal(chinese), 16, QFont::Normal, secondary, m_parts.replyBubble);
        m_parts.replyTranslation = line(replyTranslation(chinese), 16, QFont::Normal, primary, m_parts.replyBubble);
        bubble->addWidget(m_parts.replyOriginal);
        bubble->addWidget(m_parts.replyTranslation);
        reply->addWidget(m_parts.replyBubble, 0);
        column->addLayout(reply);
    } else {
        // Set only for interpretation. In a conversation the pointer stays null, and applyCompact
        // has to allow for that.
        m_parts.levelBars = new DemoDecoration(DemoDecoration::Kind::levelBars, m_compact, pane);
        m_parts.levelBars->setObjectName(QStringLiteral("product-demo-bars"));
        column->addWidget(m_parts.levelBars, 0, Qt::AlignHCenter);
    }

    auto* controls = new QHBoxLayout;
    auto* time = new TintedLabel(QStringLiteral("0:12"), 13, QFont::Normal, secondary, pane);
    time->setObjectName(QStringLiteral("product-demo-time"));
    controls->addWidget(time, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    m_parts.stopButton = new DemoDecoration(DemoDecoration::Kind::stopButton, m_compact, pane);
    m_parts.stopButton->setObjectName(QStringLiteral("product-demo-stop"));
    controls->addWidget(m_parts.stopButton, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    auto* gear = new SymbolView("gear"_symbol, 13, QSize(16, 16), KitLabel::Ink::secondary, pane);
    gear->setAccessibleName(QString());
    controls->addWidget(gear, 0, Qt::AlignVCenter);
    column->addLayout(controls);
    return pane;
}

// Builds the pane for app audio and video: a screen made of the film and a subtitle band, with
// either the content picker or a floating-subtitles row beneath it. The film's cue signal is
// connected here, so the captions change with the picture.
QWidget* ProductDemoView::buildMediaPane()
{
    auto* pane = new QWidget(m_body);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_parts.paneLayout = column;

    // The film and the subtitle band are created without a parent and handed to DemoScreen below;
    // neither is added to the pane's own layout.
    m_parts.film = new OnboardingFilmPreview(m_film.engines, m_film.clock, nullptr, m_film.file, m_film.poster);
    m_parts.film->setObjectName(QStringLiteral("product-demo-film"));
    connect(m_parts.film, &OnboardingFilmPreview::cueChanged, this, &ProductDemoView::setVideoCue);

    auto* subtitles = new RoundedFill(0, [](Appearance) { return Palette::withAlpha(Qt::black, 0.65); });
    subtitles->setObjectName(QStringLiteral("product-demo-subtitles"));
    auto* lines = new QVBoxLayout(subtitles);
    lines->setContentsMargins(12, 12, 12, 12);
    lines->setSpacing(5);
    // Makes colour functions that ignore the appearance, because the text lies on a dark band in
    // both. The strength is copied into the inner function, which is used after `white` has
    // returned.
    const auto white = [](qreal alpha) { return [alpha](Appearance) { return Palette::withAlpha(Qt::white, alpha); }; };
    // Both subtitle lines start empty; buildPane calls refreshSubtitles once the pane is built,
    // and that fills them.
    m_parts.subtitleSource = line(QString(), 14, QFont::Medium, white(0.85), subtitles);
    m_parts.subtitleSource->setObjectName(QStringLiteral("product-demo-subtitle-source"));
    m_parts.subtitleTranslation = line(QString(), 14, QFont::Medium, white(1.0), subtitles);
    m_parts.subtitleTranslation->setObjectName(QStringLiteral("product-demo-subtitle-translation"));
    for (TintedLabel* label : {m_parts.subtitleSource.data(), m_parts.subtitleTranslation.data()}) {
        // Replaces the leading alignment given by `line`, as subtitles are centred.
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        lines->addWidget(label);
    }
    m_parts.screen = new DemoScreen(m_parts.film, subtitles, m_compact, pane);
    m_parts.screen->setObjectName(QStringLiteral("product-demo-screen"));
    column->addWidget(m_parts.screen);

    // Only the video demo lets the reader choose the content. For app audio the picker stays null,
    // while m_content still decides which lines are shown.
    if (m_demo == Demo::video) {
        QVariantList values;
        for (const Content content : TranslationDisplaySettings::allContents) {
            // The enumerators travel through the picker as plain ints in a QVariant and are cast
            // back on the way out. The selection passed in has to be wrapped in the same way to
            // match one of these values.
            values.append(QVariant::fromValue(int(content)));
        }
        m_parts.picker = new MacSegmentedPicker(
            tr("Subtitle content"), values, [](const QVariant& value) { return title(Content(value.toInt())); },
            QVariant::fromValue(int(m_content)), pane);
        m_parts.picker->setObjectName(QStringLiteral("product-demo-content"));
        connect(m_parts.picker, &MacSegmentedPicker::selectionChanged, this,
                [this](const QVariant& value) { setContent(Content(value.toInt())); });
        column->addWidget(m_parts.picker, 0, Qt::AlignHCenter);
    } else {
        auto* floating = new QWidget(pane);
        floating->setObjectName(QStringLiteral("product-demo-floating"));
        // The row gets a widget of its own so that symbol and text are centred in the column as
        // one unit.
        QHBoxLayout* row = labelRow(
            "pip.enter"_symbol, tr("Floating subtitles"), 13, [](Appearance) { return OnboardingPalette::blue(); },
            floating);
        floating->setLayout(row);
        column->addWidget(floating, 0, Qt::AlignHCenter);
    }
    return pane;
}

// Builds the pane for speak and read from one frame: title, text card and shortcut hint. `speak`
// selects the wording, the symbol and the card's tint, and decides whether a result line follows
// the card.
QWidget* ProductDemoView::buildWritingPane()
{
    const bool chinese = chineseSamples();
    const bool speak = m_demo == Demo::speak;
    auto* pane = new QWidget(m_body);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    m_parts.paneLayout = column;

    TintedLabel* titleLabel = nullptr;
    QHBoxLayout* title =
        labelRow(speak ? "bubble.left"_symbol : "text.cursor"_symbol,
                 speak ? tr("Message practice") : tr("Translate selected text"), 13, secondary, pane, &titleLabel);
    titleLabel->setObjectName(QStringLiteral("product-demo-title"));
    title->addStretch(1);
    column->addLayout(title);

    // `speak` is captured by value, so the colour function does not depend on this method's local
    // variable.
    m_parts.textCard = new RoundedFill(
        15, [speak](Appearance a) { return speak ? Palette::primary(a, 0.045) : blueAt(0.12); }, pane);
    m_parts.textCard->setObjectName(QStringLiteral("product-demo-text-card"));
    auto* card = new QVBoxLayout(m_parts.textCard);
    card->setSpacing(0);
    // The message being written, or the foreign text being read.
    const QString text =
        speak ? sampleTranslationLine(m_demo, m_videoCue, chinese) : sampleSourceLine(m_demo, m_videoCue, chinese);
    auto* cardText = line(text, 21, QFont::Normal, primary, m_parts.textCard);
    cardText->setObjectName(QStringLiteral("product-demo-text"));
    card->addWidget(cardText);
    column->addWidget(m_parts.textCard);

    // Reading shows both sides, the foreign text in the card and its translation below. For speak
    // the card already holds the translation, and the spoken sentence itself is not shown.
    if (!speak) {
        auto* result = new QHBoxLayout;
        result->setSpacing(10);
        auto* arrow = new SymbolView("arrow.turn.down.right"_symbol, 14, QSize(18, 18), KitLabel::Ink::accent, pane);
        // Replaces the kit's accent ink with the onboarding blue. Setting it once is enough, since
        // that blue is the same in both appearances.
        arrow->setColor(OnboardingPalette::blue());
        arrow->setAccessibleName(QString());
        result->addWidget(arrow, 0, Qt::AlignVCenter);
        auto* translation = line(sampleTranslationLine(m_demo, m_videoCue, chinese), 16, QFont::Normal, primary, pane);
        translation->setObjectName(QStringLiteral("product-demo-result"));
        result->addWidget(translation, 1);
        column->addLayout(result);
    }

    auto* shortcut = new QHBoxLayout;
    shortcut->setSpacing(10);
    shortcut->addWidget(
        new KeyCap(speak ? ShortcutLabels::label(ShortcutChoice::controlOption) : ShortcutLabels::translateChord(),
                   pane),
        0, Qt::AlignVCenter);
    auto* hint = new TintedLabel(speak ? tr("Hold · Speak · Release") : tr("Translate selected text"), 12,
                                 QFont::Normal, secondary, pane);
    hint->setObjectName(QStringLiteral("product-demo-hint"));
    shortcut->addWidget(hint, 0, Qt::AlignVCenter);
    shortcut->addStretch(1);
    column->addLayout(shortcut);
    return pane;
}

// Writes the current cue and content into the subtitle lines. It does nothing in panes without
// subtitles, so setContent and setVideoCue may be called at any time; the values are kept for the
// next media pane.
void ProductDemoView::refreshSubtitles()
{
    if (!m_parts.subtitleSource || !m_parts.subtitleTranslation) {
        return;
    }
    const bool chinese = chineseSamples();
    m_parts.subtitleSource->setText(sampleSourceLine(m_demo, m_videoCue, chinese));
    m_parts.subtitleTranslation->setText(sampleTranslationLine(m_demo, m_videoCue, chinese));
    // Each line is hidden only when the other one alone is asked for, so any further content value
    // shows both.
    m_parts.subtitleSource->setVisible(m_content != Content::translation);
    m_parts.subtitleTranslation->setVisible(m_content != Content::original);
    // Null for app audio, which has subtitles but no picker.
    if (m_parts.picker) {
        m_parts.picker->setSelection(QVariant::fromValue(int(m_content)));
    }
}

// Holds the sizes that depend on compactness, for the card and for whichever pane is present. It
// sets absolute values, not differences, so calling it again has no further effect.
void ProductDemoView::applyCompact()
{
    const bool compact = m_compact;
    const int header = headerVerticalPadding(compact);
    m_header->layout()->setContentsMargins(16, header, 16, header);
    const int body = bodyPadding(compact);
    m_bodyLayout->setContentsMargins(body, body, body, body);
    m_body->setMinimumHeight(minimumBodyHeight(compact));

    if (m_parts.paneLayout) {
        // Media keeps 14 in both forms, speech uses 10 or 18, and writing 12 or 18.
        m_parts.paneLayout->setSpacing(isMedia(m_demo)    ? 14
                                       : isSpeech(m_demo) ? (compact ? 10 : 18)
                                                          : (compact ? 12 : 18));
    }
    if (m_parts.sourceCard) {
        const int padding = compact ? 10 : 18;
        m_parts.sourceCard->layout()->setContentsMargins(padding, padding, padding, padding);
        // One check on the card covers both labels, because buildSpeechPane creates the three
        // together. The reply bubble below relies on the same rule.
        for (TintedLabel* label : {m_parts.sourceLine.data(), m_parts.translationLine.data()}) {
            // The weight is read back from the label, so the medium translation stays distinct
            // from the normal source line when the size changes.
            label->setFont(KitPainting::font(compact ? 17 : 19, label->font().weight()));
        }
    }
    if (m_parts.replyBubble) {
        const int padding = compact ? 10 : 16;
        m_parts.replyBubble->layout()->setContentsMargins(padding, padding, padding, padding);
        for (TintedLabel* label : {m_parts.replyOriginal.data(), m_parts.replyTranslation.data()}) {
            label->setFont(KitPainting::font(compact ? 14 : 16, label->font().weight()));
        }
    }
    for (DemoDecoration* decoration : {m_parts.levelBars.data(), m_parts.stopButton.data()}) {
        // Tested one by one: a conversation has a stop button but no level bars, and the media and
        // writing panes have neither.
        if (decoration) {
            decoration->setCompact(compact);
        }
    }
    if (m_parts.screen) {
        m_parts.screen->setCompact(compact);
    }
    if (m_parts.textCard) {
        const int padding = compact ? 14 : 20;
        m_parts.textCard->layout()->setContentsMargins(padding, padding, padding, padding);
        // A minimum only: a longer or wrapped text still makes the card taller.
        m_parts.textCard->setMinimumHeight(compact ? 64 : 95);
    }
    // Tells the layout around the card that its size hint may have changed.
    updateGeometry();
}

// Draws the card's shadow with a painter supplied by the caller, because the shadow reaches
// outside the card and a widget's own painting is clipped to its rectangle. `card` is therefore in
// the caller's coordinates. It has to be drawn before the card to lie beneath it, and the
// painter's state is restored afterwards.
void ProductDemoView::paintShadow(QPainter& painter, const QRectF& card)
{
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    m_shadow.paint(painter, shape, shadowRadius, Palette::withAlpha(Qt::black, shadowOpacity), QPointF(0, shadowDrop));
    painter.restore();
}

void ProductDemoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The appearance is looked up at each paint, so a repaint is enough to pick up a change of it.
    const Appearance a = appearanceOf(this);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, OnboardingPalette::surface(a));
    // The border is drawn inside the shape because the card fills the whole widget, and a line
    // centred on the edge would lose its outer half.
    KitPainting::strokeInside(painter, shape, cornerRadius, 1.0, Palette::primary(a, 0.075));
}
