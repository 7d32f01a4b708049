#pragma once

#include "ui/dictation/InputJourneyView.h"
#include "ui/main/SignInScreen.h"
#include "ui/onboarding/ProductOnboardingView.h"

#include <QSplitter>
#include <QString>
#include <QWidget>

// The control of type T inside `window` that is on screen now, named `name` when one is given; null
// when none shows. A screen or sheet that went stays, hidden, until it is deleted, and a new one of
// the same kind may already show beside it.
template <typename T>
T* shownIn(const QWidget& window, const QString& name = {})
{
    const QList<T*> candidates = name.isEmpty() ? window.findChildren<T*>() : window.findChildren<T*>(name);
    for (T* candidate : candidates) {
        if (candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

// Which of the main window's whole-window screens shows: the product tour, the sign-in screen, the
// voice-input guide or the two columns of sidebar and page; none, or several at once, are faults.
enum class ShownScreen
{
    none,
    tour,
    signIn,
    guide,
    columns,
    several,
};

inline ShownScreen shownScreen(const QWidget& window)
{
    ShownScreen shown = ShownScreen::none;
    int count = 0;
    const auto note = [&](bool visible, ShownScreen screen) {
        if (visible) {
            shown = screen;
            ++count;
        }
    };
    note(shownIn<ProductOnboardingView>(window, QStringLiteral("onboarding")) != nullptr, ShownScreen::tour);
    note(shownIn<SignInScreen>(window, QStringLiteral("signInScreen")) != nullptr, ShownScreen::signIn);
    note(shownIn<InputJourneyView>(window, QStringLiteral("inputJourney")) != nullptr, ShownScreen::guide);
    note(shownIn<QSplitter>(window, QStringLiteral("columns")) != nullptr, ShownScreen::columns);
    return count > 1 ? ShownScreen::several : shown;
}
