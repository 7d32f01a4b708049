#include "ui/kit/EmptyContent.h"

#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"

#include <QVBoxLayout>

EmptyContent::EmptyContent(const QString& symbol, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 38, 0, 38);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignHCenter);
    auto* icon = new SymbolView(symbol, 38, QSize(72, 72), KitLabel::Ink::secondary, this);
    icon->setObjectName(QStringLiteral("emptySymbol"));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto* heading = new KitLabel(title, 17, QFont::Medium, KitLabel::Ink::primary, this);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    texts->addWidget(heading, 0, Qt::AlignHCenter);
    if (!detail.isEmpty()) {
        auto* body = new KitLabel(detail, 14, QFont::Normal, KitLabel::Ink::secondary, this);
        body->setObjectName(QStringLiteral("emptyDetail"));
        body->setAlignment(Qt::AlignHCenter);
        body->setWordWrap(true);
        // Lines run up to 330 px before they wrap, rather than the label's own narrow guess.
        body->setMaximumWidth(330);
        body->setMinimumWidth(qMin(330, body->fontMetrics().horizontalAdvance(detail) + 1));
        // Centred by its alignment, the label is sized from its hint, not from its width: it asks for
        // the height of its lines at the width it takes, so that a second line is not cut.
        body->setMinimumHeight(body->heightForWidth(body->minimumWidth()));
        texts->addWidget(body, 0, Qt::AlignHCenter);
    }
    column->addLayout(texts);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
