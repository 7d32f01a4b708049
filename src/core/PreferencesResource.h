#pragma once

#include "core/InputPreferences.h"

// The preferences as the service versions them, with the revisions of the dictionary and snippets.
struct PreferencesResource
{
    qint64 revision = 1;
    qint64 dictionaryRevision = 1;
    qint64 snippetsRevision = 1;
    InputPreferences preferences;

    static PreferencesResource defaultValue() { return {}; }

    static PreferencesResource decode(const InputJsonReader& reader);
    void encode(InputJsonWriter& writer) const;
};
