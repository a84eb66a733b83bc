#pragma once
// File-dialog filters. The dictionary keeps them in the classic form, pairs
// of a description and its patterns separated by "|", the patterns of one
// pair by ";":
//     "Sound / Music|*.wav;*.mid;*.mp3|Projects|*.psc"
// Qt's file dialogs take "description (patterns)" entries separated by ";;",
// the patterns by blanks:
//     "Sound / Music (*.wav *.mid *.mp3);;Projects (*.psc)"

#include <QString>

#include <string_view>

namespace nocteva {

// FILTER in Qt's form. A description that already ends with its patterns in
// parentheses ("All (*.gif;*.bmp)") keeps them once, in Qt's form; blanks
// around descriptions and patterns are dropped, as are empty patterns and a
// last description without patterns. Empty when FILTER holds no pair.
QString DialogFilterToQt(std::string_view filter);

} // namespace nocteva
