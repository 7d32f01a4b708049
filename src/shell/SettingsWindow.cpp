/*
 * Builds a fixed-size scrolling window once and gives it new content at each opening. The
 * constructor sets what lasts: the frame, the scroll bars and the background colours. open() asks
 * the model whether a user is signed in, builds the matching view and replaces the previous
 * content, so a change of account shows at the next open().
 */
#include "shell/SettingsWindow.h"

#include "dictation/AppModel.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThinScrollBarStyle.h"
#include "ui/main/AccountView.h"
#include "ui/main/PreferencesView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_clock(std::move(clock))
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));
    setFixedSize(660, 640);
    ThinScrollBarStyle::apply(this);
    // The keyboard moves between the controls; the scroll area takes the page keys they leave.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // A bar that is present at all times keeps the width left for the content the same, however
    // tall the page is.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    KitPainting::inkStockControls(this);
    // The pages lie on the page background, in the appearance of the moment.
    const auto background = [this] {
        QPalette palette = viewport()->palette();
        const QColor page = Palette::pageBackground(appearanceOf(this));
        palette.setColor(QPalette::Base, page);
        palette.setColor(QPalette::Window, page);
        viewport()->setPalette(palette);
    };
    // The signal reports only later changes, so the first colours are set here.
    background();
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, background);
}

void SettingsWindow::open()
{
    const bool signedIn = m_model.account()->userID().has_value();
    auto* content = new QWidget();
    content->setObjectName(signedIn ? QStringLiteral("preferencesView") : QStringLiteral("accountView"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(padding, padding, padding, padding);
    if (signedIn) {
        layout->addWidget(new PreferencesView(m_model, content));
    } else {
        layout->addWidget(new AccountView(m_model, m_clock, content));
    }
    layout->addStretch(1);
    // The previous content goes with its view.
    setWidget(content);
    // setWidget() turns automatic filling on, so this must come after it; otherwise the content
    // would paint over the viewport's background.
    content->setAutoFillBackground(false);
    show();
    raise();
    activateWindow();
}
