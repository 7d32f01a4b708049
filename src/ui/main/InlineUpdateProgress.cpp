/*
 * Shows the state of an app update: status text, cancel button, progress bar, percentage and
 * restart button. One refresh() derives the text and visibility of them all from the updater, and
 * runs at construction, on each updater change and on each change of the kit environment. Clicks
 * go straight to the updater, and the display changes only when the updater reports back. Without
 * an updater the widget is still built, but refresh() does nothing.
 */
#include "ui/main/InlineUpdateProgress.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/main/WrappingLabel.h"
#include "updates/AppUpdates.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int barSteps = 10000;

// A plain text button in the accent colour.
class AccentTextButton : public QAbstractButton
{
public:
    AccentTextButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFont(KitPainting::font(13, QFont::Medium));
        // Reachable with the Tab key, but a click doesn't take the focus from where it was.
        setFocusPolicy(Qt::TabFocus);
        KitPainting::followEnvironment(this);
    }
    QSize sizeHint() const override
    {
        // The text's own size with a little slack, 2 across and 4 down.
        return {fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(isDown() ? Palette::pressedOpacity : 1.0);
        painter.setPen(Palette::accent(appearanceOf(this)));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
        KitPainting::focusRing(painter, this, 4);
    }
};

} // namespace

InlineUpdateProgress::InlineUpdateProgress(AppUpdates* updates, QWidget* parent) : QWidget(parent), m_updates(updates)
{
    setObjectName(QStringLiteral("inlineUpdateProgress"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    // Wraps onto further lines rather than being cut.
    m_status = new WrappingLabel(12, QFont::Medium, KitLabel::Ink::primary, 0, this);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    title->addWidget(m_status, 1, Qt::AlignTop);
    m_cancel = new SymbolButton("xmark"_symbol, 10, QSize(22, 22), tr("Cancel update"), this);
    m_cancel->setObjectName(QStringLiteral("cancelUpdate"));
    title->addWidget(m_cancel, 0, Qt::AlignTop);
    column->addLayout(title);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("updateProgress"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);

    m_percent = new KitLabel(QString(), 11, QFont::Normal, KitLabel::Ink::secondary, this);
    m_percent->setObjectName(QStringLiteral("updatePercent"));
    column->addWidget(m_percent);

    m_restart = new AccentTextButton(tr("Restart now"), this);
    m_restart->setObjectName(QStringLiteral("restartNow"));
    column->addWidget(m_restart, 0, Qt::AlignLeft);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        // Checked at click time, as the buttons are connected even when there is no updater.
        if (m_updates) {
            m_updates->cancelUpdate();
        }
    });
    connect(m_restart, &QAbstractButton::clicked, this, [this] {
        if (m_updates) {
            m_updates->restartNow();
        }
    });
    if (m_updates) {
        connect(m_updates, &AppUpdates::changed, this, &InlineUpdateProgress::refresh);
    }
    KitPainting::followEnvironment(this);
    // The bar's accent colour is copied into its palette in refresh(), so a new appearance needs a
    // refresh and not just a repaint.
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, &InlineUpdateProgress::refresh);
    refresh();
}

QString InlineUpdateProgress::percentText(double progress)
{
    const QLocale locale;
    // Clamps first, then rounds to a whole percent: 0.456 gives 46, −0.2 gives 0 and 1.7 gives
    // 100. Rounding means 0.996 already reads 100. The digits and the percent sign both come from
    // the locale.
    const QString number = locale.toString(int(std::lround(std::clamp(progress, 0.0, 1.0) * 100)));
    return number + locale.percent();
}

void InlineUpdateProgress::refresh()
{
    if (!m_updates) {
        return;
    }
    const AppUpdates& u = *m_updates;
    m_status->setWrappedText(u.statusText());
    m_cancel->setVisible(u.canCancel());

    const bool transferring = u.phase() == AppUpdates::Phase::downloading || u.phase() == AppUpdates::Phase::extracting;
    m_bar->setVisible(transferring);
    const std::optional<double> progress = u.progress();
    // Changes a copy of the bar's palette, so its other colours stay as they are.
    QPalette tinted = m_bar->palette();
    tinted.setColor(QPalette::Highlight, Palette::accent(appearanceOf(this)));
    m_bar->setPalette(tinted);
    if (transferring && progress) {
        // The range goes back to 0 to 10000 before the value is set, as the bar may still be in
        // its 0 to 0 busy state.
        m_bar->setRange(0, barSteps);
        m_bar->setValue(int(std::lround(std::clamp(*progress, 0.0, 1.0) * barSteps)));
        // What the bar's accessibility value reads.
        m_bar->setFormat(percentText(*progress));
        m_bar->setAccessibleDescription(percentText(*progress));
    } else {
        // The small indeterminate indicator.
        m_bar->setRange(0, 0);
        // Clears the last percentage, so assistive technology isn't told an outdated value.
        m_bar->setFormat(QString());
        m_bar->setAccessibleDescription(QString());
    }
    // Extraction moves the bar but shows no number. The flag also guards the text below:
    // `progress` is read there only when it holds a value.
    const bool percent = transferring && progress && u.phase() == AppUpdates::Phase::downloading;
    m_percent->setVisible(percent);
    m_percent->setText(percent ? percentText(*progress) : QString());

    // Needs both conditions, so outside the installing phase the button stays hidden even if a
    // retry is possible.
    m_restart->setVisible(u.canRetryTermination() && u.phase() == AppUpdates::Phase::installing);
}
