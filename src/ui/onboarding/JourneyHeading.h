#pragma once

#include <QWidget>

class KitLabel;

// The centred title block of the onboarding screens: a bold title (28 px compact, else 34) in the
// onboarding ink, and below it, when there is one, a detail line (16 px, secondary). Both wrap onto
// as many lines as they need, so the block's height follows its width and nothing is ever cut.
class JourneyHeading : public QWidget
{
    Q_OBJECT
public:
    JourneyHeading(const QString& title, const QString& detail, bool compact, QWidget* parent = nullptr);

    KitLabel* titleLabel() const { return m_title; }
    // Null while the detail is empty.
    KitLabel* detailLabel() const { return m_detail; }

    void setTitle(const QString& title);
    // An empty detail removes the detail line.
    void setDetail(const QString& detail);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    static qreal titleSize(bool compact) { return compact ? 28 : 34; }
    // Extra space between the detail's lines.
    static constexpr int detailLineSpacing = 4;

private:
    KitLabel* m_title;
    KitLabel* m_detail = nullptr;
    bool m_compact;
};
