#pragma once
// Break marks for texts that a toolkit label wraps. The label breaks lines at blanks, so a word
// wider than the label (a path) would run past its edge and be cut; marks in the shown text let
// it break such a word too. The marks are for showing only: the text a window keeps and hands
// back never has them.
#include <QChar>
#include <QFontMetrics>
#include <QString>

namespace framework {

// Where a line may break though no blank is there: a zero-width space.
inline constexpr QChar kBreakMark{u'\u200B'};

// text with a mark after each '/' of every word wider than width, and between every two
// characters of each part of such a word (between its '/'s) that is wider than width on its
// own; other words as they stand. Wrapped at width, the result shows every character of text.
QString WithBreaksInWideWords(const QString& text, int width, const QFontMetrics& metrics);

QString WithoutBreakMarks(QString text);

}  // namespace framework
