#pragma once

#include "dictation/AppModel.h"

// Places the central model's journeys directly, so that a test can begin on a given step of the
// guide or page of the tour; in the program only the journeys' operations move them.
class AppModelTesting
{
public:
    static void placeInputJourney(AppModel& model, const std::optional<InputJourney>& journey)
    {
        model.setInputJourney(journey);
    }
    static void placeProductJourney(AppModel& model, const std::optional<ProductJourney>& journey)
    {
        model.setProductJourney(journey);
    }
};
