#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The URLs that open other applications again, keyed by their bundle identifier.
class InputReturnTarget
{
public:
    InputReturnTarget() = delete;

    // The return URL ("<scheme>://") of a known application, matched exactly; nothing otherwise.
    static std::optional<QUrl> url(const std::optional<QString>& bundleIdentifier);
};
