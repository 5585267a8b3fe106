#pragma once
// One simulated recorder's disc and drive state: it answers SCSI commands as a drive of its
// family does (MMC commands, or the vendor commands of the Philips CDD2600 and Creative CDR4210)
// and records what it writes as a disc image in its folder (sim_cue.h). Audio travels most
// significant byte first where the family's drives take it so; reads return what was written.
// A 2 MB buffer drains at speed x 176,400 B/s x the medium's time scale; running dry cuts the
// open track.
//
// Thread contract: used by one thread at a time (the simulated bus's worker).
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/aspi/request_tracker.h"
#include "platform/aspi/sim_config.h"
#include "platform/aspi/sim_cue.h"

namespace aspi {

class SimRecorder {
 public:
  using Clock = std::chrono::steady_clock;
  SimRecorder(const SimDriveConfig& config, std::string* problem);
  ~SimRecorder();
  SimRecorder(const SimRecorder&) = delete;
  SimRecorder& operator=(const SimRecorder&) = delete;

  // How long a command must wait, from now, before the drive takes it (room in the buffer, or
  // the buffer written out before a flush or close).
  int64_t WaitMicros(const Command& command, Clock::time_point now);
  Outcome Answer(Command& command, Clock::time_point now);

  const SimDisc& Disc() const { return m_disc; }

 private:
  enum class Kind { Mmc, Philips, Creative };
  struct OpenTrack {
    SimTrack track;
    uint32_t next = 0;  // the next writable block
    bool test = false;
    std::FILE* file = nullptr;
  };

  Outcome Dispatch(Command& command, Clock::time_point now);
  Outcome ModeSense(Command& command, bool tenByte);
  Outcome ModeSelect(Command& command, bool tenByte);
  Outcome SelectPage(const uint8_t* page, size_t length);
  Outcome Write(Command& command, Clock::time_point now);
  Outcome Read(Command& command, uint32_t start, uint32_t blocks);
  Outcome ReadToc(Command& command);
  Outcome ReadSubChannel(Command& command);
  Outcome ReadDiscInformation(Command& command);
  Outcome ReadTrackInformation(Command& command);
  Outcome VendorTrackInfo(Command& command);
  Outcome CreativeTrackInfo(Command& command);
  Outcome CloseSession();
  // Ends the open track: recorded (its cue lines written) or, for a test write, forgotten.
  void EndTrack(const std::string& damaged);
  bool StartTrack(uint32_t start, bool test);
  void SaveCue();
  // The buffer after the time since its last update; marks an underrun of the open track,
  // unless the buffer ran dry for a flush that waited for it.
  void Drain(Clock::time_point now, bool flushing = false);
  double Rate() const;
  uint32_t Pause() const;
  uint32_t NextStart() const;
  uint32_t Capacity() const;
  bool TestMode() const;
  static Outcome Answered(Command& command, const uint8_t* bytes, size_t count);

  SimDriveConfig m_config;
  Kind m_kind = Kind::Mmc;
  int m_maxSpeed = 4;
  SimDisc m_disc;
  std::optional<OpenTrack> m_open;
  // The write parameters in force.
  bool m_testWrite = false;
  int m_writeType = 1;
  uint32_t m_pause = 150;
  std::string m_pageIsrc;
  int m_speed = 1;
  uint32_t m_blockLength = 2048;
  // Vendor families: the next track armed by its write-track command or page, and its ISRC.
  bool m_armed = false;
  std::string m_armedIsrc;
  std::map<int, std::string> m_trackIsrc;  // Creative: ISRC pages by track
  // The buffer.
  double m_buffered = 0;
  Clock::time_point m_drainedAt;
  bool m_draining = false;
  std::optional<Outcome> m_cut;  // the sense a cut track's writes get
  std::map<int, int> m_passed;   // by opcode: commands that passed a fault's count
};

}  // namespace aspi
