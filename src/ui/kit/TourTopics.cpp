/*
 * Gives the tour's texts and symbols for interests and demos. Titles and details lie in two
 * constant tables of untranslated strings, which the accessors index by the enumerator's number
 * and translate on each call, so a change of the application's language shows at the next call.
 * Symbols come from a switch instead.
 */
#include "ui/kit/TourTopics.h"

#include "ui/kit/Symbols.h"

#include <iterator>

using Demo = ProductJourney::Demo;
using Interest = ProductJourney::Interest;

namespace {

// One row of either table, for an interest or a demo; the pointers are to string literals, so
// nothing has to be freed.
struct InterestText
{
    const char* title;
    const char* detail;
};
constexpr InterestText interestTexts[] = {
    {QT_TRANSLATE_NOOP("TourTopics", "Live conversation"),
     QT_TRANSLATE_NOOP("TourTopics", "Speak and hear the translation. Take turns in conversation mode.")},
    {QT_TRANSLATE_NOOP("TourTopics", "Watch videos"),
     QT_TRANSLATE_NOOP("TourTopics", "Videos and live streams, with subtitles you understand.")},
    {QT_TRANSLATE_NOOP("TourTopics", "Send messages"),
     QT_TRANSLATE_NOOP("TourTopics", "Speak to write. Translate text where you work.")},
};
// Checks the count only: two swapped rows would still compile and show each other's text, so the
// rows must keep the order of the enumerators.
static_assert(std::size(interestTexts) == ProductJourney::allInterests.size());

constexpr InterestText demoTexts[] = {
    {QT_TRANSLATE_NOOP("TourTopics", "Solo Mode"),
     QT_TRANSLATE_NOOP("TourTopics", "Follow talks and classes in your language.")},
    {QT_TRANSLATE_NOOP("TourTopics", "Conversation Mode"),
     QT_TRANSLATE_NOOP("TourTopics", "Two languages, one easy conversation.")},
    {QT_TRANSLATE_NOOP("TourTopics", "Floating subtitles for videos and live streams"),
     QT_TRANSLATE_NOOP("TourTopics", "Floating subtitles for audio playing in other apps on your computer.")},
    {QT_TRANSLATE_NOOP("TourTopics", "Local video translation"),
     QT_TRANSLATE_NOOP("TourTopics", "Choose a video. Add translated subtitles.")},
    {QT_TRANSLATE_NOOP("TourTopics", "Speak and translate"),
     QT_TRANSLATE_NOOP("TourTopics", "Speak your language. Send your reply in theirs.")},
    {QT_TRANSLATE_NOOP("TourTopics", "Translate selected text"),
     QT_TRANSLATE_NOOP("TourTopics", "Select text in a supported app, then use the translation shortcut.")},
};
static_assert(std::size(demoTexts) == ProductJourney::allDemos.size());

} // namespace

QString TourTopics::interestTitle(Interest interest)
{
    // QT_TRANSLATE_NOOP only marks the texts; the lookup happens here, under the context
    // TourTopics, which must match in both places. Number 1 reads the second row, "Watch videos".
    return tr(interestTexts[int(interest)].title);
}

QString TourTopics::interestDetail(Interest interest)
{
    return tr(interestTexts[int(interest)].detail);
}

QString TourTopics::interestSymbol(Interest interest)
{
    switch (interest) {
    case Interest::conversation:
        return "waveform"_symbol;
    case Interest::videos:
        return "play.rectangle"_symbol;
    case Interest::keyboard:
        return "bubble.left.and.bubble.right"_symbol;
    }
    // Reached by a value that no case names.
    return {};
}

QString TourTopics::demoTitle(Demo demo)
{
    return tr(demoTexts[int(demo)].title);
}

QString TourTopics::demoDetail(Demo demo)
{
    return tr(demoTexts[int(demo)].detail);
}
