/*
 * Lays a chip and a row of controls over each other in the same frame and fades between them. The
 * constructor builds both layers, connects the model's signals and sets the starting layer without
 * a fade. After that a new phase or issue goes through refresh(), which picks the row's visible
 * items, while a change of language alone touches only the language label. A change of the
 * collapsed flag starts the exchange, and stepExchange() carries it on at each frame. shape()
 * works from the same progress as the opacities, so it names the layers that are on show.
 */
#include "ui/dictation/FloatingBar.h"

#include "core/InputLanguages.h"
#include "dictation/AppModel.h"
#include "ui/dictation/BarChip.h"
#include "ui/dictation/BarSymbolButton.h"
#include "ui/dictation/BarTextButton.h"
#include "ui/dictation/ElidedLabel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/AudioBars.h"
#include "ui/kit/ControlGlass.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/LanguageMenu.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/Symbols.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainterPath>
#include <QTextDocument>

namespace {

// A region is made of whole pixels and holds no curves, so the outline is flattened to a polygon
// whose points are rounded to integers.
QRegion roundedRegion(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

// After a delivery the bar offers the next dictation, with the same items as when idle.
bool idleLike(DictationPhase phase)
{
    return phase == DictationPhase::idle || phase == DictationPhase::delivered;
}

// Preparing already shows the listening row, so Cancel and Finish are there before listening
// begins.
bool recording(DictationPhase phase)
{
    return phase == DictationPhase::preparing || phase == DictationPhase::listening;
}

// Both phases bring the Dismiss button; the title and action join it only if there is an issue to
// name.
bool failedLike(DictationPhase phase)
{
    return phase == DictationPhase::needsPaste || phase == DictationPhase::failed;
}

} // namespace

FloatingBar::FloatingBar(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("floatingBar"));
    setFocusPolicy(Qt::NoFocus);
    // The bar is dark on every desktop: its accents take their dark values.
    forceAppearance(this, Appearance::dark);

    m_chip = new BarChip(this);
    m_chipOpacity = new QGraphicsOpacityEffect(m_chip);
    m_chip->setGraphicsEffect(m_chipOpacity);
    connect(m_chip, &QAbstractButton::clicked, this, [this] {
        // The click does not expand the bar by itself: it reports a hover to the bar's state, and
        // the exchange starts only when barCollapsedChanged comes back.
        if (m_model) {
            m_model->bar()->setBarHovered(true);
        }
    });

    m_controls = new GlassSurface(ControlGlass{glassRadius, QColor(0, 0, 0, qRound(0.35 * 255)), false}, this);
    m_controls->setObjectName(QStringLiteral("floatingBarControls"));
    m_controlsOpacity = new QGraphicsOpacityEffect(m_controls);
    m_controls->setGraphicsEffect(m_controlsOpacity);
    buildRow();

    if (m_model) {
        connect(m_model->dictation(), &DictationSession::phaseChanged, this, &FloatingBar::refresh);
        connect(m_model->dictation(), &DictationSession::inputIssueChanged, this, &FloatingBar::refresh);
        connect(m_model, &AppModel::outputLanguageLabelChanged, this, &FloatingBar::refreshLanguage);
        connect(m_model->preferences(), &PreferencesEditor::cacheChanged, this, &FloatingBar::refreshLanguage);
        connect(m_model->bar(), &FloatingBarState::barCollapsedChanged, this, &FloatingBar::collapsedChanged);
        connect(m_model->dictation(), &DictationSession::microphoneActivityChanged, this, [this] {
            // Reduce motion is read at each change of activity, so a new setting counts from the
            // next one.
            m_audioBars->setActivity(m_model->dictation()->microphoneActivity(),
                                     !KitEnvironment::current().reduceMotion());
        });
    }
    // Without a model the progress is 0, the chip. jump() only sets the value; the step after it
    // turns the value into opacity and visibility. No frame connection exists yet, so that step
    // emits no shapeChanged.
    m_exchange.jump(m_model && !m_model->bar()->barCollapsed() ? 1.0 : 0.0);
    stepExchange();
    refresh();
}

FloatingBar::~FloatingBar() = default;

void FloatingBar::buildRow()
{
    m_row = new QHBoxLayout(m_controls);
    // The surface takes whatever frame the bar has, so the row's contents must not force a minimum
    // size on it.
    m_row->setSizeConstraint(QLayout::SetNoConstraint);
    m_row->setContentsMargins(rowPadding, 0, rowPadding, 0);
    m_row->setSpacing(rowSpacing);

    m_languageMenu = new LanguageMenu(m_model, true, LanguageEdits::of(m_model), m_controls);
    m_languageMenu->setFocusPolicy(Qt::NoFocus);
    m_languageMenu->setFixedWidth(languageMenuWidth);

    using Look = BarSymbolButton::Look;
    // Two buttons with the same cross, never visible together: Cancel belongs to recording and
    // processing and only resets the dictation, while Dismiss belongs to the failed phases and
    // clears the model's message as well.
    m_cancel = new BarSymbolButton("xmark"_symbol, tr("Cancel"), Look::circle, m_controls);
    m_cancel->setObjectName(QStringLiteral("cancelDictation"));
    m_dismiss = new BarSymbolButton("xmark"_symbol, tr("Dismiss"), Look::circle, m_controls);
    m_dismiss->setObjectName(QStringLiteral("dismissIssue"));

    m_audioBars = new AudioBars(m_controls);
    m_languageLabel = new ElidedLabel(12, QFont::Medium, languageLabelWidth, m_controls);
    m_languageLabel->setObjectName(QStringLiteral("outputLanguageLabel"));

    m_spinner = new ActivitySpinner(ActivitySpinner::Size::small, m_controls);
    m_writing = new ElidedLabel(12, QFont::Medium, writingWidth, m_controls);
    m_writing->setObjectName(QStringLiteral("writingLabel"));
    // The fixed width keeps the spinner and the text in place whatever the length of the
    // translation; a longer one is elided.
    m_writing->setFixedWidth(writingWidth);
    m_writing->setText(tr("Writing…"));

    m_issueTitle = new BarTextButton(BarTextButton::Look::title, m_controls);
    m_issueTitle->setObjectName(QStringLiteral("floatingInputIssue"));
    m_issueAction = new BarTextButton(BarTextButton::Look::capsule, m_controls);
    m_issueAction->setObjectName(QStringLiteral("floatingInputRecovery"));

    m_start = new BarSymbolButton("mic.fill"_symbol, tr("Start dictation"), Look::prominentCircle, m_controls);
    m_start->setObjectName(QStringLiteral("startDictation"));
    m_finish = new BarSymbolButton("checkmark"_symbol, tr("Finish dictation"), Look::prominentCircle, m_controls);
    m_finish->setObjectName(QStringLiteral("finishDictation"));
    m_more = new BarSymbolButton("ellipsis"_symbol, tr("More options"), Look::bare, m_controls);
    m_more->setObjectName(QStringLiteral("moreOptions"));
    // Only the symbol: the title is its accessible name, not a tooltip of its own.
    m_more->setToolTip(QString());

    // Stretches either side centre the row; they give way to the issue title, which fills it.
    m_row->addStretch(1);
    // This is the order of the items along the row. Hidden items take no room in the layout, so
    // each phase gets a compact row out of the same list. The casts give the braced list one
    // element type.
    for (QWidget* item :
         {static_cast<QWidget*>(m_languageMenu), static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_dismiss),
          static_cast<QWidget*>(m_audioBars), static_cast<QWidget*>(m_languageLabel), static_cast<QWidget*>(m_spinner),
          static_cast<QWidget*>(m_writing), static_cast<QWidget*>(m_issueTitle), static_cast<QWidget*>(m_issueAction),
          static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_finish), static_cast<QWidget*>(m_more)}) {
        m_row->addWidget(item, 0, Qt::AlignVCenter);
    }
    m_row->addStretch(1);

    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->startDictation(false);
        }
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->resetDictation();
        }
    });
    connect(m_finish, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->finishDictation();
        }
    });
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->resetDictation();
            m_model->setMessage(std::nullopt);
        }
    });
    connect(m_issueTitle, &QAbstractButton::clicked, this, [this] {
        if (!m_model) {
            return;
        }
        m_model->showWindow();
        m_model->dictation()->setShowInputFailure(true);
    });
    connect(m_issueAction, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->dictation()->performIssueAction();
        }
    });
    connect(m_more, &QAbstractButton::clicked, this, &FloatingBar::openMoreOptions);
}

// Sets the visibility of every item on each call, so the result does not depend on the phase
// before. A failed phase with an issue shows Dismiss, title and action; without an issue, Dismiss
// stands alone.
void FloatingBar::refresh()
{
    if (!m_model) {
        return;
    }
    const DictationPhase phase = m_model->dictation()->phase();
    const std::optional<InputIssue>& issue = m_model->dictation()->inputIssue();
    const bool idle = idleLike(phase);
    const bool listening = recording(phase);
    const bool processing = phase == DictationPhase::processing;
    const bool failed = failedLike(phase);
    const bool showsIssue = failed && issue.has_value();

    // Without an issue the two buttons keep their former texts, which are not seen because both
    // are hidden below.
    if (showsIssue) {
        m_issueTitle->setText(issue->title());
        m_issueTitle->setAccessibleName(issue->title());
        // Qt renders a tooltip that looks like markup as rich text. The conversion escapes
        // characters such as "<", so the message reads as it was written.
        m_issueTitle->setToolTip(Qt::convertFromPlainText(issue->message()));
        m_issueAction->setText(issue->actionTitle());
        m_issueAction->setAccessibleName(issue->actionTitle());
        m_issueAction->updateGeometry();
    }
    m_languageMenu->setVisible(idle);
    m_start->setVisible(idle);
    m_more->setVisible(idle);
    m_cancel->setVisible(listening || processing);
    m_audioBars->setVisible(listening);
    m_languageLabel->setVisible(listening);
    m_finish->setVisible(listening);
    m_spinner->setVisible(processing);
    m_writing->setVisible(processing);
    m_dismiss->setVisible(failed);
    m_issueTitle->setVisible(showsIssue);
    m_issueAction->setVisible(showsIssue);
    // The title fills the row; otherwise the row stands in the middle.
    m_row->setStretch(0, showsIssue ? 0 : 1);
    // Indexes 0 and count() - 1 are the stretches added first and last in buildRow(); an item
    // placed outside them would break this. Left stretch, title and right stretch get 0, 1, 0 with
    // an issue and 1, 0, 1 otherwise.
    m_row->setStretch(m_row->count() - 1, showsIssue ? 0 : 1);
    m_row->setStretchFactor(m_issueTitle, showsIssue ? 1 : 0);
    refreshLanguage();
}

void FloatingBar::refreshLanguage()
{
    if (!m_model) {
        return;
    }
    m_languageLabel->setText(m_model->outputLanguageLabel());
    // The label is at most 82 pixels wide and may be cut, so the language's display name goes into
    // the tooltip, escaped like the issue's message.
    m_languageLabel->setToolTip(Qt::convertFromPlainText(InputLanguages::displayName(m_model->outputLanguage().tag)));
}

void FloatingBar::collapsedChanged()
{
    if (!m_model) {
        return;
    }
    KitEnvironment& environment = KitEnvironment::current();
    // Frames are followed only while an exchange runs. If the flag flips in mid-fade the
    // connection is still there and is kept: a second one would run every step twice.
    if (!m_frames) {
        m_frames = connect(&environment.ticker(), &FrameTicker::frame, this, &FloatingBar::stepExchange);
    }
    environment.animate(this, m_exchange, m_model->bar()->barCollapsed() ? 0.0 : 1.0, exchangeDuration,
                        Easing::easeInOut);
    // Applies the current value without waiting for a frame. If it is already at its target, as
    // under reduce motion, this step also ends the exchange, and shapeChanged is then emitted
    // twice in a row.
    stepExchange();
    emit shapeChanged();
}

double FloatingBar::exchangeProgress() const
{
    return m_exchange.value(KitEnvironment::current().now());
}

void FloatingBar::stepExchange()
{
    const double progress = exchangeProgress();
    // The opacities add up to 1: at progress 0.25 the chip has 0.75 and the controls 0.25.
    m_chipOpacity->setOpacity(1.0 - progress);
    m_controlsOpacity->setOpacity(progress);
    // A widget at opacity 0 still takes clicks. The controls were created after the chip and lie
    // above it, so they must be hidden at progress 0 for the chip to be reached.
    m_chip->setVisible(progress < 1.0);
    m_controls->setVisible(progress > 0.0);
    // The end is told by the value being exactly the target, not by elapsed time. Clearing the
    // handle lets the next change connect again.
    if (m_frames && progress == m_exchange.target()) {
        disconnect(m_frames);
        m_frames = {};
        emit shapeChanged();
    }
}

QRegion FloatingBar::shape(const QSize& size) const
{
    const double progress = exchangeProgress();
    QRegion region;
    if (progress < 1.0) {
        const QRectF chip = BarChip::capsuleRect(size);
        region += roundedRegion(chip, chip.height() / 2);
    }
    if (progress > 0.0) {
        const QRectF glass(QPointF(0, 0), QSizeF(size));
        // The radius is capped at half the height: a frame 40 high gets 20, not 22, as the corners
        // on one side would otherwise overlap.
        region += roundedRegion(glass, std::min(glassRadius, glass.height() / 2));
    }
    return region;
}

void FloatingBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar has no layout of its own, so both layers are placed here. The chip gets the whole
    // frame, not just its capsule, and so can be clicked anywhere in it.
    m_chip->setGeometry(rect());
    m_controls->setGeometry(rect());
}

void FloatingBar::buildMenu()
{
    if (m_menu == nullptr) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("floatingBarMenu"));
    }
    // The items are made anew at each opening, because those for the last output exist only while
    // there is a last text. The menu object itself is reused.
    m_menu->clear();
    // The actions hold a guarded copy of the pointer, so one triggered after the model is gone
    // does nothing.
    const QPointer<AppModel> model = m_model;
    m_menu->addAction(tr("Open Quibrel"), this, [model] {
        if (model) {
            model->showWindow();
        }
    });
    if (model && !model->dictation()->lastText().isEmpty()) {
        m_menu->addAction(tr("View original & translation"), this, [model] {
            if (!model) {
                return;
            }
            model->showWindow();
            model->dictation()->setShowLastResult(true);
        });
        m_menu->addAction(tr("Copy last output"), this, [model] {
            if (model) {
                model->dictation()->copyLastText();
            }
        });
    }
    m_menu->addAction(tr("Hide floating bar"), this, [model] {
        if (model) {
            model->bar()->setShowBar(false);
        }
    });
    m_menu->addAction(tr("Quit Quibrel"), this, [this] {
        // Looked up when the item is triggered, so it may be set after the menu was built. Calling
        // an empty std::function would throw.
        if (quit) {
            quit();
        }
    });
}

void FloatingBar::openMoreOptions()
{
    buildMenu();
    // The bar stands at the bottom of the screen: the menu opens above the button.
    const QPoint corner = m_more->mapToGlobal(QPoint(0, 0));
    // popup() takes the menu's top left corner. With the button's top at 1000 and a menu 150 high,
    // it opens at 850 and ends at the button. The height is right only once buildMenu() has filled
    // the menu.
    m_menu->popup(corner - QPoint(0, m_menu->sizeHint().height()));
}
