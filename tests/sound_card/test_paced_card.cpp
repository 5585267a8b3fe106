// The wave stream over ALSA against a card that plays in real time (paced_card.c): every frame of
// a sound is heard before its last buffer comes back, so the owner's stop and drop at the end cut
// nothing, however short the sound; a pause loses nothing, on a card with pause or without; a
// writer waiting for room sleeps until the card has some; a card whose periods come in steps of
// its own plays; and a card that stops taking audio while it still wakes the writer ends the
// stream with an error within the stall limit, its position still answered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave_out.h"
#include "support/file_bytes.h"
#include "support/pcm16_format.h"
#include "support/files_appearing.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"
#include "tests/support/device_volume_sandbox.h"

using namespace platform;

namespace {

// The cards of these tests, in an ALSA configuration of their own: the process's ALSA reads
// ~/.asoundrc at its first open, so HOME is set before any.
class PacedCardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static testsupport::TempFolder home;
    s_home = home.Path();
    const std::string module = (tavoro_program_dir() / "libasound_module_pcm_tavoro_paced_card.so").string();
    std::ofstream(s_home + ".asoundrc") << "pcm_type.tavoro_paced_card { lib \"" << module << "\" }\n"
                                        << "pcm.card { type tavoro_paced_card; file \"" << s_home << "card\" }\n"
                                        << "pcm.stalling { type tavoro_paced_card; file \"" << s_home
                                        << "stalling\"; fail_after 4410; fail_mode \"stall\" }\n"
                                        << "pcm.steps { type tavoro_paced_card; file \"" << s_home
                                        << "steps\"; rate 48000; channels 2; format \"S16_LE\"; pow2 1 }\n"
                                        << "pcm.converted_steps { type plug; slave.pcm \"steps\" }\n"
                                        << "pcm.pausing { type tavoro_paced_card; file \"" << s_home << "pausing\" }\n"
                                        << "pcm.without_pause { type tavoro_paced_card; file \"" << s_home
                                        << "without_pause\"; nopause 1 }\n"
                                        << "pcm.frozen { type tavoro_paced_card; file \"" << s_home << "frozen\" }\n"
                                        << "pcm.counted { type tavoro_paced_card; file \"" << s_home << "counted\" }\n"
                                        << "pcm.held { type tavoro_paced_card; file \"" << s_home << "held\"; hold_lock \""
                                        << s_home << "held.lock\" }\n"
                                        // a device that copies what it plays into a program,
                                        // which takes a little and ends
                                        << "pcm.piped { type file; slave.pcm \"null\"; format \"raw\"; "
                                        << "file \"|head -c 8000 >/dev/null\" }\n"
                                        // a device whose set-up waits for a reader of its file
                                        << "pcm.unanswered { type file; slave.pcm \"null\"; format \"raw\"; file \"" << s_home
                                        << "unread.fifo\" }\n";
    ASSERT_EQ(mkfifo((s_home + "unread.fifo").c_str(), 0600), 0);
    setenv("HOME", s_home.c_str(), 1);
  }
  void TearDown() override { setenv("TAVORO_AUDIO", "null", 1); }

  static std::string s_home;
  testsupport::DeviceVolumeSandbox m_volume;
};
std::string PacedCardTest::s_home;

std::vector<uint8_t> Noise(size_t frames, uint32_t seed) {
  std::vector<uint8_t> data(frames * 4);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return data;
}

// What the card played: the sound as written, then some of the period of silence the stream hands
// behind a last buffer (1102 frames at most here), which the owner's stop may find the card
// playing.
void ExpectSoundThenSilence(const std::vector<uint8_t>& heard, const std::vector<uint8_t>& sound) {
  ASSERT_GE(heard.size(), sound.size()) << "frames heard: " << heard.size() / 4 << " of " << sound.size() / 4;
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), heard.begin())) << "the sound was not heard as written";
  EXPECT_LE(heard.size() - sound.size(), 2048u * 4);
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(sound.size()), heard.end(), [](uint8_t b) { return b == 0; }))
      << "more than silence after the sound";
}

// The messages until every buffer came back or none came for the bound.
size_t WaitAllDone(WaveMessageQueue& queue, size_t count, uint32_t boundMs) {
  size_t done = 0;
  WaveMessage message;
  while (done < count && queue.Get(message, boundMs))
    if (message.type == WaveMessageType::Done) ++done;
  return done;
}

// A second of noise (16-bit stereo at 44.1 kHz, from seed) written as one buffer to the card
// named device.
struct OneSecondOnCard {
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  std::vector<uint8_t> sound;
  WaveHeader header;
};

void StartOneSecond(const std::string& device, uint32_t seed, OneSecondOnCard& card) {
  setenv("TAVORO_AUDIO", ("alsa:" + device).c_str(), 1);
  ASSERT_EQ(WaveOut::Open(card.stream, testsupport::Pcm16Format(2, 44100), &card.queue), kWaveOk) << WaveOut::LastOpenError();
  card.sound = Noise(44100, seed);
  card.header.data = card.sound.data();
  card.header.length = static_cast<uint32_t>(card.sound.size());
  ASSERT_EQ(card.stream->Prepare(&card.header), kWaveOk);
  ASSERT_EQ(card.stream->Write(&card.header), kWaveOk);
}

// Plays sound (16-bit stereo at 44.1 kHz) on the card TAVORO_AUDIO names, in buffers of 50 ms
// as the player writes them, until every buffer came back; then stops, which drops what the card
// holds, and closes, as the player does at a track's end.
void PlayInBuffers(const std::vector<uint8_t>& sound) {
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  ASSERT_EQ(WaveOut::Open(stream, testsupport::Pcm16Format(2, 44100), &queue), kWaveOk) << WaveOut::LastOpenError();
  const size_t pieceBytes = 8820;
  std::vector<WaveHeader> headers((sound.size() + pieceBytes - 1) / pieceBytes);
  for (size_t i = 0; i < headers.size(); ++i) {
    headers[i].data = const_cast<uint8_t*>(sound.data()) + i * pieceBytes;
    headers[i].length = static_cast<uint32_t>(std::min(pieceBytes, sound.size() - i * pieceBytes));
    ASSERT_EQ(stream->Prepare(&headers[i]), kWaveOk);
    ASSERT_EQ(stream->Write(&headers[i]), kWaveOk);
  }
  ASSERT_EQ(WaitAllDone(queue, headers.size(), 5000), headers.size());
  EXPECT_EQ(stream->Reset(), kWaveOk);
  for (WaveHeader& header : headers) EXPECT_EQ(stream->Unprepare(&header), kWaveOk);
  EXPECT_EQ(stream->Close(), kWaveOk);
}

// A device that does not answer as it is opened and set up (a sound server that takes the
// connection and then says nothing; here the file a plugin opens is a FIFO no one reads) makes
// the open fail and say so, rather than hold the caller (the player's window) for as long as the
// plugin waits. When the device answers after all, the open left behind lets it go.
TEST_F(PacedCardTest, ADeviceThatDoesNotAnswerItsOpenIsGivenUpAndLetGoOfWhenItDoes) {
  setenv("TAVORO_AUDIO", "alsa:unanswered", 1);
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  EXPECT_NE(WaveOut::Open(stream, testsupport::Pcm16Format(2, 44100), &queue), kWaveOk);
  EXPECT_EQ(stream, nullptr);
  EXPECT_NE(WaveOut::LastOpenError().find("did not answer"), std::string::npos) << WaveOut::LastOpenError();
  // A reader comes: the open goes on, and the device it gives is closed, which ends the FIFO.
  const int reader = open((s_home + "unread.fifo").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  pollfd end{reader, POLLIN, 0};
  char byte = 0;
  bool closed = false;
  while (!closed && poll(&end, 1, 30000) > 0) closed = read(reader, &byte, 1) == 0;
  close(reader);
  EXPECT_TRUE(closed) << "the device opened late was never let go";
}

// A device that stops answering while it plays (a sound server that was stopped) holds up only
// the stream's own thread. Pause, restart, position, reset and close all answer while the card
// holds the pause it was told, every buffer comes back and the close is posted; once the card
// answers, the thread closes it. A caller held up with the card would hang this test.
TEST_F(PacedCardTest, ADeviceThatStopsAnsweringHoldsUpNoCaller) {
  const int holder = open((s_home + "held.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  setenv("TAVORO_AUDIO", "alsa:held", 1);
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  ASSERT_EQ(WaveOut::Open(stream, testsupport::Pcm16Format(2, 44100), &queue), kWaveOk) << WaveOut::LastOpenError();
  const std::vector<uint8_t> sound = Noise(44100, 11);
  const size_t pieceBytes = 8820;
  std::vector<WaveHeader> headers(sound.size() / pieceBytes);
  for (size_t i = 0; i < headers.size(); ++i) {
    headers[i].data = sound.data() + i * pieceBytes;
    headers[i].length = static_cast<uint32_t>(pieceBytes);
    ASSERT_EQ(stream->Prepare(&headers[i]), kWaveOk);
    ASSERT_EQ(stream->Write(&headers[i]), kWaveOk);
  }
  // Playing: the first buffer came back.
  ASSERT_EQ(WaitAllDone(queue, 1, 5000), 1u);
  EXPECT_EQ(stream->Pause(), kWaveOk);
  ASSERT_TRUE(testsupport::WaitForFileText(s_home + "held.0.log", [](const std::string& log) { return log.find("held pause") != std::string::npos; }, 5000))
      << "the card was never told to pause";
  EXPECT_EQ(stream->Restart(), kWaveOk);
  WavePosition position;
  EXPECT_EQ(stream->GetPosition(position), kWaveOk);
  EXPECT_LE(position.value, 44100u);
  EXPECT_EQ(stream->Reset(), kWaveOk);
  EXPECT_EQ(WaitAllDone(queue, headers.size() - 1, 5000), headers.size() - 1);
  for (WaveHeader& header : headers) EXPECT_EQ(stream->Unprepare(&header), kWaveOk);
  EXPECT_EQ(stream->Close(), kWaveOk);
  WaveMessage message;
  bool closePosted = false;
  while (queue.Get(message, 0)) closePosted = closePosted || message.type == WaveMessageType::Close;
  EXPECT_TRUE(closePosted);
  stream.reset();
  // The card answers again: its pause ends, and the thread closes it.
  flock(holder, LOCK_UN);
  close(holder);
  EXPECT_TRUE(testsupport::WaitForFileText(s_home + "held.0.log", [](const std::string& log) { return log.find("close total=") != std::string::npos; }, 10000))
      << testsupport::ReadFileText(s_home + "held.0.log");
}

TEST_F(PacedCardTest, EveryFrameIsHeardBeforeTheLastBufferComesBack) {
  // A second of sound in buffers as the player writes them, and sounds of 50 and 100 ms.
  for (size_t frames : {44100u, 2205u, 4410u}) {
    SCOPED_TRACE(frames);
    const std::vector<uint8_t> sound = Noise(frames, static_cast<uint32_t>(frames));
    const std::string played = s_home + "card." + std::to_string(frames == 44100u ? 0 : frames == 2205u ? 1 : 2) + ".raw";
    setenv("TAVORO_AUDIO", "alsa:card", 1);
    PlayInBuffers(sound);
    ExpectSoundThenSilence(testsupport::ReadFileBytes(played), sound);
  }
}

// A writer waiting for room sleeps until the card has some. A plugin card (as dmix and the sound
// servers' plugins are) keeps its descriptors ready until the writer asks what the wake meant, so
// a writer that only polls them finds them ready again at once and spins a core for the whole
// track. The card counts how often the writer asked where it is: a few times for each period it
// plays, not without end.
TEST_F(PacedCardTest, AWriterWaitingForRoomSleepsUntilTheCardHasSome) {
  setenv("TAVORO_AUDIO", "alsa:counted", 1);
  PlayInBuffers(Noise(44100, 5));
  const std::string log = testsupport::ReadFileText(s_home + "counted.0.log");
  const size_t periodAt = log.find("period="), asksAt = log.find("pointer_asks=");
  ASSERT_NE(periodAt, std::string::npos) << log;
  ASSERT_NE(asksAt, std::string::npos) << log;
  const long periodFrames = std::atol(log.c_str() + periodAt + 7);
  const long asks = std::atol(log.c_str() + asksAt + 13);
  ASSERT_GT(periodFrames, 0);
  const long periods = 44100 / periodFrames;
  EXPECT_LT(asks, 40 * periods) << asks << " asks for " << periods << " periods";
}

// A card of 48 kHz whose periods are powers of two bytes, behind ALSA's converter: the exact
// period of a tenth of a second's buffer is not among them, and the nearest ones serve. The
// converter keeps the part of its last period that it cannot pass on without more audio; the
// end of the sound is heard all the same, and only silence after it.
TEST_F(PacedCardTest, ACardWithPeriodsOfItsOwnPlaysThroughTheNearestOnes) {
  setenv("TAVORO_AUDIO", "alsa:converted_steps", 1);
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  ASSERT_EQ(WaveOut::Open(stream, testsupport::Pcm16Format(2, 96000), &queue), kWaveOk) << WaveOut::LastOpenError();
  const std::vector<uint8_t> sound = Noise(19200, 3);  // 200 ms
  WaveHeader header;
  header.data = const_cast<uint8_t*>(sound.data());
  header.length = static_cast<uint32_t>(sound.size());
  ASSERT_EQ(stream->Prepare(&header), kWaveOk);
  ASSERT_EQ(stream->Write(&header), kWaveOk);
  ASSERT_EQ(WaitAllDone(queue, 1, 5000), 1u);
  // Every frame of the sound has been heard when its buffer comes back.
  WavePosition position;
  ASSERT_EQ(stream->GetPosition(position), kWaveOk);
  EXPECT_EQ(position.value, 19200u);
  EXPECT_EQ(stream->Reset(), kWaveOk);
  EXPECT_EQ(stream->Unprepare(&header), kWaveOk);
  EXPECT_EQ(stream->Close(), kWaveOk);
  stream.reset();
  // Converted to half the rate: 9600 frames, behind the converter's filter delay of a few dozen
  // frames, then what the stop found the card playing of the silence behind the sound: at most
  // a period (1024 frames).
  const size_t heard = testsupport::ReadFileBytes(s_home + "steps.0.raw").size() / 4;
  EXPECT_GE(heard, 9600u);
  EXPECT_LE(heard, 9600u + 64u + 1024u);
}

// A pause taken while the card's buffer is full, and the restart: every frame of the sound is
// heard, with no error. A card that can pause takes nothing meanwhile, and a pause past the three
// seconds of the stall limit is no stall. A card without pause (dmix, most plugins) plays what it
// holds and runs dry; nothing it held is lost.
TEST_F(PacedCardTest, APausedSoundPlaysOnAfterTheRestartWithEveryFrameHeard) {
  const struct {
    const char* card;
    int pauseMs;
  } cases[] = {{"pausing", 4000}, {"without_pause", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    OneSecondOnCard card;
    ASSERT_NO_FATAL_FAILURE(StartOneSecond(c.card, 11, card));
    WaveMessageQueue& queue = card.queue;
    std::unique_ptr<WaveOut>& stream = card.stream;
    WaveHeader& header = card.header;
    // The card has taken its first audio.
    WavePosition position;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
      ASSERT_EQ(stream->GetPosition(position), kWaveOk);
      if (position.value > 0) break;
      WaveMessage message;
      ASSERT_FALSE(queue.Get(message, 20) && message.type == WaveMessageType::Done) << "the buffer came back unplayed";
    }
    ASSERT_GT(position.value, 0u);
    ASSERT_EQ(stream->Pause(), kWaveOk);
    // A user's pause: nothing comes back meanwhile.
    const auto paused = std::chrono::steady_clock::now();
    const auto pause = std::chrono::milliseconds(c.pauseMs);
    for (auto left = pause; left.count() > 0;
         left = pause - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - paused)) {
      WaveMessage message;
      if (!queue.Get(message, static_cast<uint32_t>(left.count()))) break;
      ASSERT_NE(message.type, WaveMessageType::Done) << "the paused stream gave its buffer back";
    }
    ASSERT_EQ(stream->Restart(), kWaveOk);
    ASSERT_EQ(WaitAllDone(queue, 1, 5000), 1u);
    EXPECT_TRUE(stream->LastError().empty()) << stream->LastError();
    EXPECT_EQ(stream->Reset(), kWaveOk);
    EXPECT_EQ(stream->Unprepare(&header), kWaveOk);
    EXPECT_EQ(stream->Close(), kWaveOk);
    stream.reset();
    ExpectSoundThenSilence(testsupport::ReadFileBytes(s_home + c.card + ".0.raw"), card.sound);
  }
}

// A player held up for longer than the stall limit (stopped from a terminal, a starved machine):
// the card runs dry meanwhile, and when the player runs again the card is recovered and the sound
// plays on, every frame of it heard, with no error. The player is a child process of its own,
// stopped and continued as a shell's job control does.
TEST_F(PacedCardTest, APlayerHeldUpLongerThanTheStallLimitPlaysOnWhenItRunsAgain) {
  const std::vector<uint8_t> sound = Noise(2 * 44100, 13);
  const std::string heardPath = s_home + "frozen.0.raw";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's verdict is its exit code: 0 all played, 1 the stream failed, 2 no open.
    setenv("TAVORO_AUDIO", "alsa:frozen", 1);
    WaveMessageQueue queue;
    std::unique_ptr<WaveOut> stream;
    if (WaveOut::Open(stream, testsupport::Pcm16Format(2, 44100), &queue) != kWaveOk) _exit(2);
    WaveHeader header;
    header.data = const_cast<uint8_t*>(sound.data());
    header.length = static_cast<uint32_t>(sound.size());
    stream->Prepare(&header);
    stream->Write(&header);
    const bool back = WaitAllDone(queue, 1, 20000) == 1;
    const bool clean = back && stream->LastError().empty();
    stream->Reset();
    stream->Unprepare(&header);
    stream->Close();
    stream.reset();
    _exit(clean ? 0 : 1);
  }
  // Held up once the card has heard some of the sound, for four seconds, past the three of the
  // stall limit.
  const auto start = std::chrono::steady_clock::now();
  const auto heardBytes = [&] {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(heardPath, error);
    return error ? 0 : size;
  };
  while (heardBytes() < 4 * 4410 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(heardBytes(), 4u * 4410) << "the card heard nothing";
  ASSERT_EQ(kill(child, SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::seconds(4));
  ASSERT_EQ(kill(child, SIGCONT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the stream failed; 2: the card did not open";
  ExpectSoundThenSilence(testsupport::ReadFileBytes(heardPath), sound);
}

TEST_F(PacedCardTest, ACardThatStopsTakingAudioButStillWakesEndsTheStreamWithAnError) {
  OneSecondOnCard card;
  ASSERT_NO_FATAL_FAILURE(StartOneSecond("stalling", 7, card));
  WaveMessageQueue& queue = card.queue;
  std::unique_ptr<WaveOut>& stream = card.stream;
  WaveHeader& header = card.header;
  // The card takes its first tenth of a second and then nothing: the stream gives the buffer
  // back as failed after the stall limit (3 s), and answers its position meanwhile.
  const auto start = std::chrono::steady_clock::now();
  WavePosition position;
  bool back = false;
  while (!back && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    EXPECT_EQ(stream->GetPosition(position), kWaveOk);
    WaveMessage message;
    back = queue.Get(message, 200) && message.type == WaveMessageType::Done;
  }
  ASSERT_TRUE(back) << "the buffer never came back";
  EXPECT_FALSE(stream->LastError().empty());
  EXPECT_EQ(stream->Write(&header), kWaveError);
  EXPECT_EQ(stream->Reset(), kWaveError);
  EXPECT_EQ(stream->Unprepare(&header), kWaveOk);
  EXPECT_EQ(stream->Close(), kWaveOk);
}

// A device that pipes what it plays into a program (an encoder, a streamer) whose program ends
// mid-track: its writes meet a pipe without a reader. The player goes on or ends the stream with
// an error; the broken pipe's signal must not end the whole process.
TEST_F(PacedCardTest, ADeviceWhoseProgramEndsDoesNotEndTheProcess) {
  OneSecondOnCard card;
  ASSERT_NO_FATAL_FAILURE(StartOneSecond("piped", 11, card));
  WaveMessageQueue& queue = card.queue;
  std::unique_ptr<WaveOut>& stream = card.stream;
  WaveHeader& header = card.header;
  EXPECT_EQ(WaitAllDone(queue, 1, 20000), 1u) << "the buffer never came back";
  stream->Reset();
  EXPECT_EQ(stream->Unprepare(&header), kWaveOk);
  EXPECT_EQ(stream->Close(), kWaveOk);
}

}  // namespace
