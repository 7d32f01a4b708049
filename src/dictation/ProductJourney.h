#pragma once

#include <array>
#include <optional>

// The position in the product tour. The central model holds none while no tour is shown.
struct ProductJourney
{
    enum class Page
    {
        welcome,
        interests,
        explore,
        ready,
    };

    // The demos of the explore page, in the order the tour shows them (raw values 0 to 5).
    enum class Demo
    {
        interpretation = 0,
        conversation = 1,
        appAudio = 2,
        video = 3,
        speak = 4,
        read = 5,
    };

    // The choices of the interests page (raw values 0 to 2).
    enum class Interest
    {
        conversation = 0,
        videos = 1,
        keyboard = 2,
    };

    static constexpr std::array<Demo, 6> allDemos{Demo::interpretation, Demo::conversation, Demo::appAudio,
                                                  Demo::video,          Demo::speak,        Demo::read};
    static constexpr std::array<Interest, 3> allInterests{Interest::conversation, Interest::videos, Interest::keyboard};

    Page page = Page::welcome;
    Demo demo = Demo::interpretation;
    // The user started the tour again, rather than it opening at first launch. No step changes it.
    bool replay = false;

    // The tour's next control: welcome, interests, then each demo of explore in turn, then ready,
    // where it stays.
    void advance();
    // The tour's back control: the same road the other way; welcome stays, ready returns to the last demo.
    void goBack();

    // The first demo the interests page leads to: each interest has two demos, in the order of allDemos.
    static constexpr Demo firstDemo(Interest interest) { return Demo(2 * int(interest)); }

    static std::optional<Demo> demoFromRawValue(int raw);
    // Nothing for a raw value outside 0 to 2.
    static std::optional<Interest> interestFromRawValue(int raw);

    friend bool operator==(const ProductJourney&, const ProductJourney&) = default;
};
