/*
 * Plays one server track through a CServerTrackPlayer and turns what it reports into lines on
 * standard output. The player's callbacks (OnError, OnMediaStopped, OnServerMessage) only queue a
 * report under g_reportsLock and post a message to the message window. OnPosted then drains the
 * queue on the message loop, and only there are reports printed or acted on. A 100 ms timer runs
 * OnTick, which times how long the player has been awaiting a server reply. An error -38 or a
 * time-out may switch once to the alternate locator. Every ending goes through End, which posts
 * the quit message that stops main's message loop.
 */
#include "tools/netplay/netplay_driver.h"

#include <cstdio>
#include <deque>

#include "foundation/player_settings.h"
#include "net/message_window.h"
#include "net/server_track_player.h"
#include "net/server_wait.h"
#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/window_messages.h"

namespace {

// Message id posted to the window once per report; OnPosted ignores the id and drains the whole
// queue.
constexpr unsigned kReportPosted = 1;
constexpr unsigned kClockTimer = 1;
// Period of OnTick, so a time-out is noticed up to 100 ms after its deadline.
constexpr uint32_t kClockMs = 100;
// -38 tries the rollover; -53 and -54 are printed but the run goes on.
constexpr int kErrServiceUnavailable = -38;
constexpr int kErrCongestion = -53;
constexpr int kErrRepeatedUnderrun = -54;

enum ReportKind { kReportError, kReportStopped, kReportMessage };

struct PendingReport {
  int kind;
  int value;
  std::string text;
};

// Post appends under this lock and OnPosted removes under it, so reports may be made from a thread
// other than the loop's.
platform::Mutex g_reportsLock;
std::deque<PendingReport> g_reports GUARDED_BY(g_reportsLock);

// Compares through the signed difference so the tick counter may wrap: deadline 0xFFFFFF00 and now
// 0x00000010 differ by 0x110, which is not negative, so the deadline counts as passed.
bool Passed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// Keeps one server text on one output line: "a\nb" is printed as the five characters a\nb.
std::string EscapeLineBreaks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

}  // namespace

NetplayDriver::NetplayDriver(NetplayOptions options, CPlayerSettings* settings)
    : m_options(std::move(options)), m_settings(settings) {
  // Both callbacks run on the message loop: posted ids go to OnPosted and timer ticks go to
  // OnTick.
  m_window = std::make_unique<net::CNetMessageWindow>([this](unsigned id) { OnPosted(id); },
                                                      [this](unsigned) { OnTick(); });
}

NetplayDriver::~NetplayDriver() {
  // The window goes first, so no posted report or tick reaches this object while the player is
  // being closed.
  m_window.reset();
  if (m_player) m_player->Close();
  m_player.reset();
}

void NetplayDriver::Begin() {
  // The timer starts before the open, so a player that is already awaiting a reply is timed from
  // the first tick.
  m_window->StartTimer(kClockTimer, kClockMs);
  OpenAndPlay(m_options.locator);
}

void NetplayDriver::OpenAndPlay(const std::string& locator) {
  if (m_player) m_player->Close();
  m_player = std::make_unique<CServerTrackPlayer>(this);
  // A new player starts with no wait deadline, so the wait for it is counted afresh on the next
  // tick.
  m_waitDeadline = 0;
  // An open that fails has told its error already; the report decides what follows.
  if (m_player->Open(locator) != 0) return;
  // The seek comes before Play, so playing starts at startMs.
  if (m_options.seek) m_player->Seek(m_options.startMs);
  m_player->Play();
}

void NetplayDriver::Post(int kind, int value, const std::string& text) {
  {
    platform::MutexLock hold(g_reportsLock);
    g_reports.push_back({kind, value, text});
  }
  m_window->Post(kReportPosted);
}

void NetplayDriver::OnError(engine::CMediaObject*, int code) { Post(kReportError, code); }

void NetplayDriver::OnMediaStopped(engine::CMediaObject*, int wasPlaying) { Post(kReportStopped, wasPlaying); }

void NetplayDriver::OnServerMessage(engine::CMediaObject*, const std::string& text) { Post(kReportMessage, 0, text); }

// Takes reports one at a time until the queue is empty. After End they are still removed, so later
// posts find nothing left, but they are not handled.
void NetplayDriver::OnPosted(unsigned) {
  for (;;) {
    PendingReport report;
    {
      platform::MutexLock hold(g_reportsLock);
      if (g_reports.empty()) return;
      report = std::move(g_reports.front());
      g_reports.pop_front();
    }
    if (m_ended) continue;
    switch (report.kind) {
      case kReportError: HandleError(report.value); break;
      case kReportMessage: std::printf("message %s\n", EscapeLineBreaks(report.text).c_str()); break;
      // A nonzero wasPlaying means the track played to its end (exit 0); any other stop counts as
      // stopped early (exit 1).
      case kReportStopped:
        if (report.value) {
          std::printf("finished\n");
          End(0);
        } else {
          End(1);
        }
        break;
      default: break;
    }
    std::fflush(stdout);
  }
}

void NetplayDriver::HandleError(int code) {
  // A rollover that happens hides the -38: no error line is printed for it.
  if (code == kErrServiceUnavailable && Rollover()) return;
  std::printf("error %d\n", code);
  if (code != kErrCongestion && code != kErrRepeatedUnderrun) End(1);
}

bool NetplayDriver::Rollover() {
  // Marked as tried before the new open, so a -38 or a time-out on the alternate locator ends the
  // run instead of rolling over again.
  if (m_rolledOver || m_options.alternate.empty()) return false;
  m_rolledOver = true;
  if (m_player) m_player->Stop();
  if (m_settings) m_settings->SetUseProxy(1);
  std::printf("rollover\n");
  std::fflush(stdout);
  OpenAndPlay(m_options.alternate);
  return true;
}

// Three states: when the player is not awaiting a reply the deadline is cleared. The first
// awaiting tick sets now plus ServerWaitMs. A tick at or after the deadline ends the wait.
// Example: a 30000 ms wait first seen at tick 5000 gives a deadline of 35000.
void NetplayDriver::OnTick() {
  if (m_ended || !m_player) return;
  const uint32_t now = platform::TickCountMs();
  if (!m_player->IsAwaitingReply()) {
    m_waitDeadline = 0;
  } else if (m_waitDeadline == 0) {
    m_waitDeadline = now + net::ServerWaitMs();
  } else if (Passed(now, m_waitDeadline)) {
    m_player->Stop();
    m_waitDeadline = 0;
    // Clears the flag so later ticks do not time the stopped player again.
    m_player->SetAwaitingReply(0);
    if (!Rollover()) {
      std::printf("timeout\n");
      std::fflush(stdout);
      End(1);
    }
  }
}

void NetplayDriver::PrintStats() {
  CStreamStats stats;
  // Without a player the statistics stay default-constructed.
  if (m_player) m_player->GetStreamStats(&stats);
  std::printf("stats");
  for (uint32_t value : stats.Values()) std::printf(" %u", value);
  std::printf("\n");
}

// Only the first call counts, so its status is the exit status. PostQuitMessage ends
// RunMessageLoop, and main then reads ExitStatus.
void NetplayDriver::End(int status) {
  if (m_ended) return;
  m_ended = true;
  m_exitStatus = status;
  if (m_options.stats) PrintStats();
  std::fflush(stdout);
  m_window->StopTimer(kClockTimer);
  platform::PostQuitMessage(status);
}
