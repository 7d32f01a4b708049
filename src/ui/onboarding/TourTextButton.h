#pragma once

#include <QAbstractButton>

// A plain text button of the product tour's top bar (Skip, Close): its title in the secondary colour
// with no chrome, at least 38 × 38. Concealed, it is drawn fully transparent and takes no clicks,
// but keeps its place.
class TourTextButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TourTextButton(const QString& text, QWidget* parent = nullptr);

    static constexpr int minimumEdge = 38;

    // Changes the title and the accessible name together.
    void setTitle(const QString& title);
    // Concealed: drawn at opacity 0 and disabled; revealed: drawn at 1 and enabled.
    void setConcealed(bool concealed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_concealed = false;
};
