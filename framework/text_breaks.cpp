/*
 * Inserts zero-width break marks into words wider than a width. The text is cut into runs of
 * blanks and non-blanks, and a wide run is split into parts ending at each '/'. A part still wider
 * than the width gets a mark between every two graphemes.
 */
#include "framework/text_breaks.h"

#include <QTextBoundaryFinder>

namespace framework {
namespace {

constexpr QChar kFolderSeparator{u'/'};

// A mark between every two characters (as the user sees them: a letter keeps its accents).
QString WithBreaksBetweenCharacters(const QString& part) {
  QString shown;
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, part);
  qsizetype from = 0;
  // The loop stops once the boundary no longer advances, at the part's end; the first grapheme
  // gets no mark before it.
  for (qsizetype to = characters.toNextBoundary(); to > from; to = characters.toNextBoundary()) {
    if (from > 0) shown += kBreakMark;
    shown += part.mid(from, to - from);
    from = to;
  }
  return shown;
}

QString WideWordWithBreaks(const QString& word, int width, const QFontMetrics& metrics) {
  QString shown;
  qsizetype start = 0;
  while (start < word.size()) {
    const qsizetype separator = word.indexOf(kFolderSeparator, start);
    // Each part keeps its '/' at its end: "a/bb/c" splits into "a/", "bb/" and "c", so the marks
    // fall right after the slashes.
    const qsizetype end = separator < 0 ? word.size() : separator + 1;
    const QString part = word.mid(start, end - start);
    if (start > 0) shown += kBreakMark;
    shown += metrics.horizontalAdvance(part) <= width ? part : WithBreaksBetweenCharacters(part);
    start = end;
  }
  return shown;
}

}  // namespace

QString WithBreaksInWideWords(const QString& text, int width, const QFontMetrics& metrics) {
  // A zero or negative width leaves the text unmarked.
  if (width <= 0) return text;
  QString shown;
  qsizetype at = 0;
  while (at < text.size()) {
    const bool blank = text[at].isSpace();
    qsizetype end = at;
    while (end < text.size() && text[end].isSpace() == blank) ++end;
    const QString run = text.mid(at, end - at);
    shown += blank || metrics.horizontalAdvance(run) <= width ? run : WideWordWithBreaks(run, width, metrics);
    at = end;
  }
  return shown;
}

QString WithoutBreakMarks(QString text) { return text.remove(kBreakMark); }

}  // namespace framework
