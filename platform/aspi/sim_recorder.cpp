/*
 * Simulates a CD recorder answering SCSI commands. Answer brings the modeled buffer up to date and
 * applies configured faults, then Dispatch sends each opcode to a handler the drive family
 * supports; anything else gets an invalid-opcode check condition. While a track is open (m_open),
 * writes go to that track's own file; EndTrack appends the track to m_disc and rewrites disc.cue,
 * and closing a session marks the disc closed. Each write raises m_buffered, which falls at Rate()
 * as time passes, so WaitMicros can say how long a write or flush must wait, and a buffer that
 * runs dry under an open track cuts it.
 */
#include "platform/aspi/sim_recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/aspi/sim_bytes.h"
#include "platform/write_failure_signals.h"

namespace aspi {

namespace {

// The modeled 2 MiB drive buffer that writes fill and Drain empties.
constexpr double kBufferBytes = 2.0 * 1024 * 1024;
// Bytes per second at 1x: 44,100 stereo 16-bit frames, so speed 4 drains 705,600 B/s before the
// time scale applies.
constexpr double kSingleSpeedBytes = 176400;
// Capacities at 4,500 blocks per minute (75 per second): 74 minutes is 333,000 blocks, 80 minutes
// 360,000 and 24 minutes 108,000.
constexpr uint32_t kCdrBlocks = 74 * 4500;
constexpr uint32_t kCdr80Blocks = 80 * 4500;
constexpr uint32_t kMiniBlocks = 24 * 4500;
// The lead-out address ReadToc reports for an Xa disc, which holds no tracks in m_disc.
constexpr uint32_t kXaBlocks = 1000;

// Length of a track's image file in whole blocks, for ReadCueSheet: 0 when the file can't be
// stat'ed, a trailing partial block dropped, and capped at 0x00FFFFFF.
uint32_t BlocksOfTrackFile(const std::string& folder, int track) {
  struct stat info {};
  if (stat((folder + "/" + TrackFileName(track)).c_str(), &info) != 0 || info.st_size < 0) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(info.st_size) / kCdBlockBytes, 0x00FFFFFF));
}

// Check conditions shared by several handlers; key, ASC and ASCQ go to CheckCondition unchanged.
Outcome IllegalField() { return CheckCondition(5, 0x24, 0x00); }
Outcome SequenceError() { return CheckCondition(5, 0x2C, 0x00); }
Outcome BadAddress() { return CheckCondition(5, 0x21, 0x02); }

}  // namespace

SimRecorder::SimRecorder(const SimDriveConfig& config, std::string* problem) : m_config(config) {
  // A config with no model counts as an unnamed family, so it gets the MMC command set and top
  // speed 4.
  const std::string family = config.model ? config.model->family : "";
  if (family == "Philips2600") m_kind = Kind::Philips;
  if (family == "Creative4210") m_kind = Kind::Creative;
  // Top speed: 8 for Plextor, 2 for the Philips, Creative and HP7100 families, 4 for any other;
  // the drive starts at its top speed.
  m_maxSpeed = family == "Plextor" ? 8 : (family == "Philips2600" || family == "Creative4210" || family == "HP7100") ? 2 : 4;
  m_speed = m_maxSpeed;
  m_drainedAt = Clock::now();
  // No disc, or an Xa disc, loads no image; the Xa disc is closed from the start and has no
  // tracks, so Write refuses it.
  if (config.disc == SimDiscKind::None) return;
  if (config.disc == SimDiscKind::Xa) {
    m_disc.closed = true;
    return;
  }
  std::ifstream cue(config.imageDir + "/disc.cue", std::ios::binary);
  if (!cue) return;  // a blank disc
  std::ostringstream text;
  text << cue.rdbuf();
  std::string error;
  // Only the first 1 MiB of the cue sheet is parsed; a parse failure is reported through problem
  // when given, and the recorder is still constructed.
  if (!ReadCueSheet(text.str().substr(0, 1 << 20), BlocksOfTrackFile, config.imageDir, &m_disc, &error) && problem)
    *problem = error;
}

SimRecorder::~SimRecorder() {
  // Only a non-test open track holds a file; going away with it open closes the file without
  // adding the track to the cue sheet.
  if (m_open && m_open->file) std::fclose(m_open->file);
}

// Drain rate in bytes per second: speed 2 at time scale 0.5 gives 176,400 B/s.
double SimRecorder::Rate() const { return m_speed * kSingleSpeedBytes * m_config.timeScale; }
// Gap between tracks in blocks: the MMC write-parameters page sets it, vendor families always use
// 150.
uint32_t SimRecorder::Pause() const { return m_kind == Kind::Mmc ? m_pause : 150; }
// First block of the next track: 0 on an empty disc, else m_disc.End() plus the pause, e.g. an end
// of 20,000 with pause 150 gives 20,150.
uint32_t SimRecorder::NextStart() const { return m_disc.tracks.empty() ? 0 : m_disc.End() + Pause(); }
// Cdr80 and Mini discs have their own capacities; every other kind, Cdrw included, counts as 74
// minutes.
uint32_t SimRecorder::Capacity() const {
  if (m_config.disc == SimDiscKind::Mini) return kMiniBlocks;
  return m_config.disc == SimDiscKind::Cdr80 ? kCdr80Blocks : kCdrBlocks;
}
bool SimRecorder::TestMode() const { return m_testWrite; }

namespace {
// The commands that wait for the buffer to be written out.
bool IsFlush(uint8_t opcode) { return opcode == 0x35 || opcode == 0x5B || opcode == 0xE9 || opcode == 0xEA || opcode == 0xE3; }
}  // namespace

void SimRecorder::Drain(Clock::time_point now, bool flushing) {
  // With time not simulated, or nothing draining, only the clock moves, so a later drain measures
  // from now rather than from a stale point.
  if (m_config.timeScale <= 0 || !m_draining) {
    m_drainedAt = now;
    return;
  }
  const double seconds = std::chrono::duration<double>(now - m_drainedAt).count();
  m_drainedAt = now;
  // The buffer falls by elapsed time times Rate: 0.5 s at 705,600 B/s removes 352,800 bytes.
  m_buffered -= seconds * Rate();
  if (m_buffered > 0) return;
  // Emptied: clamped at zero and draining stops until the next write restarts it.
  m_buffered = 0;
  m_draining = false;
  // A flush waits until the buffer is empty: the drive ran dry because it was told to.
  if (m_open && !flushing) {
    // The laser ran out of data in the middle of the track: the track ends there.
    m_cut = m_kind == Kind::Philips ? CheckCondition(3, 0xAD, 0x00) : CheckCondition(3, 0x0C, 0x09);
    // EndTrack records the partial track with this reason; m_cut outlives it, so Write answers
    // later writes with that sense while no track is open.
    EndTrack("buffer underrun");
  }
}

int64_t SimRecorder::WaitMicros(const Command& command, Clock::time_point now) {
  if (m_config.timeScale <= 0 || Rate() <= 0) return 0;
  // Drain runs without the flush flag here, so a buffer found empty can still cut an open track.
  Drain(now);
  const uint8_t opcode = command.cdb[0];
  double bytes = 0;
  if (opcode == 0x2A) {
    // A write waits only for the bytes that don't fit, e.g. 2,050,000 buffered plus 100,000 sent
    // minus 2,097,152 leaves 52,848 to drain.
    bytes = m_buffered + static_cast<double>(command.data.size()) - kBufferBytes;  // wait for room
  } else if (IsFlush(opcode)) {
    bytes = m_buffered;  // everything written out first
  }
  // Rounded up to whole microseconds: 52,848 bytes at 705,600 B/s gives 74,898 µs.
  return bytes > 0 ? static_cast<int64_t>(std::ceil(bytes / Rate() * 1e6)) : 0;
}

Outcome SimRecorder::Answered(Command& command, const uint8_t* bytes, size_t count) {
  Outcome outcome;
  // A reply longer than the command's buffer is truncated; in a longer buffer the bytes past the
  // reply are left as they were.
  const size_t moved = std::min(count, command.data.size());
  if (moved) std::memcpy(command.data.data(), bytes, moved);
  outcome.bytesMoved = static_cast<uint32_t>(moved);
  return outcome;
}

Outcome SimRecorder::Answer(Command& command, Clock::time_point now) {
  const uint8_t opcode = command.cdb[0];
  // The buffer is brought up to now before every command; a flush opcode passes flushing so
  // running dry here cuts no track.
  Drain(now, IsFlush(opcode));
  const bool loading = opcode == 0x1B || opcode == 0xE7 || opcode == 0x01;
  // Only the load, eject and rezero opcodes are answered with no disc; every other command gets
  // the no-medium check condition.
  if (m_config.disc == SimDiscKind::None && !loading) return CheckCondition(2, 0x3A, 0x00);
  // A counter per opcode in m_passed: with one fault whose after is 2, the first two matching
  // commands pass (0 to 1 to 2) and every later one fails. All faults on one opcode share the
  // counter, and each one not yet failing bumps it.
  for (const SimFault& fault : m_config.faults) {
    if (fault.opcode != opcode) continue;
    int& passed = m_passed[opcode];
    if (passed >= fault.after) return CheckCondition(fault.key, fault.asc, fault.ascq);
    ++passed;
  }
  return Dispatch(command, now);
}

Outcome SimRecorder::Dispatch(Command& command, Clock::time_point now) {
  const uint8_t* cdb = command.cdb;
  // MMC-only and vendor opcodes break when the family lacks them and fall through to the
  // invalid-opcode answer at the end.
  switch (cdb[0]) {
    case 0x00:  // TEST UNIT READY
    case 0x01:  // REZERO UNIT
    case 0x1B:  // START STOP UNIT
    case 0x1E:  // PREVENT ALLOW MEDIUM REMOVAL
      return Outcome{};
    case 0x1A: return ModeSense(command, false);
    case 0x5A: return ModeSense(command, true);
    case 0x15: return ModeSelect(command, false);
    case 0x55: return ModeSelect(command, true);
    case 0x2A: return Write(command, now);
    case 0x28:
      if (m_blockLength != kCdBlockBytes) return CheckCondition(5, 0x64, 0x00);  // audio in 2,048-byte blocks
      // READ(10): 32-bit address at byte 2, 16-bit block count at byte 7.
      return Read(command, Be32(cdb + 2), Be16(cdb + 7));
    case 0xBE:
      if (m_kind != Kind::Mmc) break;
      // 24-bit block count in bytes 6 to 8.
      return Read(command, Be32(cdb + 2), (uint32_t{cdb[6]} << 16) | Be16(cdb + 7));
    case 0xD8:
      if (m_kind != Kind::Mmc) break;
      // 32-bit block count at byte 6, as for 0xD4 below.
      return Read(command, Be32(cdb + 2), Be32(cdb + 6));
    case 0xD4:
      if (m_kind != Kind::Creative) break;
      return Read(command, Be32(cdb + 2), Be32(cdb + 6));
    case 0x43: return ReadToc(command);
    case 0x42: return ReadSubChannel(command);
    case 0x35:  // SYNCHRONIZE CACHE: moves no data, writes out the buffer and ends the track
      // The buffer counts as written out at once rather than drained over time.
      m_buffered = 0;
      m_draining = false;
      if (m_open) EndTrack("");
      return Outcome{};
    case 0xBB:
      if (m_kind != Kind::Mmc) break;
      // Speed in kB/s, 0xFFFF for the fastest; rounded to the nearest multiple of 176: 706 gives
      // (706 + 88) / 176 = 4, then clamped to 1..m_maxSpeed.
      if (Be16(cdb + 4) == 0xFFFF)
        m_speed = m_maxSpeed;
      else
        m_speed = std::clamp(static_cast<int>((Be16(cdb + 4) + 88) / 176), 1, m_maxSpeed);
      return Outcome{};
    case 0x51:
      if (m_kind != Kind::Mmc) break;
      return ReadDiscInformation(command);
    case 0x52:
      if (m_kind != Kind::Mmc) break;
      return ReadTrackInformation(command);
    case 0x5B:
      if (m_kind != Kind::Mmc) break;
      // The function is in the low 3 bits of byte 2: 2 closes the session, 1 closes a track,
      // anything else is refused.
      if ((cdb[2] & 7) == 2) return CloseSession();
      if ((cdb[2] & 7) != 1) return IllegalField();
      // An open track ends whole; its buffered data counts as written.
      if (m_open) {
        m_buffered = 0;
        m_draining = false;
        EndTrack("");
        return Outcome{};
      }
      // Closing a track already ended (by SYNCHRONIZE CACHE, or a test track) is no error.
      return TestMode() || (cdb[5] >= 1 && cdb[5] <= m_disc.tracks.size()) ? Outcome{} : IllegalField();
    case 0xE5:
      if (m_kind != Kind::Philips) break;
      return VendorTrackInfo(command);
    case 0xE9:
      if (m_kind == Kind::Philips) return CloseSession();
      if (m_kind == Kind::Creative) return CreativeTrackInfo(command);
      break;
    case 0xEA:
      if (m_kind != Kind::Philips) break;
      // Ends any open track and disarms the next one.
      if (m_open) EndTrack("");
      m_armed = false;
      return Outcome{};
    case 0xE7:
      if (m_kind != Kind::Philips) break;
      return Outcome{};
    case 0xE2:  // Creative: write track
      if (m_kind != Kind::Creative) break;
      // Arms only the next track number, with no track open and the disc not closed: on a disc of
      // 3 tracks byte 4 must be 4.
      if (m_disc.closed || m_open || cdb[4] != m_disc.tracks.size() + 1) return SequenceError();
      m_armed = true;
      // The ISRC an earlier ISRC page set for that track number, or empty.
      m_armedIsrc = m_trackIsrc.count(cdb[4]) ? m_trackIsrc[cdb[4]] : "";
      return Outcome{};
    case 0xE3:
      if (m_kind != Kind::Creative) break;
      return CloseSession();
    default:
      break;
  }
  // Unknown opcodes, and those of another family, get the invalid-opcode check condition.
  return CheckCondition(5, 0x20, 0x00);
}

bool SimRecorder::StartTrack(uint32_t start, bool test) {
  // At most kMaxCdTracks tracks; false makes Write answer with a check condition.
  if (m_disc.tracks.size() >= static_cast<size_t>(kMaxCdTracks)) return false;
  OpenTrack open;
  open.track.number = static_cast<int>(m_disc.tracks.size()) + 1;
  open.track.start = start;
  // The pregap runs from the previous end: start 20,150 after an end of 20,000 gives 150; the
  // first track has none.
  open.track.pregap = m_disc.tracks.empty() ? 0 : start - m_disc.End();
  open.track.speed = m_speed;
  // MMC takes its ISRC from the write-parameters page, vendor families from the armed track.
  open.track.isrc = m_kind == Kind::Mmc ? m_pageIsrc : m_armedIsrc;
  open.next = start;
  open.test = test;
  // A test track opens no file and is never recorded.
  if (!test) {
    platform::IgnoreFileSizeLimitSignal();
    // "wb" truncates any file an earlier track of the same number left behind.
    open.file = std::fopen((m_config.imageDir + "/" + TrackFileName(open.track.number)).c_str(), "wb");
    if (!open.file) return false;
  }
  m_open = open;
  // A new track clears any earlier cut.
  m_cut.reset();
  return true;
}

void SimRecorder::EndTrack(const std::string& damaged) {
  if (!m_open) return;
  // Copied out and reset first, so m_open is empty on every path below.
  OpenTrack open = *m_open;
  m_open.reset();
  m_armed = false;
  if (open.file) std::fclose(open.file);
  if (open.test) return;
  // Blocks actually written: next minus start.
  open.track.blocks = open.next - open.track.start;
  // Empty for a clean end; names the reason for a cut.
  open.track.damaged = damaged;
  m_disc.tracks.push_back(open.track);
  // The cue sheet is rewritten after every recorded track.
  SaveCue();
}

void SimRecorder::SaveCue() { ReplaceFile(m_config.imageDir + "/disc.cue", WriteCueSheet(m_disc)); }

Outcome SimRecorder::CloseSession() {
  // The buffer is written out and any open track ended first, in test mode too.
  m_buffered = 0;
  m_draining = false;
  if (m_open) EndTrack("");
  if (TestMode()) return Outcome{};  // a test fixation changes nothing
  // A second close, or one on a disc with no tracks, is a sequence error.
  if (m_disc.closed || m_disc.tracks.empty()) return SequenceError();
  m_disc.closed = true;
  SaveCue();
  return Outcome{};
}

Outcome SimRecorder::Write(Command& command, Clock::time_point now) {
  const uint32_t blocks = Be16(command.cdb + 7);
  // The data must be exactly the transfer length in blocks, sent to the drive.
  if (!command.dataOut || command.data.size() != static_cast<size_t>(blocks) * kCdBlockBytes) return IllegalField();
  // While a cut is recorded and no track is open, every write gets the cut's sense.
  if (m_cut && !m_open) return *m_cut;
  // Closed and Xa discs are refused.
  if (m_disc.closed || m_config.disc == SimDiscKind::Xa) return CheckCondition(5, 0x30, 0x05);
  if (m_kind == Kind::Mmc) {
    // MMC writes need write type 1 from page 5, which is the default.
    if (m_writeType != 1) return SequenceError();
    const uint32_t address = Be32(command.cdb + 2);
    // The first write must land at NextStart to open a track, and each later one at the next
    // writable block: 27 blocks from 20,150 make the next address 20,177.
    if (!m_open) {
      if (address != NextStart() || !StartTrack(address, m_testWrite)) return BadAddress();
    } else if (address != m_open->next) {
      return BadAddress();
    }
  } else if (!m_open) {
    // Vendor families open a track only once it is armed, always at NextStart.
    if (!m_armed || !StartTrack(NextStart(), m_testWrite)) return SequenceError();
  }
  // Refuses a write that would pass the disc's capacity.
  if (m_open->next + blocks > Capacity()) return CheckCondition(5, 0x21, 0x00);
  if (m_open->file) {
    // Copied so the byte swap leaves the command's data as sent.
    std::vector<uint8_t> samples(command.data.begin(), command.data.end());
    // The Philips drives take samples most significant byte first; the image keeps them little-endian.
    if (m_kind == Kind::Philips)
      for (size_t i = 0; i + 1 < samples.size(); i += 2) std::swap(samples[i], samples[i + 1]);
    // A short write fails the command; next and the buffer stay unchanged.
    if (std::fwrite(samples.data(), 1, samples.size(), m_open->file) != samples.size())
      return CheckCondition(3, 0x0C, 0x00);
    std::fflush(m_open->file);
  }
  m_open->next += blocks;
  // Accepted blocks advance the next address and fill the buffer; the first write into an idle
  // buffer restarts the drain clock so the idle time before it doesn't count.
  m_buffered += static_cast<double>(command.data.size());
  if (!m_draining) {
    m_draining = true;
    m_drainedAt = now;
  }
  return Outcome{};
}

Outcome SimRecorder::Read(Command& command, uint32_t start, uint32_t blocks) {
  if (!command.dataIn) return IllegalField();
  const uint32_t end = m_disc.End();
  // Reading past the disc's end is refused; the 64-bit sum keeps a start near 2^32 from wrapping.
  if (static_cast<uint64_t>(start) + blocks > end) return CheckCondition(5, 0x21, 0x00);
  // Only as many whole blocks as the buffer holds are read.
  const size_t room = std::min<size_t>(command.data.size() / kCdBlockBytes, blocks);
  // Zeroed first so pregap blocks and any unused tail read as silence.
  std::fill(command.data.begin(), command.data.end(), 0);
  for (size_t i = 0; i < room; ++i) {
    const uint32_t block = start + static_cast<uint32_t>(i);
    for (const SimTrack& track : m_disc.tracks) {
      if (block < track.start || block >= track.start + track.blocks) continue;  // a pregap is silence
      // The track file is opened again for every block.
      std::FILE* file = std::fopen((m_config.imageDir + "/" + TrackFileName(track.number)).c_str(), "rb");
      if (!file) return CheckCondition(3, 0x11, 0x00);
      const bool read = std::fseek(file, static_cast<long>(block - track.start) * kCdBlockBytes, SEEK_SET) == 0 &&
                        std::fread(command.data.data() + i * kCdBlockBytes, 1, kCdBlockBytes, file) == kCdBlockBytes;
      std::fclose(file);
      if (!read) return CheckCondition(3, 0x11, 0x00);
    }
  }
  // Every family but the Philips CDD2600 reads samples most significant byte first.
  if (m_kind != Kind::Philips)
    for (size_t i = 0; i + 1 < room * kCdBlockBytes; i += 2) std::swap(command.data[i], command.data[i + 1]);
  Outcome outcome;
  // Counts only the blocks read, not the whole buffer.
  outcome.bytesMoved = static_cast<uint32_t>(room * kCdBlockBytes);
  return outcome;
}

Outcome SimRecorder::ReadToc(Command& command) {
  if (!m_disc.closed) return CheckCondition(5, 0x24, 0x00);  // an open disc has no table of contents
  // Vendor families always get format 0.
  const int format = m_kind == Kind::Mmc ? (command.cdb[2] & 0x0F) : 0;
  std::vector<uint8_t> answer;
  // Each 8-byte descriptor holds control, track number and a 32-bit block address.
  auto descriptor = [&answer](uint8_t control, uint8_t number, uint32_t address) {
    const uint8_t bytes[8] = {0, control, number, 0, static_cast<uint8_t>(address >> 24),
                              static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
                              static_cast<uint8_t>(address)};
    answer.insert(answer.end(), bytes, bytes + 8);
  };
  const bool xa = m_config.disc == SimDiscKind::Xa;
  const uint8_t last = xa ? 1 : static_cast<uint8_t>(m_disc.tracks.size());
  // Header: the length is filled in below, then first track 1 and the last track (1 for format 1).
  answer = {0, 0, 1, format == 1 ? uint8_t{1} : last};
  if (format == 1) {
    // Format 1 answers a single descriptor for track 1 at block 0.
    descriptor(xa ? 0x14 : 0x10, 1, 0);
  } else if (format == 0) {
    if (xa) {
      descriptor(0x14, 1, 0);
      // 0xAA is the lead-out.
      descriptor(0x14, 0xAA, kXaBlocks);
    } else {
      for (const SimTrack& track : m_disc.tracks) descriptor(0x10, static_cast<uint8_t>(track.number), track.start);
      descriptor(0x10, 0xAA, m_disc.End());
    }
  } else {
    return IllegalField();
  }
  // The length counts the bytes after the field: 4 + 3 tracks × 8 + 8 for the lead-out = 36 bytes
  // gives 34.
  Put16(answer.data(), static_cast<uint32_t>(answer.size() - 2));
  return Answered(command, answer.data(), answer.size());
}

Outcome SimRecorder::ReadSubChannel(Command& command) {
  const uint8_t format = command.cdb[3];
  const int number = command.cdb[6];
  const SimTrack* track = nullptr;
  for (const SimTrack& candidate : m_disc.tracks)
    if (candidate.number == number) track = &candidate;
  uint8_t answer[48] = {};
  // Format 2 answers a fixed 24-byte block whatever the track number.
  if (format == 2) {
    answer[3] = 20;
    answer[4] = 2;
    return Answered(command, answer, 24);
  }
  if (!track || (format != 0 && format != 3)) return IllegalField();
  // The ISRC sits at byte 32 of the 48-byte format 0 reply and at byte 8 of the 24-byte format 3
  // reply; bit 7 there marks it valid.
  const int at = format == 0 ? 32 : 8;
  answer[3] = format == 0 ? 44 : 20;
  answer[4] = format;
  answer[5] = 0x10;
  answer[6] = static_cast<uint8_t>(number);
  if (!track->isrc.empty()) {
    answer[at] = 0x80;
    std::memcpy(answer + at + 1, track->isrc.data(), 12);
  }
  return Answered(command, answer, format == 0 ? 48 : 24);
}

Outcome SimRecorder::ReadDiscInformation(Command& command) {
  uint8_t answer[34] = {};
  Put16(answer, 32);
  const bool xa = m_config.disc == SimDiscKind::Xa;
  const int count = static_cast<int>(m_disc.tracks.size());
  uint8_t status = 0;
  // An Xa or closed disc is complete; one with tracks or an open track is appendable; a blank disc
  // leaves status 0.
  if (xa || m_disc.closed)
    status = 0x0E;  // complete, last session complete
  else if (count > 0 || m_open)
    status = 0x05;  // appendable, last session incomplete
  // Bit 4 marks rewritable media.
  if (m_config.disc == SimDiscKind::Cdrw) status |= 0x10;
  answer[2] = status;
  answer[3] = 1;
  answer[4] = 1;
  answer[5] = 1;
  // The last track number in the last session: on an open disc the next track counts, so 3 tracks
  // report 4.
  answer[6] = static_cast<uint8_t>(xa ? 1 : (m_disc.closed ? count : count + 1));
  answer[8] = xa ? 0x20 : 0;
  return Answered(command, answer, sizeof answer);
}

Outcome SimRecorder::ReadTrackInformation(Command& command) {
  // Only addressing by track number (type 1) is answered.
  if ((command.cdb[1] & 3) != 1) return IllegalField();
  const uint32_t number = Be32(command.cdb + 2);
  const uint32_t count = static_cast<uint32_t>(m_disc.tracks.size());
  uint8_t answer[36] = {};
  Put16(answer, 34);
  answer[3] = 1;
  // A recorded track reports its start and length.
  if (number >= 1 && number <= count) {
    const SimTrack& track = m_disc.tracks[number - 1];
    answer[2] = static_cast<uint8_t>(number);
    answer[5] = 0x00;  // audio, two channels
    Put32(answer + 8, track.start);
    Put32(answer + 24, track.blocks);
  } else if (!m_disc.closed && m_config.disc != SimDiscKind::Xa && (number == count + 1 || number == 0xFF)) {
    // The invisible track: where the next track starts.
    const uint32_t start = m_open ? m_open->track.start : NextStart();
    answer[2] = static_cast<uint8_t>(count + 1);
    answer[6] = m_open ? 0 : 0x40;  // blank
    answer[7] = 1;                  // next writable address valid
    Put32(answer + 8, start);
    Put32(answer + 12, m_open ? m_open->next : start);
    // Free blocks from the start to capacity, 0 once past it.
    Put32(answer + 16, Capacity() > start ? Capacity() - start : 0);
    Put32(answer + 24, Capacity() > start ? Capacity() - start : 0);
  } else {
    return IllegalField();
  }
  return Answered(command, answer, sizeof answer);
}

Outcome SimRecorder::VendorTrackInfo(Command& command) {
  const int number = command.cdb[5];
  uint8_t answer[14] = {};
  // Byte 1 holds the track count; an out-of-range track leaves the addresses zero rather than
  // failing.
  answer[1] = static_cast<uint8_t>(m_disc.tracks.size());
  if (number >= 1 && number <= static_cast<int>(m_disc.tracks.size())) {
    Put32(answer + 2, m_disc.tracks[number - 1].start);
    Put32(answer + 6, m_disc.tracks[number - 1].blocks);
  }
  return Answered(command, answer, sizeof answer);
}

Outcome SimRecorder::CreativeTrackInfo(Command& command) {
  const bool next = (command.cdb[9] & 0xC0) == 0x40;  // C0h: the track in byte 6
  const int number = command.cdb[6];
  uint8_t answer[24] = {};
  answer[3] = static_cast<uint8_t>(m_disc.tracks.size());
  // Bytes 4 to 7 always carry the disc end; bytes 8 to 11 the next start, the named track's start,
  // or zero for track 0.
  Put32(answer + 4, m_disc.End());
  if (next)
    Put32(answer + 8, NextStart());
  else if (number >= 1 && number <= static_cast<int>(m_disc.tracks.size()))
    Put32(answer + 8, m_disc.tracks[number - 1].start);
  else if (number != 0)
    return IllegalField();
  return Answered(command, answer, sizeof answer);
}

}  // namespace aspi
