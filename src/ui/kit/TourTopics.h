#pragma once

#include "dictation/ProductJourney.h"

#include <QCoreApplication>
#include <QString>

// What the product tour tells of its interests and demos, the same on every page that names one: an
// interest's title, detail and symbol, and a demo's title and detail (an interest's tint is the
// palette's tour highlight of its number).
class TourTopics
{
    Q_DECLARE_TR_FUNCTIONS(TourTopics)
public:
    using Demo = ProductJourney::Demo;
    using Interest = ProductJourney::Interest;

    static QString interestTitle(Interest interest);
    static QString interestDetail(Interest interest);
    static QString interestSymbol(Interest interest);
    static QString demoTitle(Demo demo);
    static QString demoDetail(Demo demo);
};
