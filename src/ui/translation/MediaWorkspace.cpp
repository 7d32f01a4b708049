/*
 * Builds the page for translating a local media file: a header, an optional message, and a player
 * card beside or above the transcript. Model and presentation signals drive three refresh methods,
 * for the header and message, the video area and the caption. Geometry inside the content is set
 * by hand: eventFilter turns a resize of the content, the card or the video area into the matching
 * layout method, and each layout resizes the next widget inward. The transcript pane is first
 * created by layoutContent, not by the constructor.
 */
#include "ui/translation/MediaWorkspace.h"

#include "translation/TranslationModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Divider.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/MediaCurrentCaption.h"
#include "ui/translation/MediaPreparationStatus.h"
#include "ui/translation/MediaTransport.h"
#include "ui/translation/NativeMediaPlayer.h"
#include "ui/translation/TranscriptPane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using State = TranslationModel::State;

// A plain area in one colour: the card's surface or the video's black.
class FilledArea final : public QWidget
{
public:
    enum class Fill
    {
        surface,
        black,
    };

    FilledArea(Fill fill, QWidget* parent) : QWidget(parent), m_fill(fill) { KitPainting::followEnvironment(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill == Fill::black ? QColor(Qt::black) : Palette::surface(appearanceOf(this)));
    }

private:
    Fill m_fill;
};

// Above everything in the player card: rounds its corners off in the colour behind the card and draws
// its hairline inside the edge. Clicks pass through.
class CardEdge final : public QWidget
{
public:
    explicit CardEdge(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        KitPainting::followEnvironment(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance a = appearanceOf(this);
        const QRectF box(rect());
        // The full rectangle minus the rounded one leaves just the four corner pieces. They are
        // painted over the children below, which draw square corners, in the same colour that
        // MediaWorkspace::paintEvent uses, so the card looks rounded.
        QPainterPath outside;
        outside.addRect(box);
        QPainterPath card;
        card.addRoundedRect(box, MediaWorkspace::cardRadius, MediaWorkspace::cardRadius);
        painter.fillPath(outside.subtracted(card), Palette::pageBackground(a));
        KitPainting::strokeInside(painter, box, MediaWorkspace::cardRadius, MediaWorkspace::cardStroke,
                                  Palette::hairline(a));
    }
};

// "Return video to this window": the symbol and the text in white, padded by 20.
class ReturnButton final : public QAbstractButton
{
public:
    explicit ReturnButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(MediaWorkspace::tr("Return video to this window"));
        setAccessibleName(text());
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        setFont(KitPainting::font(13, QFont::Normal));
        // Must follow setText and setFont, because sizeHint measures the text in the current font.
        adjustSize();
    }

    QSize sizeHint() const override
    {
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // With a text 200 wide and 16 high this gives 20 * 2 + 18 + 6 + 200 = 264 by 20 * 2 + 18 =
        // 58; the symbol sets the height until the font grows taller than 18.
        return {padding * 2 + symbolSide + gap + textWidth, padding * 2 + std::max(symbolSide, fontMetrics().height())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
        const QRectF symbolBox(padding, (height() - symbolSide) / 2.0, symbolSide, symbolSide);
        Symbols::paint(painter, symbolBox, "pip.exit"_symbol, 15, Qt::white);
        painter.setPen(Qt::white);
        // The width left for the text mirrors sizeHint, so at the hinted size it equals the
        // measured text width exactly. Change the two together, or the text is cut off.
        painter.drawText(QRect(padding + symbolSide + gap, 0, width() - padding * 2 - symbolSide - gap, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        KitPainting::focusRing(painter, this, 8);
    }

private:
    static constexpr int padding = 20;
    static constexpr int symbolSide = 18;
    static constexpr int gap = 6;
};

// Gives the child its hinted size, cut down to the area so that the offsets never turn negative. A
// hint 200 wide in an area 500 wide starts 150 from the left edge; a hint of 600 fills the 500.
void centre(QWidget* child, const QRect& area)
{
    const QSize size = child->sizeHint().boundedTo(area.size());
    child->setGeometry(QRect(area.x() + (area.width() - size.width()) / 2,
                             area.y() + (area.height() - size.height()) / 2, size.width(), size.height()));
}

} // namespace

// The model may be null: the widgets are still built, with default caption settings, and the
// signal connections are skipped.
MediaWorkspace::MediaWorkspace(TranslationModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("media-workspace"));
    KitPainting::followEnvironment(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_back = new FeatureControl(tr("Back"), "chevron.backward"_symbol, FeatureControl::Kind::action, this);
    m_back->setObjectName(QStringLiteral("media-back"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        // The task is dropped at the end of the handler. A QCoro task starts at once and its
        // coroutine runs on after the task object is gone, so the click does not wait for the
        // closing to finish.
        auto closing = closeWorkspace(m_model);
        Q_UNUSED(closing);
    });
    header->addWidget(m_back);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* title = new KitLabel(tr("Local video translation"), 13, QFont::DemiBold, KitLabel::Ink::primary, this);
    title->setObjectName(QStringLiteral("media-title"));
    m_fileName = new KitLabel(QString(), 11, QFont::Normal, KitLabel::Ink::secondary, this);
    m_fileName->setObjectName(QStringLiteral("media-file-name"));
    m_fileName->setMinimumWidth(1);
    // The Ignored policy keeps the text from influencing the label's width. Otherwise a long name
    // would widen the page, and each elision would change the width it was computed from.
    m_fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_fileName->installEventFilter(this);
    titles->addWidget(title);
    titles->addWidget(m_fileName);
    header->addLayout(titles, 1);
    header->addSpacing(8);
    m_chooseFile = new ActionButton(tr("Choose file"), false, ActionButton::Role::none, this);
    m_chooseFile->setObjectName(QStringLiteral("media-choose-file"));
    m_chooseFile->setAccentLabel(true);
    connect(m_chooseFile, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->chooseMediaFile();
        }
    });
    header->addWidget(m_chooseFile);
    column->addLayout(header);

    // Message.
    m_messageRow = new QWidget(this);
    m_messageRow->setObjectName(QStringLiteral("media-message-row"));
    auto* messageLine = new QHBoxLayout(m_messageRow);
    messageLine->setContentsMargins(0, 0, 0, 0);
    messageLine->setSpacing(6);
    messageLine->addWidget(
        new SymbolView("info.circle"_symbol, 13, QSize(16, 16), KitLabel::Ink::secondary, m_messageRow), 0,
        Qt::AlignTop);
    m_message = new KitLabel(QString(), 12, QFont::Normal, KitLabel::Ink::secondary, m_messageRow);
    m_message->setObjectName(QStringLiteral("media-message"));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    messageLine->addWidget(m_message, 1);
    column->addWidget(m_messageRow);

    // Content: laid out by hand from its own size.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("media-content"));
    // The content has no layout of its own, so this filter is what positions the card, the divider
    // and the pane.
    m_content->installEventFilter(this);
    column->addWidget(m_content, 1);

    m_card = new FilledArea(FilledArea::Fill::surface, m_content);
    m_card->setObjectName(QStringLiteral("media-player-card"));
    m_card->installEventFilter(this);
    m_divider = new Divider(m_content);
    m_divider->setObjectName(QStringLiteral("media-content-divider"));
    m_divider->setMinimumHeight(0);
    // The height limits are opened up because layoutContent stretches this divider over the full
    // content height, one pixel wide.
    m_divider->setMaximumHeight(QWIDGETSIZE_MAX);

    m_videoArea = new FilledArea(FilledArea::Fill::black, m_card);
    m_videoArea->setObjectName(QStringLiteral("media-video-area"));
    m_videoArea->installEventFilter(this);
    m_host = new NativeMediaPlayer(model, NativeMediaPlayer::Surface::workspace, m_videoArea);
    auto* waveform = new SymbolView("waveform"_symbol, 38, QSize(48, 48), KitLabel::Ink::primary, m_videoArea);
    // An alpha of 178 out of 255 is about 70 percent white over the black area.
    waveform->setColor(QColor(255, 255, 255, 178));
    waveform->setObjectName(QStringLiteral("media-waveform"));
    waveform->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_waveform = waveform;
    m_returnButton = new ReturnButton(m_videoArea);
    m_returnButton->setObjectName(QStringLiteral("media-return-video"));
    connect(static_cast<QAbstractButton*>(m_returnButton), &QAbstractButton::clicked, this,
            [this] { returnVideo(m_model); });
    m_preparation = new MediaPreparationStatus(model, m_videoArea);

    m_caption = new MediaCurrentCaption(model != nullptr ? model->presentation()->currentLine() : std::nullopt,
                                        model != nullptr ? model->presentation()->displaySettings(model->mode())
                                                         : TranslationDisplaySettings{},
                                        false, m_card);
    m_caption->setObjectName(QStringLiteral("media-caption-strip"));
    m_cardDivider = new Divider(m_card);
    m_transportBox = new QWidget(m_card);
    auto* transportMargins = new QVBoxLayout(m_transportBox);
    transportMargins->setContentsMargins(14, 14, 14, 14);
    m_transport = new MediaTransport(model, false, m_transportBox);
    transportMargins->addWidget(m_transport);
    m_cardEdge = new CardEdge(m_card);

    if (model != nullptr) {
        // A state or file change reaches both refresh and refreshVideoArea, as each covers
        // different widgets. The two may run in either order, since neither reads what the other
        // sets.
        for (auto changed :
             {&TranslationModel::stateChanged, &TranslationModel::messageChanged, &TranslationModel::fileURLChanged}) {
            connect(model, changed, this, &MediaWorkspace::refresh);
        }
        for (auto changed : {&TranslationModel::fileURLChanged, &TranslationModel::mediaHasVideoChanged,
                             &TranslationModel::stateChanged}) {
            connect(model, changed, this, &MediaWorkspace::refreshVideoArea);
        }
        connect(model, &TranslationModel::modeChanged, this, &MediaWorkspace::refreshCaption);
        const TranslationPresentation* presentation = model->presentation();
        for (auto changed :
             {&TranslationPresentation::overlayVisibleChanged, &TranslationPresentation::fullScreenPresentedChanged}) {
            connect(presentation, changed, this, &MediaWorkspace::refreshVideoArea);
        }
        for (auto changed :
             {&TranslationPresentation::currentLineChanged, &TranslationPresentation::displayPreferencesChanged}) {
            connect(presentation, changed, this, &MediaWorkspace::refreshCaption);
        }
    }
    // The signals report only later changes, so the starting state is pulled in here. The caption
    // needs no such call, having received its line and settings in its constructor.
    refresh();
    refreshVideoArea();
}

int MediaWorkspace::stackedCardHeight(int height)
{
    // 64 percent of the height, but at least 260: a height of 600 gives 384, while 400 gives 256
    // and is raised to 260. The literal is a long to match the result of lround, as std::max needs
    // both arguments of one type.
    return int(std::max(std::lround(0.64 * height), 260L));
}

int MediaWorkspace::captionStripHeight(int cardHeight, double fontSize)
{
    // The strip grows with the font but takes at most 30 percent of the card. At font size 16 the
    // font term is 4.8 * 16 + 30 = 106.8, so a card of 384 (limit 115.2) gets 107, and a card of
    // 260 (limit 78) gets 78.
    const double strip = std::min(0.3 * cardHeight, 4.8 * fontSize + 30);
    return int(std::max(0L, std::lround(strip)));
}

void MediaWorkspace::returnVideo(TranslationModel* model)
{
    if (model == nullptr) {
        return;
    }
    if (model->presentation()->fullScreenPresented()) {
        model->presentation()->setFullScreen(false);
    }
    // toggleOverlay flips the state, so it is called only while the overlay is visible; an
    // unconditional call would open the overlay instead of closing it.
    if (model->presentation()->overlayVisible()) {
        model->presentation()->toggleOverlay();
    }
}

// The pointer is taken by value so that the coroutine frame holds its own copy; a reference could
// dangle once the coroutine is suspended. After the wait the model is not touched again, so it may
// be gone by then.
QCoro::Task<void> MediaWorkspace::closeWorkspace(QPointer<TranslationModel> model)
{
    if (!model) {
        co_return;
    }
    auto closing = model->closeWorkspace();
    co_await closing;
}

void MediaWorkspace::refresh()
{
    // The pointer is null when no model was given or when the model has been destroyed; the
    // widgets then keep what they last showed.
    if (!m_model) {
        return;
    }
    m_back->setEnabled(m_model->state() != State::stopping);
    m_chooseFile->setEnabled(!m_model->isActive());
    elideFileName();
    const std::optional<QString>& message = m_model->message();
    m_message->setText(message.value_or(QString()));
    // Only an absent message hides the row; a message that is present but empty still shows it.
    m_messageRow->setVisible(message.has_value());
}

void MediaWorkspace::elideFileName()
{
    // The full name stays available as tooltip and accessible name, while the visible text is cut
    // in the middle, which keeps the beginning and the file extension. It is always recomputed
    // from the full name, so widening the label brings characters back.
    const QString name = m_model && m_model->fileURL() ? m_model->fileURL()->fileName() : QString();
    m_fileName->setAccessibleName(name);
    m_fileName->setToolTip(name);
    m_fileName->setText(m_fileName->fontMetrics().elidedText(name, Qt::ElideMiddle, m_fileName->width()));
}

void MediaWorkspace::refreshVideoArea()
{
    if (!m_model) {
        return;
    }
    // The video counts as being elsewhere while the overlay or the full screen shows it. The
    // return button then takes the place of the player and the waveform. Otherwise the player
    // needs a file, and the waveform appears over it when that file has no video. The preparation
    // status depends on the state alone.
    const bool elsewhere = m_model->presentation()->overlayVisible() || m_model->presentation()->fullScreenPresented();
    const bool file = m_model->fileURL().has_value();
    m_returnButton->setVisible(elsewhere);
    m_host->setVisible(!elsewhere && file);
    m_waveform->setVisible(!elsewhere && file && !m_model->mediaHasVideo());
    m_preparation->setVisible(m_model->state() == State::preparing);
    layoutVideoArea();
}

void MediaWorkspace::refreshCaption()
{
    if (!m_model) {
        return;
    }
    m_caption->setLine(m_model->presentation()->currentLine());
    m_caption->setSettings(m_model->presentation()->displaySettings(m_model->mode()));
    // The strip's height depends on the font size, so new settings can move everything below the
    // video. Going from size 16 to 20 raises the font term from 106.8 to 126.
    layoutCard();
}

void MediaWorkspace::layoutContent()
{
    const int width = m_content->width();
    const int height = m_content->height();
    const bool side = sideBySideAt(width);
    // Each layout starts its own transcript, following and with nothing measured yet.
    if (!m_pane || !m_laidOut || side != m_sideBySide) {
        delete m_pane;
        m_pane = new TranscriptPane(m_model, false, side, m_content);
        // A child created under a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_pane->show();
        m_sideBySide = side;
        m_laidOut = true;
    }
    if (side) {
        const int cardWidth = std::max(0, sideBySideCardWidth(width));
        m_card->setGeometry(0, 0, cardWidth, height);
        m_divider->setGeometry(cardWidth + sideSpacing, 0, 1, height);
        // Left to right: the card, a gap, the one-pixel divider, an equal gap, then the pane with
        // the remaining width, never below 0.
        const int paneLeft = cardWidth + sideSpacing + 1 + sideSpacing;
        m_pane->setGeometry(paneLeft, 0, std::max(0, width - paneLeft), height);
        m_divider->show();
    } else {
        const int cardHeight = stackedCardHeight(height);
        m_card->setGeometry(0, 0, width, cardHeight);
        const int paneTop = cardHeight + stackSpacing;
        // The card's minimum of 260 can use up the whole height; the pane then gets 0 rather than
        // a negative height.
        m_pane->setGeometry(0, paneTop, width, std::max(0, height - paneTop));
        m_divider->hide();
    }
}

void MediaWorkspace::layoutCard()
{
    const int width = m_card->width();
    const int height = m_card->height();
    // Without a model the strip is sized for a font of 16.
    const double fontSize = m_model ? m_model->presentation()->displaySettings(m_model->mode()).fontSize : 16;
    const int strip = captionStripHeight(height, fontSize);
    const int transport = m_transportBox->sizeHint().height();
    // The strip, the one-pixel divider and the transport take their heights first and the video
    // gets the rest. With a card of 384, a strip of 107 and a transport of 60, the video gets 384
    // - 107 - 1 - 60 = 216.
    const int video = std::max(0, height - strip - 1 - transport);
    m_videoArea->setGeometry(0, 0, width, video);
    m_caption->setGeometry(0, video, width, strip);
    m_cardDivider->setGeometry(0, video + strip, width, 1);
    // Runs to the bottom of the card instead of using the hinted height, so when the video is
    // already at 0 the transport bar is what shrinks.
    m_transportBox->setGeometry(0, video + strip + 1, width, std::max(0, height - video - strip - 1));
    m_cardEdge->setGeometry(m_card->rect());
    // The edge must stay on top, since it rounds the corners by painting over its siblings.
    m_cardEdge->raise();
}

void MediaWorkspace::layoutVideoArea()
{
    const QRect area = m_videoArea->rect();
    m_host->setGeometry(area);
    centre(m_waveform, area);
    centre(m_returnButton, area);
    centre(m_preparation, area);
    // Each raise puts its widget on top of the earlier ones, so the player stays lowest and the
    // preparation status ends above the return button and the waveform.
    m_waveform->raise();
    m_returnButton->raise();
    m_preparation->raise();
}

bool MediaWorkspace::eventFilter(QObject* watched, QEvent* event)
{
    // A widget already has its new size when the resize event arrives, so the layouts can read it
    // directly. Setting a geometry with an unchanged size sends no resize, which ends the chain
    // from content to card to video area. The event is only observed here and passed on to the
    // base class.
    if (event->type() == QEvent::Resize) {
        if (watched == m_content) {
            layoutContent();
        } else if (watched == m_card) {
            layoutCard();
        } else if (watched == m_videoArea) {
            layoutVideoArea();
        } else if (watched == m_fileName) {
            elideFileName();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MediaWorkspace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The corners painted by CardEdge use this same colour; changing one alone would make them
    // visible.
    painter.fillRect(rect(), Palette::pageBackground(appearanceOf(this)));
}
