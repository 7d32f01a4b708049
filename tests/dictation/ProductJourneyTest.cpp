#include "dictation/ProductJourney.h"
#include "dictation/InputJourney.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Page = ProductJourney::Page;
using Demo = ProductJourney::Demo;

struct Position
{
    Page page;
    Demo demo;

    friend bool operator==(const Position&, const Position&) = default;
};

void PrintTo(const Position& position, std::ostream* out)
{
    *out << "page " << static_cast<int>(position.page) << " demo " << static_cast<int>(position.demo);
}

Position positionOf(const ProductJourney& journey)
{
    return {journey.page, journey.demo};
}

TEST(ProductJourney, AdvancesThroughEveryDemoToReadyAndStays)
{
    ProductJourney journey;
    journey.replay = true;
    std::vector<Position> road;
    for (int step = 0; step < 10; ++step) {
        journey.advance();
        road.push_back(positionOf(journey));
    }
    const std::vector<Position> expected{
        {Page::interests, Demo::interpretation},
        {Page::explore, Demo::interpretation},
        {Page::explore, Demo::conversation},
        {Page::explore, Demo::appAudio},
        {Page::explore, Demo::video},
        {Page::explore, Demo::speak},
        {Page::explore, Demo::read},
        {Page::ready, Demo::read},
        {Page::ready, Demo::read},
        {Page::ready, Demo::read},
    };
    EXPECT_EQ(road, expected);
    EXPECT_TRUE(journey.replay);
}

TEST(ProductJourney, GoesBackFromReadyThroughTheDemosToWelcomeAndStays)
{
    ProductJourney journey{Page::ready, Demo::speak, false};
    std::vector<Position> road;
    for (int step = 0; step < 9; ++step) {
        journey.goBack();
        road.push_back(positionOf(journey));
    }
    const std::vector<Position> expected{
        {Page::explore, Demo::read},
        {Page::explore, Demo::speak},
        {Page::explore, Demo::video},
        {Page::explore, Demo::appAudio},
        {Page::explore, Demo::conversation},
        {Page::explore, Demo::interpretation},
        {Page::interests, Demo::interpretation},
        {Page::welcome, Demo::interpretation},
        {Page::welcome, Demo::interpretation},
    };
    EXPECT_EQ(road, expected);
    EXPECT_FALSE(journey.replay);
}

TEST(ProductJourney, EnteringExploreStartsAtTheFirstDemo)
{
    ProductJourney journey{Page::interests, Demo::video, false};
    journey.advance();
    EXPECT_EQ(positionOf(journey), (Position{Page::explore, Demo::interpretation}));
}

TEST(Journeys, RawValuesOutsideTheirRangeGiveNothing)
{
    EXPECT_EQ(InputJourney::stepFromRawValue(0), InputJourney::Step::overview);
    EXPECT_EQ(InputJourney::stepFromRawValue(5), InputJourney::Step::complete);
    EXPECT_FALSE(InputJourney::stepFromRawValue(-1));
    EXPECT_FALSE(InputJourney::stepFromRawValue(6));
    EXPECT_EQ(ProductJourney::interestFromRawValue(2), ProductJourney::Interest::keyboard);
    EXPECT_FALSE(ProductJourney::interestFromRawValue(3));
    EXPECT_FALSE(ProductJourney::interestFromRawValue(-1));
    EXPECT_EQ(ProductJourney::demoFromRawValue(5), Demo::read);
    EXPECT_FALSE(ProductJourney::demoFromRawValue(6));
}

} // namespace
