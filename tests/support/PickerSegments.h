#pragma once

#include "ui/kit/MacSegmentedPicker.h"

#include <QString>

#include <vector>

// The picker's segments in their order, found by the names the picker gives them ("segment0",
// "segment1", …), as a test reaches any control.
inline std::vector<PickerSegment*> segmentsOf(const MacSegmentedPicker& picker)
{
    std::vector<PickerSegment*> found;
    while (auto* segment = picker.findChild<PickerSegment*>(QStringLiteral("segment%1").arg(found.size()),
                                                            Qt::FindDirectChildrenOnly)) {
        found.push_back(segment);
    }
    return found;
}
