#pragma once
// Prints the server's byte stream as qvwire shows it: one line per frame, then the last line
// that says how the stream ended, with the program's exit status.
#include <cstdio>
#include <span>
#include <string>

#include "net/qv_frame_reader.h"

enum QvWireExit { kExitEnd = 0, kExitError = 1, kExitStopped = 2, kExitTimeout = 3 };

class WirePrinter {
 public:
  explicit WirePrinter(FILE* out) : m_out(out) {}

  // Prints the frames in the bytes; false once the reader has stopped (its line printed).
  bool Feed(std::span<const uint8_t> bytes);
  // At the end of the input: "end", or "cut" when it ended inside a frame. The exit status.
  int Finish();
  bool Stopped() const { return m_stopped; }
  int StopStatus() const { return kExitStopped; }
  // A last line of the caller's ("timeout", "error -38") and its status.
  int End(const std::string& line, int status);

 private:
  FILE* m_out;
  QvFrameReader m_reader;
  bool m_stopped = false;
};
