#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Draws one row of the spoken-language hints: the language's name, then a filled check mark in the
// accent colour when the language is chosen (the row washed in the accent at 8 %) or an empty circle
// in the secondary colour, padded by 14 on every side.
class LanguageHintDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Whether the language of a tag is chosen, asked at every paint.
    using Chosen = std::function<bool(const QString& tag)>;

    explicit LanguageHintDelegate(Chosen chosen, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a row keeps its tag.
    static constexpr int tagRole = Qt::UserRole + 1;
    static constexpr int padding = 14;
    static constexpr qreal textPixels = 14;
    static constexpr qreal symbolPixels = 17;
    static constexpr qreal chosenWash = 0.08;

private:
    Chosen m_chosen;
};
