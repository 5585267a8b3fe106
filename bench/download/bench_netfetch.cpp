// What a download of a 100 MB track costs a user's machine: netfetch of a download session from
// the test delivery server on loopback (a whole process, from connecting to the finished file
// taken off the resume list), beside curl -o of the finished file's bytes from an HTTP server on
// loopback, in one run, the two alternating (the side that goes first alternating too). Prints
// the median CPU time (user + system) of each side with the spread of its rounds, the ratio, and
// each side's peak resident size. Every round's file must equal the one the server says a whole
// session leaves.
// Goals: netfetch's CPU <= 2x curl's; its peak resident size under 32 MB.
//   bench_netfetch [MEGABYTES [ROUNDS]]   (defaults 100 and 7)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/child_process.h"

namespace {

namespace fs = std::filesystem;

struct ProcessCost {
  bool ok = false;
  double cpuSeconds = 0;
  double peakMb = 0;
};

// Runs the program to its end, its output dropped; its own CPU time and peak resident size.
ProcessCost RunMeasured(const std::vector<std::string>& words) {
  ProcessCost cost;
  const pid_t pid = benchsupport::Spawn(words);
  if (pid <= 0) return cost;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return cost;
  auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6; };
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  cost.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return cost;
}

// Compared a block at a time: a child's peak resident size counts the parent's at its start, so
// the benchmark keeps no file in memory.
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  std::vector<char> p(1 << 16), q(1 << 16);
  for (;;) {
    x.read(p.data(), static_cast<std::streamsize>(p.size()));
    y.read(q.data(), static_cast<std::streamsize>(q.size()));
    if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) return false;
    if (x.gcount() == 0) return true;
  }
}

std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }
std::string ServerScript() { return (fs::path(TAVORO_TEST_DATA) / ".." / "support" / "delivery_server.py").string(); }

// An HTTP server on loopback that serves the folder and prints "port N" once it listens.
const char kHttpServer[] =
    "import functools, http.server, sys\n"
    "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
    "handler.func.log_message = lambda *args: None\n"
    "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)\n"
    "print('port', server.server_address[1], flush=True)\n"
    "server.serve_forever()\n";

struct Spread {
  double median, low, high;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
  const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 7;
  if (megabytes <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: bench_netfetch [MEGABYTES [ROUNDS]]\n");
    return 64;
  }
  const fs::path work = fs::temp_directory_path() / ("tavoro_bench_netfetch_" + std::to_string(getpid()));
  fs::create_directories(work / "served");
  setenv("TAVORO_REGISTRY_DIR", (work / "registry").c_str(), 1);
  setenv("TAVORO_PROGRAM_DIR", (work / "program").c_str(), 1);
  const std::string media = std::to_string(megabytes * 1024 * 1024);

  benchsupport::ReadChild delivery =
      benchsupport::SpawnReading({Python(), ServerScript(), "--media-bytes", media, "--lifetime", "3600"}, {});
  std::string line;
  if (!benchsupport::WaitForLine(delivery, "delivery ", 30000, &line)) {
    std::fprintf(stderr, "the delivery server did not start\n");
    return 1;
  }
  const std::string port = line.substr(9, line.find(' ', 9) - 9);
  const std::string locator = "qvvs://127.0.0.1:" + port + "/1/bench";
  const fs::path expected = work / "served" / "bench.vqt";
  if (!RunMeasured({Python(), ServerScript(), "--media-bytes", media, "--write-expected", expected.string(),
                    "--expected-locator", locator})
           .ok) {
    std::fprintf(stderr, "the finished file could not be written\n");
    return 1;
  }
  benchsupport::ReadChild http = benchsupport::SpawnReading({Python(), "-c", kHttpServer, (work / "served").string()}, {});
  if (!benchsupport::WaitForLine(http, "port ", 30000, &line)) {
    std::fprintf(stderr, "the HTTP server did not start\n");
    return 1;
  }
  const std::string url = "http://127.0.0.1:" + line.substr(5) + "/bench.vqt";
  const std::string netfetch = benchsupport::ProgramFolder() + "netfetch";

  std::vector<double> ours, theirs;
  double ourPeak = 0, theirPeak = 0;
  bool identical = true, failed = false;
  for (long round = 0; round < rounds && !failed; ++round) {
    fs::remove_all(work / "fetched");
    fs::remove_all(work / "registry");
    fs::create_directories(work / "fetched");
    const fs::path curled = work / "curled.vqt";
    fs::remove(curled);
    ProcessCost a, b;
    const std::vector<std::string> fetch = {netfetch, "--wait", "30000", locator, (work / "fetched").string()};
    const std::vector<std::string> curl = {"curl", "-s", "-o", curled.string(), url};
    if (round % 2 == 0) {
      a = RunMeasured(fetch);
      b = RunMeasured(curl);
    } else {
      b = RunMeasured(curl);
      a = RunMeasured(fetch);
    }
    if (!a.ok || !b.ok) {
      std::fprintf(stderr, "%s failed\n", a.ok ? "curl" : "netfetch");
      failed = true;
      break;
    }
    identical = identical && SameBytes(work / "fetched" / "bench.vqt", expected) && SameBytes(curled, expected);
    ours.push_back(a.cpuSeconds);
    theirs.push_back(b.cpuSeconds);
    ourPeak = std::max(ourPeak, a.peakMb);
    theirPeak = std::max(theirPeak, b.peakMb);
  }
  benchsupport::EndChild(http, SIGTERM);
  benchsupport::EndChild(delivery, SIGTERM);
  fs::remove_all(work);
  if (failed) return 1;
  const Spread us = SpreadOf(ours), peer = SpreadOf(theirs);
  const double ratio = us.median / peer.median;
  std::printf("download of %ld MB over loopback, %ld alternating rounds, CPU = user + system\n", megabytes, rounds);
  std::printf("netfetch %.3f s (%.3f-%.3f)   curl -o %.3f s (%.3f-%.3f)   ratio %.2f (goal <= 2.0): %s\n", us.median, us.low,
              us.high, peer.median, peer.low, peer.high, ratio, ratio <= 2.0 ? "met" : "NOT met");
  std::printf("peak resident netfetch %.1f MB (goal < 32): %s   curl %.1f MB\n", ourPeak, ourPeak < 32 ? "met" : "NOT met",
              theirPeak);
  std::printf("files %s\n", identical ? "identical to the server's" : "DIFFER from the server's");
  return identical ? 0 : 1;
}
