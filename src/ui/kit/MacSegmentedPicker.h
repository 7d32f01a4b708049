#pragma once

#include "ui/kit/Animation.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class MacSegmentedPicker;

// One segment of the picker: a plain button whose label turns accent and semibold on a surface
// fill when it holds the selection.
class PickerSegment : public QAbstractButton
{
    Q_OBJECT
public:
    PickerSegment(MacSegmentedPicker* picker, int index, const QString& text);

    int index() const { return m_index; }
    // Whether the label may wrap onto further lines (the stacked arrangement).
    void setWrapping(bool wrapping) { m_wrapping = wrapping; }
    // The height the label needs at `width`, padding excluded.
    int textHeight(int width) const;

    Animation selectedness;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    MacSegmentedPicker* m_picker;
    int m_index;
    bool m_wrapping = false;
};

// A choice of one value out of a short list, drawn as a rounded track holding one rounded segment
// per value: side by side when they fit the width, else stacked one under the other. The
// selection is the caller's: the picker shows the value it is given and reports clicks through
// selectionChanged() after taking the clicked value.
class MacSegmentedPicker : public QWidget
{
    Q_OBJECT
public:
    using Label = std::function<QString(const QVariant&)>;

    MacSegmentedPicker(const QString& title, const QVariantList& values, const Label& label, const QVariant& selection,
                       QWidget* parent = nullptr);

    QVariant selection() const { return m_selection; }
    // Shows `value` as the selection; a value not among the values selects no segment.
    void setSelection(const QVariant& value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int spacing = 3;
    static constexpr int trackPadding = 3;
    static constexpr qreal trackRadius = 12;
    static constexpr qreal segmentRadius = 9;
    static constexpr int textPixels = 13;
    static constexpr int segmentPadding = 12;
    static constexpr int segmentMinimumHeight = 34;
    static constexpr Clock::Duration selectionDuration = clockSeconds(0.16);

signals:
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width the side-by-side arrangement needs.
    int idealHorizontalWidth() const;
    void choose(int index);
    void arrange();
    int segmentTextWidth(int index) const;
    int stackedHeight(int width) const;

    QVariantList m_values;
    QVariant m_selection;
    std::vector<PickerSegment*> m_segments;
    bool m_stacked = false;
};
