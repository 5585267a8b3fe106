// The file of a download session: its partial form while it runs, the finished form, resuming
// from whatever an interruption left (a disk that filled up among them), and the faults that end
// a session with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "media/track_file_source.h"
#include "net/download_errors.h"
#include "net/session_download.h"
#include "support/file_bytes.h"
#include "support/full_volume.h"
#include "tests/net/download_fixtures.h"

namespace {

using namespace downloadtest;

struct Chunk {
  uint16_t type, sub;
  std::vector<uint8_t> bytes;
};

// What a server sends for a session: every chunk but the song file, then the song file.
std::vector<Chunk> SessionChunks(size_t songSize = 5003) {
  std::vector<uint8_t> song = Pattern(songSize, 11);
  std::fill(song.begin(), song.begin() + 88, 0);
  return {{1, 5, {0, 3, 0, 5, 'T', 'i', 't', 'l', 'e'}}, {2, 0, Pattern(24, 2)}, {5, 1, Pattern(61, 4)}, {4, 2, song}};
}

net::SessionDownloadPlan Plan(const std::vector<Chunk>& chunks, uint32_t trailer = 1) {
  net::SessionDownloadPlan plan;
  plan.capacity = static_cast<uint32_t>(chunks.size());
  for (const Chunk& c : chunks) plan.expectedTotal += static_cast<uint32_t>(c.bytes.size());
  plan.trailerWord = trailer;
  plan.locator = "qvvs://127.0.0.1:7000/5/song";
  return plan;
}

struct Piece {
  const Chunk* chunk;
  uint32_t offset;
  size_t length;
};

// The pieces a server sends for the start values, piece bytes at most.
std::vector<Piece> Pieces(const std::vector<Chunk>& chunks, net::SessionStartValues values, size_t piece = 1000) {
  std::vector<Piece> pieces;
  auto add = [&](const Chunk& c, size_t from) {
    for (size_t at = from; at < c.bytes.size(); at += piece)
      pieces.push_back({&c, static_cast<uint32_t>(at), std::min(piece, c.bytes.size() - at)});
  };
  if (values.value1 == 0)
    for (const Chunk& c : chunks) add(c, 0);
  else if (values.value1 == 1)
    add(chunks.back(), values.value2);
  return pieces;
}

int Send(net::CSessionDownload& download, const Piece& p) {
  return download.WriteChunk(p.chunk->type, p.chunk->sub, static_cast<uint32_t>(p.chunk->bytes.size()), p.offset,
                             std::span(p.chunk->bytes).subspan(p.offset, p.length));
}

int End(net::CSessionDownload& download, const std::vector<Chunk>& chunks) {
  uint32_t total = 0;
  for (const Chunk& c : chunks) total += static_cast<uint32_t>(c.bytes.size());
  return download.Finish(static_cast<uint32_t>(chunks.size()), total);
}

// A whole session without interruption; the finished file's bytes.
std::vector<uint8_t> WholeSession(const std::string& path, const std::vector<Chunk>& chunks, uint32_t trailer = 1) {
  net::CSessionDownload download;
  net::SessionStartValues values;
  EXPECT_EQ(download.Start(path, Plan(chunks, trailer), false, &values), 0);
  for (const Piece& p : Pieces(chunks, values)) EXPECT_EQ(Send(download, p), 0);
  EXPECT_EQ(End(download, chunks), 0);
  return testsupport::ReadFileBytes(path);
}

TEST(SessionDownload, PartialFormWhileRunningFinishedFormWithItsDigestAtTheEnd) {
  Folder folder("session_forms");
  const std::vector<Chunk> chunks = SessionChunks();
  const std::string path = folder.File("s.vqt");
  net::CSessionDownload download;
  net::SessionStartValues values;
  ASSERT_EQ(download.Start(path, Plan(chunks), false, &values), 0);
  EXPECT_EQ(values.value1, 0u);
  const std::vector<Piece> pieces = Pieces(chunks, values);
  for (size_t i = 0; i + 1 < pieces.size(); ++i) ASSERT_EQ(Send(download, pieces[i]), 0);
  ASSERT_TRUE(download.FlushFile());

  std::vector<uint8_t> file = testsupport::ReadFileBytes(path);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TvQT");
  EXPECT_EQ(Be32(file, 8), 1u);   // partial
  EXPECT_EQ(Be32(file, 16), 4u);  // capacity
  const size_t trailer = 20 + 4 * 12;
  EXPECT_EQ(std::string(file.begin() + trailer, file.begin() + trailer + 4), "QVVS");
  EXPECT_EQ(Be32(file, trailer + 8), 1u);
  {
    media::CTrackFileSource reader(nullptr);
    EXPECT_EQ(reader.Open(path, 0), media::kErrTrackPartial);
    std::string text;
    int state = 0;
    uint32_t present = 0, value = 0;
    reader.GetResumeInfo(&text, &state, &present, &value);
    EXPECT_EQ(text, "qvvs://127.0.0.1:7000/5/song");
    EXPECT_EQ(state, media::kPartialCut);
    EXPECT_EQ(value, 1u);
  }
  EXPECT_EQ(download.Progress(), 99);

  ASSERT_EQ(Send(download, pieces.back()), 0);
  EXPECT_EQ(download.Progress(), 99) << "every byte is in, the end has not come";
  ASSERT_EQ(End(download, chunks), 0);
  EXPECT_TRUE(download.IsFinished());
  EXPECT_EQ(download.Progress(), 100);

  file = testsupport::ReadFileBytes(path);
  EXPECT_EQ(Be32(file, 8), 0u);
  EXPECT_EQ(Be16(file, 12), 2);
  EXPECT_EQ(Be16(file, 14), 20);
  ASSERT_EQ(Be32(file, 16), 4u);
  const size_t headEnd = 20 + 4 * 12;
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + headEnd, file.begin() + headEnd + 20), Sha1(file.data(), headEnd));
  for (size_t i = 0; i < chunks.size(); ++i) {
    const size_t e = 20 + 12 * i;
    EXPECT_EQ(Be16(file, e + 4), chunks[i].type);
    EXPECT_EQ(Be32(file, e + 8), chunks[i].bytes.size());
    const uint32_t at = Be32(file, e);
    EXPECT_EQ(at % 4, 0u);
    EXPECT_TRUE(std::equal(chunks[i].bytes.begin(), chunks[i].bytes.end(), file.begin() + at)) << i;
  }
}

// Cut the whole session's stream of pieces after every piece and, for the pieces' bytes, at
// every byte of a few of them; resume until finished: the same file every time.
TEST(SessionDownload, ResumedAfterACutAnywhereEndsByteIdentical) {
  Folder folder("session_cuts");
  const std::vector<Chunk> chunks = SessionChunks(2600);
  const std::vector<uint8_t> whole = WholeSession(folder.File("whole.vqt"), chunks);
  net::SessionStartValues freshValues;
  const std::vector<Piece> all = Pieces(chunks, freshValues, 700);

  // A cut leaves the file as it stood after k whole pieces and some bytes of the next.
  std::vector<std::pair<size_t, size_t>> cuts;
  for (size_t k = 0; k <= all.size(); ++k) cuts.push_back({k, 0});
  for (size_t k : {size_t{0}, size_t{3}, all.size() - 1})
    for (size_t b = 1; b < all[k].length; b += 97) cuts.push_back({k, b});
  for (auto [k, b] : cuts) {
    const std::string path = folder.File("cut.vqt");
    {
      net::CSessionDownload download;
      net::SessionStartValues values;
      ASSERT_EQ(download.Start(path, Plan(chunks), false, &values), 0);
      for (size_t i = 0; i < k; ++i) ASSERT_EQ(Send(download, all[i]), 0);
      if (b > 0) {
        ASSERT_EQ(Send(download, {all[k].chunk, all[k].offset, b}), 0);
      }
      download.Close();
    }
    net::CSessionDownload download;
    net::SessionStartValues values;
    ASSERT_EQ(download.Start(path, Plan(chunks), true, &values), 0) << k << "/" << b;
    for (const Piece& p : Pieces(chunks, values, 700)) ASSERT_EQ(Send(download, p), 0) << k << "/" << b;
    ASSERT_EQ(End(download, chunks), 0) << k << "/" << b;
    EXPECT_EQ(testsupport::ReadFileBytes(path), whole) << "cut after " << k << " pieces and " << b << " bytes; resumed with "
                                     << values.value1 << "," << values.value2;
  }
}

// The disk fills up in the middle of a session (a tmpfs of its own; without the right to mount
// one the test is skipped): the piece it refuses ends the session as a file that took no more,
// not as a fault of the server, whether the piece starts a chunk or goes on with one; once there
// is room again the file resumes to the finished file.
TEST(SessionDownload, APieceAFullDiskRefusesIsUnwrittenAndTheFileResumesOnceThereIsRoom) {
  Folder folder("session_full_disk");
  testsupport::FullVolume volume(folder.File("volume"));
  if (!volume.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  const std::vector<Chunk> chunks = SessionChunks(100000);
  const std::vector<uint8_t> whole = WholeSession(folder.File("whole.vqt"), chunks);
  net::SessionStartValues freshValues;
  // Pieces as the server sends them, larger than the stream's buffer: each one reaches the file.
  const std::vector<Piece> all = Pieces(chunks, freshValues, 8192);
  const struct {
    const char* what;
    size_t fullAfter;  // pieces written before the disk fills up
  } cases[] = {{"the song file's first piece", 3}, {"a later piece of the song file", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(all[c.fullAfter].offset == 0, c.fullAfter == 3);
    const std::string path = folder.File("volume/full.vqt");
    {
      net::CSessionDownload download;
      net::SessionStartValues values;
      ASSERT_EQ(download.Start(path, Plan(chunks), false, &values), 0);
      for (size_t i = 0; i < c.fullAfter; ++i) ASSERT_EQ(Send(download, all[i]), 0);
      ASSERT_TRUE(download.FlushFile());
      ASSERT_TRUE(volume.Fill());
      EXPECT_EQ(Send(download, all[c.fullAfter]), net::kErrDownloadWrite);
      download.Close();
    }
    volume.Free();
    net::CSessionDownload download;
    net::SessionStartValues values;
    ASSERT_EQ(download.Start(path, Plan(chunks), true, &values), 0);
    for (const Piece& p : Pieces(chunks, values, 8192)) ASSERT_EQ(Send(download, p), 0);
    ASSERT_EQ(End(download, chunks), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(path), whole);
    std::filesystem::remove(path);
  }
}

// What a partial file left by a session makes the next start ask for.
struct ResumeCase {
  const char* name;
  std::function<void(std::vector<uint8_t>& file, size_t dataStart)> damage;
  uint32_t value1;
  bool keepsBytes;  // the file is continued (else emptied and written afresh)
};

TEST(SessionDownload, ResumeValuesComeFromTheBytesPresent) {
  Folder folder("session_resume");
  const std::vector<Chunk> chunks = SessionChunks(3000);
  const std::string wholePath = folder.File("whole.vqt");
  // The file as it stands when every piece but the end arrived.
  std::vector<uint8_t> partial;
  {
    net::CSessionDownload download;
    net::SessionStartValues values;
    ASSERT_EQ(download.Start(wholePath, Plan(chunks), false, &values), 0);
    for (const Piece& p : Pieces(chunks, values)) ASSERT_EQ(Send(download, p), 0);
    download.Close();
    partial = testsupport::ReadFileBytes(wholePath);
  }
  const size_t dataStart = 20 + 4 * 12 + 20 + std::string("qvvs://127.0.0.1:7000/5/song").size() + 1;
  auto entryOffset = [&](const std::vector<uint8_t>& f, int i) { return Be32(f, 20 + 12 * i); };
  const std::vector<ResumeCase> cases = {
      {"every chunk present: the end only", [](auto&, size_t) {}, 3, true},
      {"song file cut: from its bytes present",
       [&](auto& f, size_t) { f.resize(entryOffset(f, 3) + 1234); }, 1, true},
      {"song file entry but no data of it", [&](auto& f, size_t) { f.resize(entryOffset(f, 3)); }, 0, false},
      {"cut inside an earlier chunk", [&](auto& f, size_t) { f.resize(entryOffset(f, 2) + 10); }, 0, false},
      {"only the locator", [](auto& f, size_t start) { f.resize(start); }, 0, false},
      {"an empty entry before the song file",
       [](auto& f, size_t) { std::fill(f.begin() + 20 + 12 * 2, f.begin() + 20 + 12 * 3, 0); }, 0, false},
      {"a chunk placed over the directory", [](auto& f, size_t) { f[20 + 12 * 1 + 3] = 8; f[20 + 12 * 1 + 2] = 0; f[20 + 12 * 1 + 1] = 0; f[20 + 12 * 1] = 0; }, 0, false},
      {"capacity of another directory", [](auto& f, size_t) { f[19] = 5; }, 0, false},
      {"capacity 0", [](auto& f, size_t) { f[19] = 0; }, 0, false},
      {"trailer magic damaged", [](auto& f, size_t) { f[20 + 48] = 'X'; }, 0, false},
      {"another trailer word", [](auto& f, size_t) { f[20 + 48 + 11] = 2; }, 0, false},
      {"a finished file", [](auto& f, size_t) { f[11] = 0; }, 0, false},
  };
  for (const ResumeCase& c : cases) {
    std::vector<uint8_t> file = partial;
    c.damage(file, dataStart);
    const std::string path = folder.File("resume.vqt");
    testsupport::WriteFileBytes(path, file);
    net::CSessionDownload download;
    net::SessionStartValues values;
    ASSERT_EQ(download.Start(path, Plan(chunks), true, &values), 0) << c.name;
    EXPECT_EQ(values.value1, c.value1) << c.name;
    EXPECT_EQ(download.IsResumed(), c.keepsBytes) << c.name;
    if (c.value1 == 1) {
      EXPECT_EQ(values.value2, 1234u) << c.name;
      // Bytes written count what lies after the locator.
      EXPECT_EQ(download.BytesWritten(), file.size() - dataStart) << c.name;
    }
    if (!c.keepsBytes) {
      download.Close();
      // Nothing of the older file stays behind the new partial form.
      EXPECT_EQ(testsupport::ReadFileBytes(path).size(), dataStart) << c.name;
    }
  }
}

TEST(SessionDownload, TwoCompleteEntriesAndAThirdCutShortCountThree) {
  Folder folder("session_three");
  // Three chunks, the third not a song file: counted, though the session starts afresh.
  const std::vector<Chunk> chunks = {{1, 5, Pattern(40, 1)}, {2, 0, Pattern(24, 2)}, {4, 2, Pattern(900, 3)}};
  const std::string path = folder.File("three.vqt");
  net::CSessionDownload writer;
  net::SessionStartValues values;
  ASSERT_EQ(writer.Start(path, Plan(chunks), false, &values), 0);
  for (const Piece& p : Pieces(chunks, values, 300)) ASSERT_EQ(Send(writer, p), 0);
  writer.Close();
  std::vector<uint8_t> file = testsupport::ReadFileBytes(path);
  file.resize(file.size() - 200);
  const net::PartialSessionScan scan = net::ScanPartialSession(
      [&](uint64_t at, uint8_t* out, size_t n) {
        if (at + n > file.size()) return false;
        std::copy_n(file.begin() + static_cast<ptrdiff_t>(at), n, out);
        return true;
      },
      file.size());
  ASSERT_TRUE(scan.usable);
  EXPECT_EQ(scan.entries.size(), 3u);
  EXPECT_EQ(scan.kind, net::kSessionSongFileFrom);
  EXPECT_EQ(scan.present, 700u);
  // Header, three entries, trailer and the locator with its terminator.
  EXPECT_EQ(scan.dataStart, 20u + 36 + 20 + 29);
  testsupport::WriteFileBytes(path, file);
  net::CSessionDownload resumed;
  ASSERT_EQ(resumed.Start(path, Plan(chunks), true, &values), 0);
  EXPECT_EQ(values.value1, 1u);
  EXPECT_EQ(values.value2, 700u);
  EXPECT_EQ(resumed.BytesWritten(), file.size() - scan.dataStart);
}

// Each fault ends the session with -49 and leaves the partial file as it was.
struct FaultCase {
  const char* name;
  std::function<int(net::CSessionDownload&, const std::vector<Chunk>&)> fault;
};

TEST(SessionDownload, FaultsWriteNothingAndKeepThePartialFile) {
  Folder folder("session_faults");
  const std::vector<Chunk> chunks = SessionChunks(2000);
  const std::vector<FaultCase> cases = {
      {"a piece past its chunk's end", [](auto& d, auto& c) { return d.WriteChunk(4, 2, 2000, 1900, std::span(c[3].bytes).first(101)); }},
      {"offset and length wrap 32 bits",
       [](auto& d, auto& c) { return d.WriteChunk(4, 2, 0xFFFFFFFFu, 0xFFFFFF00u, std::span(c[3].bytes).first(0x200)); }},
      {"a continuation of another type", [](auto& d, auto& c) { return d.WriteChunk(4, 2, 61, 10, std::span(c[2].bytes).first(5)); }},
      {"a continuation of another size", [](auto& d, auto& c) { return d.WriteChunk(5, 1, 62, 10, std::span(c[2].bytes).first(5)); }},
      {"a continuation of another sub-id", [](auto& d, auto& c) { return d.WriteChunk(5, 2, 61, 10, std::span(c[2].bytes).first(5)); }},
      {"a new chunk in a full directory",
       [](auto& d, auto& c) {
         d.WriteChunk(4, 2, 2000, 0, std::span(c[3].bytes).first(10));
         return d.WriteChunk(1, 9, 10, 0, std::span(c[0].bytes).first(5));
       }},
      // The server announced the four chunks' bytes: a chunk may not declare more than is left.
      {"a chunk declared larger than the announced total",
       [](auto& d, auto& c) { return d.WriteChunk(4, 2, 0x80000000u, 0, std::span(c[3].bytes).first(1000)); }},
      {"a chunk that passes the announced total by a byte",
       [](auto& d, auto& c) { return d.WriteChunk(4, 2, 2001, 0, std::span(c[3].bytes).first(1000)); }},
      {"an end with another count", [](auto& d, auto&) { return d.Finish(3, 0); }},
      {"an end with another total", [](auto& d, auto&) { return d.Finish(4, 1); }},
  };
  for (const FaultCase& c : cases) {
    const std::string path = folder.File("fault.vqt");
    net::CSessionDownload download;
    net::SessionStartValues values;
    ASSERT_EQ(download.Start(path, Plan(chunks), false, &values), 0);
    // The first three chunks and nothing of the song file.
    for (const Piece& p : Pieces(chunks, values)) {
      if (p.chunk != &chunks[3]) {
        ASSERT_EQ(Send(download, p), 0);
      }
    }
    ASSERT_TRUE(download.FlushFile());
    const std::vector<uint8_t> before = testsupport::ReadFileBytes(path);
    const uint64_t written = download.BytesWritten();
    EXPECT_EQ(c.fault(download, chunks), net::kErrNetwork) << c.name;
    if (std::string(c.name) != "a new chunk in a full directory") {
      ASSERT_TRUE(download.FlushFile());
      EXPECT_EQ(testsupport::ReadFileBytes(path), before) << c.name;
      EXPECT_EQ(download.BytesWritten(), written) << c.name;
    }
    EXPECT_FALSE(download.IsFinished()) << c.name;
    // The new chunk of a full directory comes on top of every announced byte as well.
    const bool overruns = std::string(c.name).find("announced total") != std::string::npos || std::string(c.name).find("full directory") != std::string::npos;
    EXPECT_EQ(download.Overran(), overruns) << c.name;
  }
}

TEST(SessionDownload, EndBeforeEveryChunkLiesInTheFileIsAFault) {
  Folder folder("session_end");
  const std::vector<Chunk> chunks = SessionChunks(2000);
  const std::string path = folder.File("end.vqt");
  net::CSessionDownload download;
  net::SessionStartValues values;
  ASSERT_EQ(download.Start(path, Plan(chunks), false, &values), 0);
  const std::vector<Piece> pieces = Pieces(chunks, values);
  // The song file's first piece only: its entry is there, most of its data is not.
  for (const Piece& p : pieces) {
    if (p.chunk != &chunks[3] || p.offset == 0) {
      ASSERT_EQ(Send(download, p), 0);
    }
  }
  EXPECT_EQ(End(download, chunks), net::kErrNetwork);
  EXPECT_FALSE(download.IsFinished());
  download.Close();
  media::CTrackFileSource reader(nullptr);
  EXPECT_EQ(reader.Open(path, 0), media::kErrTrackPartial);
}

TEST(SessionDownload, CapacityOutsideOneTo1024IsRefused) {
  Folder folder("session_capacity");
  for (uint32_t capacity : {0u, 1025u, 0xFFFFFFFFu}) {
    net::SessionDownloadPlan plan;
    plan.capacity = capacity;
    net::CSessionDownload download;
    net::SessionStartValues values;
    EXPECT_EQ(download.Start(folder.File("c.vqt"), plan, false, &values), net::kErrNetwork) << capacity;
  }
  for (uint32_t capacity : {1u, 1024u}) {
    net::SessionDownloadPlan plan;
    plan.capacity = capacity;
    net::CSessionDownload download;
    net::SessionStartValues values;
    EXPECT_EQ(download.Start(folder.File("c.vqt"), plan, false, &values), 0) << capacity;
  }
}

}  // namespace
