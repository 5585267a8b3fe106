/*
 * Turns the server's bytes into printed lines: Feed passes each chunk to the frame reader and
 * prints one described line per whole frame, and once the reader stops it prints why and refuses
 * later input. Finish and End write the closing line, flush, and return the exit status.
 */
#include "tools/qvwire/wire_printer.h"

#include "tools/qvwire/frame_text.h"

bool WirePrinter::Feed(std::span<const uint8_t> bytes) {
  if (m_stopped) return false;
  QvFrame frame;
  for (;;) {
    switch (m_reader.Next(bytes, frame)) {
      case QvFrameReader::Result::Frame:
        std::fprintf(m_out, "%s\n", DescribeFrame(frame).c_str());
        break;
      case QvFrameReader::Result::NeedMore:
        return true;
      case QvFrameReader::Result::Stopped:
        m_stopped = true;
        switch (m_reader.StopReason()) {
          case QvFrameReader::Stop::Marker: End("stop marker", kExitStopped); break;
          case QvFrameReader::Stop::Length: End("stop length", kExitStopped); break;
          default: End("stop refused " + std::to_string(m_reader.RefusalCode()), kExitStopped); break;
        }
        return false;
    }
  }
}

int WirePrinter::Finish() {
  if (m_stopped) return kExitStopped;
  // Ending inside a frame prints "cut" and counts as stopped, not as a clean end.
  return m_reader.InsideFrame() ? End("cut", kExitStopped) : End("end", kExitEnd);
}

int WirePrinter::End(const std::string& line, int status) {
  std::fprintf(m_out, "%s\n", line.c_str());
  std::fflush(m_out);
  return status;
}
