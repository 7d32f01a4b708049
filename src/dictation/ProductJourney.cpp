#include "dictation/ProductJourney.h"

void ProductJourney::advance()
{
    switch (page) {
    case Page::welcome:
        page = Page::interests;
        return;
    case Page::interests:
        page = Page::explore;
        demo = Demo::interpretation;
        return;
    case Page::explore:
        if (demo == Demo::read) {
            page = Page::ready;
        } else {
            demo = allDemos[static_cast<std::size_t>(demo) + 1];
        }
        return;
    case Page::ready:
        return;
    }
}

void ProductJourney::goBack()
{
    switch (page) {
    case Page::welcome:
        return;
    case Page::interests:
        page = Page::welcome;
        return;
    case Page::explore:
        if (demo == Demo::interpretation) {
            page = Page::interests;
        } else {
            demo = allDemos[static_cast<std::size_t>(demo) - 1];
        }
        return;
    case Page::ready:
        page = Page::explore;
        demo = Demo::read;
        return;
    }
}

std::optional<ProductJourney::Demo> ProductJourney::demoFromRawValue(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(allDemos.size())) {
        return std::nullopt;
    }
    return allDemos[static_cast<std::size_t>(raw)];
}

std::optional<ProductJourney::Interest> ProductJourney::interestFromRawValue(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(allInterests.size())) {
        return std::nullopt;
    }
    return allInterests[static_cast<std::size_t>(raw)];
}
