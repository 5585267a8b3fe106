// Downloads into track files beside their peers, in one run:
// - a 64 MiB download session into tmpfs (/dev/shm when there is one): the session's server
//   bytes fed in 64 KiB pieces through the frame reader, every piece decoded, written into the
//   partial file and flushed as the network source does, the end finishing the file (digest,
//   fsync); beside write() of the same chunk bytes in the same pieces and one fsync
//   (goal: at least 0.7 of write()'s rate);
// - opening a 50 MB partial session file of 100 entries to resume it (the scan and the cleared
//   directory), median of 20 (goal: within 50 ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/network_bench.h"
#include "foundation/byte_cursor.h"
#include "net/qv_frame_reader.h"
#include "net/qv_server_messages.h"
#include "net/session_download.h"

namespace {

namespace fs = std::filesystem;

// Times a download session written into a track file beside plain write() calls, and the reopening
// of a partial file to resume it. Session builds one frame stream on first use: three chunks cut
// into pieces, each with an 8-byte frame header and a 12-byte chunk header, then an end frame
// carrying the chunk count and byte total. BM_SessionIntoTmpfs feeds that stream through
// QvFrameReader into CSessionDownload, and BM_PlainWrite writes only the piece data. PartialFile
// builds a cut file once for BM_ResumeOpen. RatioReporter keeps the medians and prints the goals
// after the usual console output.
constexpr size_t kSessionBytes = size_t{64} << 20;
// With this size, a full piece's chunk header and data come to 65,536 bytes, and its whole frame
// to 65,544.
constexpr size_t kPieceData = 65536 - 12;
// A full frame of 65,544 bytes cannot fit in one 64 KiB feed, so it always spans two feeds; this
// is why the reader outlives each feed.
constexpr size_t kFeed = 64 * 1024;

// The process id in the folder name keeps runs apart; tmpfs is used when /dev/shm exists, else the
// temp folder.
fs::path Scratch() {
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::exists(shm) ? shm : fs::temp_directory_path();
  return base / ("tavoro_download_bench_" + std::to_string(getpid()));
}

// pieces points at each piece's data inside bytes, so BM_PlainWrite writes exactly what the
// session writes; total sums whole chunk sizes, and count counts chunks, not pieces.
struct SessionStream {
  std::vector<uint8_t> bytes;   // the frames
  std::vector<std::pair<size_t, size_t>> pieces;  // data position and length within bytes
  uint32_t total = 0;
  uint32_t count = 0;
};

// The 64 MiB song (67,108,864 bytes) splits into 1,025 pieces: 1,024 of 65,524 bytes and a last
// one of 12,288. Each header carries the whole chunk size and the piece's offset.
void AppendChunk(SessionStream& stream, uint16_t type, uint16_t sub, const std::vector<uint8_t>& data) {
  for (size_t at = 0; at < data.size(); at += kPieceData) {
    const size_t n = std::min(kPieceData, data.size() - at);
    const size_t start = stream.bytes.size();
    stream.bytes.resize(start + 8 + 12 + n);
    foundation::CByteCursor cursor(stream.bytes.data() + start, 8 + 12 + n);
    cursor.PutByte(1);
    cursor.PutByte(0);
    cursor.PutShort(QVS_SESSION_CHUNK);
    cursor.PutLong(static_cast<uint32_t>(12 + n));
    cursor.PutShort(type);
    cursor.PutShort(sub);
    cursor.PutLong(static_cast<uint32_t>(data.size()));
    cursor.PutLong(static_cast<uint32_t>(at));
    cursor.PutBytes(data.data() + at, n);
    // start + 20 skips the 8-byte frame header and the 12-byte chunk header.
    stream.pieces.push_back({start + 20, n});
  }
  stream.total += static_cast<uint32_t>(data.size());
  ++stream.count;
}

const SessionStream& Session() {
  static const SessionStream stream = [] {
    SessionStream s;
    // 1,025 pieces cost about 20 KB of headers, well inside kSessionBytes / 1000 + 4096, so
    // appending never reallocates.
    s.bytes.reserve(kSessionBytes + kSessionBytes / 1000 + 4096);
    // Three chunks in all, so the end frame states 3 and a total of 8 + 24 + 67,108,864 =
    // 67,108,896 bytes.
    AppendChunk(s, 1, 5, {0, 3, 0, 4, 'S', 'o', 'n', 'g'});
    AppendChunk(s, 2, 0, std::vector<uint8_t>(24, 1));
    std::vector<uint8_t> song(kSessionBytes);
    for (size_t i = 0; i < song.size(); ++i) song[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    AppendChunk(s, 4, 2, song);
    // The end frame is 16 bytes: an 8-byte header and an 8-byte payload holding the count and the
    // total, hence the length of 8.
    const size_t start = s.bytes.size();
    s.bytes.resize(start + 16);
    foundation::CByteCursor cursor(s.bytes.data() + start, 16);
    cursor.PutByte(1);
    cursor.PutByte(0);
    cursor.PutShort(QVS_SESSION_END);
    cursor.PutLong(8);
    cursor.PutLong(s.count);
    cursor.PutLong(s.total);
    return s;
  }();
  return stream;
}

// capacity and expectedTotal take the chunk count and byte total that the stream or partial file
// uses.
net::SessionDownloadPlan Plan(uint32_t capacity, uint32_t total) {
  net::SessionDownloadPlan plan;
  plan.capacity = capacity;
  plan.expectedTotal = total;
  plan.trailerWord = 1;
  plan.locator = "qvvs://127.0.0.1:7000/5/song";
  return plan;
}

void BM_SessionIntoTmpfs(benchmark::State& state) {
  const SessionStream& stream = Session();
  fs::create_directories(Scratch());
  const std::string path = (Scratch() / "session.vqt").string();
  for (auto _ : state) {
    net::CSessionDownload download;
    net::SessionStartValues values;
    if (download.Start(path, Plan(stream.count, stream.total), false, &values) != 0) state.SkipWithError("start");
    // A new reader for each pass, so no bytes are left over from the previous one.
    QvFrameReader reader;
    bool finished = false;
    for (size_t at = 0; at < stream.bytes.size(); at += kFeed) {
      std::span<const uint8_t> input(stream.bytes.data() + at, std::min(kFeed, stream.bytes.size() - at));
      QvFrame frame;
      // Drains every whole frame in this feed; any other result ends the inner loop and the next
      // feed follows.
      while (reader.Next(input, frame) == QvFrameReader::Result::Frame) {
        if (frame.type == QVS_SESSION_CHUNK) {
          QvsSessionChunk piece;
          if (!DecodeSessionChunk(frame.payload, piece) ||
              download.WriteChunk(piece.chunkType, piece.chunkSubId, piece.chunkSize, piece.offset, piece.data) != 0)
            state.SkipWithError("chunk");
          download.FlushFile();
        } else if (frame.type == QVS_SESSION_END) {
          QvsSessionEnd end;
          // Finished only when the end frame decodes and Finish accepts its count and total.
          finished = DecodeSessionEnd(frame.payload, end) && download.Finish(end.chunkCount, end.totalBytes) == 0;
        }
      }
    }
    if (!finished) state.SkipWithError("not finished");
    // Removing the file inside the loop means each one-iteration repetition starts without it.
    fs::remove(path);
  }
  // Both write benchmarks count stream.total, the chunk bytes without headers, so their rates
  // compare the same work.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.total));
}

void BM_PlainWrite(benchmark::State& state) {
  const SessionStream& stream = Session();
  fs::create_directories(Scratch());
  const std::string path = (Scratch() / "plain.bin").string();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (auto [at, n] : stream.pieces)
      if (::write(fd, stream.bytes.data() + at, n) != static_cast<ssize_t>(n)) state.SkipWithError("write");
    ::fsync(fd);
    ::close(fd);
    fs::remove(path);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.total));
}

// A partial file of 100 entries and 50 MB whose last song file is cut.
std::string PartialFile() {
  // Built once: 100 chunks of 500,000 bytes were declared, for 50,000,000 in all. Close without
  // Finish leaves the file partial, holding 99 × 500,000 + 250,000 = 49,750,000 data bytes.
  static const std::string path = [] {
    fs::create_directories(Scratch());
    const std::string p = (Scratch() / "partial.vqt").string();
    net::CSessionDownload download;
    net::SessionStartValues values;
    const uint32_t chunk = 500 * 1000;
    download.Start(p, Plan(100, 100 * chunk), false, &values);
    std::vector<uint8_t> data(chunk, 7);
    for (int i = 0; i < 100; ++i) {
      const uint16_t type = i == 99 ? 4 : 5;
      // The last chunk gets only half of its declared size, which is what makes it cut.
      const size_t n = i == 99 ? chunk / 2 : chunk;
      download.WriteChunk(type, static_cast<uint16_t>(i), chunk, 0, std::span(data).first(n));
    }
    download.Close();
    return p;
  }();
  return path;
}

void BM_ResumeOpen(benchmark::State& state) {
  const std::string path = PartialFile();
  for (auto _ : state) {
    net::CSessionDownload download;
    net::SessionStartValues values;
    // The run counts as an error unless Start returns 0 and sets value1 to 1.
    if (download.Start(path, Plan(100, 100 * 500 * 1000), true, &values) != 0 || values.value1 != 1)
      state.SkipWithError("not resumed");
  }
}

// The first pass of each pays for the file system's first touch of the pages: the ratio is taken
// from the medians of five.
BENCHMARK(BM_SessionIntoTmpfs)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
// One iteration per repetition, so each repetition is a single pass timed by the wall clock.
BENCHMARK(BM_PlainWrite)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResumeOpen)->Iterations(1)->Repetitions(20)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      // Only the median aggregate rows are kept; the rows of single repetitions are skipped.
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      m_medianMs[name] = run.GetAdjustedRealTime();
      // bytes_per_second comes from SetBytesProcessed in the two write cases.
      if (run.counters.count("bytes_per_second")) m_rates[name] = run.counters.at("bytes_per_second");
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // operator[] yields 0 for a case that did not run; the peer > 0 test then prints 0.0 instead
    // of dividing by zero.
    const double peer = m_rates["BM_PlainWrite"];
    std::printf("64 MiB session into tmpfs / write() of the same bytes, medians of 5: %.2f (goal >= 0.70)\n",
                peer > 0 ? m_rates["BM_SessionIntoTmpfs"] / peer : 0.0);
    std::printf("resume-open of a 50 MB partial of 100 entries, median of 20: %.2f ms (goal <= 50)\n",
                m_medianMs["BM_ResumeOpen"]);
  }

 private:
  std::map<std::string, double> m_rates;
  std::map<std::string, double> m_medianMs;
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  benchsupport::RunBenchmarks(argc, argv, reporter);
  std::error_code ignored;
  // The error_code overload keeps a missing scratch folder from throwing at exit.
  fs::remove_all(Scratch(), ignored);
  return 0;
}
