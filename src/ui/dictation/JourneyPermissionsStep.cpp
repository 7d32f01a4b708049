/*
 * Shows two permission cards and a help link, and keeps the cards in line with the model's flags.
 * A card's button starts a request through the preferences and does not wait for it;
 * permissionsChanged later runs refresh, which works out both statuses anew. The help popover is
 * driven from outside: the link emits helpToggled, the owner answers with setHelpShown, and
 * helpDismissed is emitted when the popover closes by other means.
 */
#include "ui/dictation/JourneyPermissionsStep.h"

#include "dictation/AppModel.h"
#include "ui/dictation/LinkButton.h"
#include "ui/dictation/PermissionCard.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/Symbols.h"

#include <QVBoxLayout>

JourneyPermissionsStep::JourneyPermissionsStep(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    m_accessibility = new PermissionCard(tr("Insert words into other apps"), "cursorarrow.click"_symbol, this);
    m_accessibility->setObjectName(QStringLiteral("journey-permission-accessibility"));
    m_microphone = new PermissionCard(tr("Hear your voice"), "mic"_symbol, this);
    m_microphone->setObjectName(QStringLiteral("journey-permission-microphone"));
    m_help = new LinkButton(tr("Enabled, but not working?"), 13, this);
    m_help->setObjectName(QStringLiteral("journey-permission-help"));
    column->addWidget(m_accessibility);
    column->addWidget(m_microphone);
    column->addWidget(m_help, 0, Qt::AlignHCenter);

    connect(m_accessibility, &PermissionCard::allowClicked, this, [this] {
        if (m_model) {
            requestAccessibilityPermission(*m_model);
        }
    });
    connect(m_microphone, &PermissionCard::allowClicked, this, [this] {
        if (m_model) {
            requestMicrophone(*m_model);
        }
    });
    connect(m_help, &QAbstractButton::clicked, this, &JourneyPermissionsStep::helpToggled);
    if (m_model) {
        connect(m_model, &AppModel::permissionsChanged, this, &JourneyPermissionsStep::refresh);
    }
    refresh();
}

JourneyPermissionsStep::~JourneyPermissionsStep()
{
    // The popover is a window of its own: it goes with the step, and says nothing as it goes.
    if (m_popover) {
        // This has to happen in the destructor's body, while m_popover still exists. Left to the
        // base class, the popover would be deleted as a child after that member is gone, and a
        // dismissed signal at that point could still reach the handler that writes to it.
        m_popover->disconnect(this);
        delete m_popover;
    }
}

void JourneyPermissionsStep::requestAccessibilityPermission(AppModel& model)
{
    auto opening = model.preferences()->openPrivacySettings(QStringLiteral("Privacy_Accessibility"));
    Q_UNUSED(opening);
}

void JourneyPermissionsStep::requestMicrophone(AppModel& model)
{
    auto requesting = model.preferences()->requestMicrophoneAccess();
    Q_UNUSED(requesting);
}

void JourneyPermissionsStep::refresh()
{
    const bool accessibility = m_model && m_model->accessibilityAllowed();
    const bool shortcut = m_model && m_model->shortcutAvailable();
    const bool microphone = m_model && m_model->microphoneAllowed();
    // Insertion counts as ready when both flags hold: with accessibility allowed but no shortcut
    // available, the card is given false. The microphone card receives this value too, next to its
    // own flag.
    const bool accessibilityReady = accessibility && shortcut;
    m_accessibility->setStatus(PermissionCard::statusFor(accessibilityReady, false, accessibilityReady));
    m_microphone->setStatus(PermissionCard::statusFor(microphone, true, accessibilityReady));
}

void JourneyPermissionsStep::setHelpShown(bool shown)
{
    if (!shown) {
        if (PopoverFrame* popover = m_popover) {
            // The pointer is cleared and the signals are cut before closing, so a close asked for
            // by the owner is not reported back as helpDismissed.
            m_popover = nullptr;
            popover->disconnect(this);
            popover->close();
        }
        return;
    }
    // Asking again while the help is open keeps the popover that is there instead of stacking a
    // second one.
    if (m_popover) {
        return;
    }
    auto* content = new QWidget;
    // With the width fixed, the wrapped text has 300 - 2 * 18 = 264 pixels per line, and its
    // height follows from that.
    content->setFixedWidth(helpWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(helpPadding, helpPadding, helpPadding, helpPadding);
    auto* text = new KitLabel(tr("Quibrel turns on your desktop’s assistive technologies itself. If typing still "
                                 "fails, turn them on in your desktop’s accessibility settings and restart the app "
                                 "you type into. Quit other apps using the same shortcut. Return here to check again."),
                              13, QFont::Normal, KitLabel::Ink::secondary, content);
    text->setObjectName(QStringLiteral("journey-permission-help-text"));
    text->setWordWrap(true);
    column->addWidget(text);
    m_popover = new PopoverFrame(content, this);
    m_popover->setObjectName(QStringLiteral("journey-permission-help-popover"));
    connect(m_popover, &PopoverFrame::dismissed, this, [this] {
        // Cleared before the signal, so an owner that answers with setHelpShown(false) finds
        // nothing left to close.
        m_popover = nullptr;
        emit helpDismissed();
    });
    m_popover->showAt(m_help, PopoverFrame::Edge::bottom);
}
