#pragma once

#include <QWidget>

// The onboarding's progress dots: one 4 px capsule per step, the current one 28 wide and the others
// 12, blue up to the current step and faint after it. For assistive technology the row is a single
// element, "Setup progress", whose value reads the current step and the count ("3 / 6").
class JourneyProgress : public QWidget
{
    Q_OBJECT
public:
    JourneyProgress(int index, int count, QWidget* parent = nullptr);

    static constexpr int dotHeight = 4;
    static constexpr int currentWidth = 28;
    static constexpr int dotWidth = 12;
    static constexpr int spacing = 6;

    // A negative count draws nothing, as no count.
    void setProgress(int index, int count);

    QString accessibleValue() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowWidth() const;

    int m_index;
    int m_count;
};
