/*
 * Stacks a picture, a status line and a caption, and keeps the status text and accessible name in
 * step with what the picture shows. The picture is the only holder of the two flags: the setters
 * write to it and then call showState, which reads them back and rewrites the texts. The caption's
 * colour is handled apart from this, being recomputed whenever the widget's style changes.
 */
#include "ui/onboarding/PermissionWalkthrough.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/OneAccessibleElement.h"
#include "ui/onboarding/WalkthroughPicture.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PermissionWalkthrough::PermissionWalkthrough(bool microphone, bool granted, bool compact, QWidget* parent)
    : QWidget(parent)
{
    // One element for the whole illustration, its picture and texts unexposed.
    OneAccessibleElement::install<PermissionWalkthrough, QAccessible::Graphic>();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing(compact));
    // Given more height than it needs, the stack stays together in the middle.
    column->addStretch();

    m_picture = new WalkthroughPicture(microphone, granted, pictureHeight(compact), this);
    m_picture->setObjectName(QStringLiteral("permission-walkthrough-picture"));
    column->addWidget(m_picture);

    m_status = new KitLabel(QString(), 14, QFont::Normal, KitLabel::Ink::secondary, this);
    // Left empty here; showState at the end of the constructor puts in the text that fits the
    // flags.
    m_status->setObjectName(QStringLiteral("permission-walkthrough-status"));
    m_status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    m_caption = new QLabel(tr("Illustration · Your desktop’s layout may differ"), this);
    m_caption->setObjectName(QStringLiteral("permission-walkthrough-caption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setFont(KitPainting::font(11));
    m_caption->setAlignment(Qt::AlignHCenter);
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);
    // Pairs with the stretch above the picture, so spare height is split evenly.
    column->addStretch();

    // The casts give the braced list a single element type, as the two labels are of different
    // classes.
    for (QWidget* child : {static_cast<QWidget*>(m_status), static_cast<QWidget*>(m_caption)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    recolourCaption();
    KitPainting::followEnvironment(this);
    // Comes last because it reads the flags from the picture and writes to the status label, so
    // both must exist.
    showState();
}

bool PermissionWalkthrough::microphone() const
{
    return m_picture->microphone();
}

bool PermissionWalkthrough::granted() const
{
    return m_picture->granted();
}

void PermissionWalkthrough::setMicrophone(bool microphone)
{
    // The picture has to change first: showState asks it for the flag, and in the other order
    // would write the texts for the old one.
    m_picture->setMicrophone(microphone);
    showState();
}

void PermissionWalkthrough::setGranted(bool granted)
{
    m_picture->setGranted(granted);
    showState();
}

// Also serves as the visible status line while the permission is missing. Once it is granted the
// visible line changes but this value does not.
QString PermissionWalkthrough::accessibleValue() const
{
    // The same whether or not the permission is in place.
    return tr("Turn on Quibrel, then return here. We will check the permission automatically.");
}

void PermissionWalkthrough::showState()
{
    m_status->setText(granted() ? tr("Permissions are ready. Continue when you are ready.") : accessibleValue());
    // The name depends on the pane alone, so granting the permission leaves it as it was.
    setAccessibleName(microphone() ? tr("Microphone") : tr("Accessibility"));
}

void PermissionWalkthrough::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        recolourCaption();
    }
}

void PermissionWalkthrough::recolourCaption()
{
    // Tertiary text: the primary colour at a quarter of its strength.
    QPalette inked = m_caption->palette();
    // Only the text role is replaced in a copy of the label's own palette, leaving its other
    // colours alone.
    inked.setColor(QPalette::WindowText, Palette::primary(appearanceOf(this), 0.26));
    m_caption->setPalette(inked);
}
