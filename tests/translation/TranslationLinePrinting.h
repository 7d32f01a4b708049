#pragma once

#include "translation/TranslationLine.h"

#include <ostream>

// How GoogleTest shows a line in a failed comparison: its id, times, texts, language and whether final.
inline void PrintTo(const TranslationLine& line, std::ostream* out)
{
    *out << "{" << line.id.toStdString() << " " << line.start << "-" << line.end << " \"" << line.original.toStdString()
         << "\" \"" << line.translated.toStdString() << "\" " << line.language.toStdString()
         << (line.final ? " final}" : " open}");
}
