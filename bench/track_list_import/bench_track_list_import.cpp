// Importing a play list of 10,000 tracks into a track list beside a peer doing the same file
// work (import_rounds.h).
#include "bench/track_list_import/import_rounds.h"

int main() {
  const benchimport::ImportFigures figures = benchimport::MeasureImport();
  benchimport::PrintImport(figures);
  return figures.met ? 0 : 1;
}
