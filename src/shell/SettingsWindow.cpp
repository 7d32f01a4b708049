#include "shell/SettingsWindow.h"

#include "dictation/AppModel.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsWindow::SettingsWindow(AppModel& model, QWidget* parent) : QScrollArea(parent), m_model(model)
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(tr("Settings"));
    setFixedSize(660, 640);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(true);
}

void SettingsWindow::open()
{
    const bool signedIn = m_model.userID().has_value();
    auto* content = new QWidget();
    content->setObjectName(signedIn ? QStringLiteral("preferencesView") : QStringLiteral("accountView"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 28, 28, 28);
    auto* title = new QLabel(signedIn ? tr("Preferences") : tr("Account"), content);
    title->setObjectName(QStringLiteral("settingsTitle"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addStretch(1);
    setWidget(content);
    show();
    raise();
    activateWindow();
}
