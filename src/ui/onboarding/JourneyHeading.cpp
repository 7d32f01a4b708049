#include "ui/onboarding/JourneyHeading.h"

#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char* const headingProperty = "quibrelHeading";

// A label marked as a heading is announced as one, with its text as its name.
class HeadingAccessible : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<const QLabel*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* headingFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("KitLabel") && object && object->property(headingProperty).toBool()) {
        return new HeadingAccessible(static_cast<QLabel*>(object));
    }
    return nullptr;
}

QFont titleFont(bool compact)
{
    // Bold UI font: the desktop has no rounded face to set it in.
    QFont font = KitPainting::font(JourneyHeading::titleSize(compact), QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.75);
    return font;
}

} // namespace

JourneyHeading::JourneyHeading(const QString& title, const QString& detail, bool compact, QWidget* parent)
    : QWidget(parent), m_compact(compact)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Marked before it has a text: setting the text makes the accessibility cache settle on the
    // label's interface, so the mark must be there by then.
    m_title = new KitLabel(QString(), titleSize(compact), QFont::Bold, KitLabel::Ink::journey, this);
    m_title->setProperty(headingProperty, true);
    m_title->setText(title);
    m_title->setObjectName(QStringLiteral("journey-heading-title"));
    m_title->setFont(titleFont(compact));
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_title);
    setDetail(detail);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void JourneyHeading::setTitle(const QString& title)
{
    m_title->setText(title);
}

void JourneyHeading::setDetail(const QString& detail)
{
    if (detail.isEmpty()) {
        delete m_detail;
        m_detail = nullptr;
        return;
    }
    if (!m_detail) {
        m_detail = new KitLabel(QString(), 16, QFont::Normal, KitLabel::Ink::secondary, this);
        m_detail->setObjectName(QStringLiteral("journey-heading-detail"));
        m_detail->setWordWrap(true);
        m_detail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Plain text has no line spacing of its own: the escaped text goes into a paragraph whose
        // lines are 4 px further apart than the font's.
        m_detail->setTextFormat(Qt::RichText);
        layout()->addWidget(m_detail);
    }
    const int lineHeight = m_detail->fontMetrics().lineSpacing() + detailLineSpacing;
    m_detail->setText(
        QStringLiteral("<p style=\"line-height:%1px\">%2</p>").arg(lineHeight).arg(detail.toHtmlEscaped()));
    m_detail->setAccessibleName(detail);
}

void JourneyHeading::setCompact(bool compact)
{
    m_compact = compact;
    m_title->setFont(titleFont(compact));
}
