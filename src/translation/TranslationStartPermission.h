#pragma once

// Whether a translation session may start now, as the rest of the application sees it (the
// dictation side keeps sessions from starting while it records, signs in or guides the user).
// The translation model asks it afresh at every start, since the answer may change in the middle
// of a change that has not been announced yet.
class TranslationStartPermission
{
public:
    virtual ~TranslationStartPermission() = default;

    virtual bool permitsTranslationStart() const = 0;
};
