/*
 * Downloads one file over HTTP into a local folder. HttpDownloadTo checks the address and local
 * name, opens a temporary ".part" file beside the local name and lets platform::HttpGet feed a
 * DownloadReceiver, which writes each body piece and reports progress. The temporary file is
 * synced and closed, then given the local name only when the response was whole, not cancelled and
 * accepted; every other ending deletes it. HttpDownloadFile builds a request from a base address,
 * name and suffix, and shows a message only when the folder fails.
 */
#include "foundation/http_download.h"

#include <optional>

#include "foundation/user_texts.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "platform/safe_files.h"

namespace foundation {
namespace {

constexpr std::string_view kHttpPrefix = "http://";
// Appended to the local name while the body arrives.
constexpr std::string_view kPartialSuffix = ".part";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Writes the body to an open file as it arrives and reports progress piece by piece.
class DownloadReceiver : public platform::HttpGetReceiver {
 public:
  DownloadReceiver(int fd, uint64_t maxBytes, DownloadProgress progress, void* context)
      : m_fd(fd), m_maxBytes(maxBytes), m_progress(progress), m_context(context) {}

  // Report later casts the lengths to int64_t, so a length above INT64_MAX is refused as well as
  // one above maxBytes or a missing one.
  bool OnResponse(long status, std::optional<uint64_t> contentLength) override {
    // Only a successful response is the file; an error page never is.
    if (status < 200 || status > 299 || !contentLength || *contentLength > INT64_MAX || *contentLength > m_maxBytes) return false;
    m_total = *contentLength;
    Report(0);
    return true;
  }

  bool OnBody(const char* data, size_t size) override {
    // The body grows as it arrives, never by the length the server announced.
    if (size > m_total - m_done) return false;
    if (!platform::WriteAllTo(m_fd, data, size)) return false;
    const uint64_t before = m_done;
    m_done += size;
    // One report for each piece boundary crossed by this write. Example: 1500 bytes done, 3000
    // arrive: marks start at (1500/2000+1)*2000 = 2000, giving 2000 and 4000; 4500 itself is
    // reported only when it is the total.
    for (uint64_t mark = (before / kDownloadPieceSize + 1) * kDownloadPieceSize; mark < m_done; mark += kDownloadPieceSize) {
      Report(mark);
    }
    // A boundary hit exactly, such as 4000, is reported here and not in the loop, whose test is
    // strictly below m_done.
    if (m_done % kDownloadPieceSize == 0 || m_done == m_total) Report(m_done);
    return true;
  }

  // OnBody refuses anything past m_total, so equality means the body ran exactly to the announced
  // length.
  bool IsComplete() const { return m_done == m_total; }

 private:
  void Report(uint64_t done) {
    if (m_progress) m_progress(static_cast<int64_t>(done), static_cast<int64_t>(m_total), m_context);
  }

  int m_fd;
  uint64_t m_maxBytes;
  DownloadProgress m_progress;
  void* m_context;
  uint64_t m_total = 0;
  uint64_t m_done = 0;
};

}  // namespace

DownloadOutcome HttpDownloadTo(const DownloadRequest& request, DownloadProgress progress, void* context) {
  const std::string url = request.url.starts_with(kHttpPrefix) ? request.url : std::string(kHttpPrefix) + request.url;
  if (!platform::SplitHttpUrl(url) || !platform::IsPlainFileName(request.localName)) return DownloadOutcome::kFailed;

  if (!platform::FolderExists(request.folder) && !platform::CreateFolderTree(request.folder)) return DownloadOutcome::kFolderFailed;
  const std::string folder = platform::WithTrailingSeparator(request.folder);
  const std::string partialName = request.localName + std::string(kPartialSuffix);
  // Create-or-truncate, so a ".part" left by an earlier attempt starts empty.
  const int fd = platform::OpenInFolder(folder, partialName, platform::WriteOpen::kCreateOrTruncate);
  if (fd < 0) return DownloadOutcome::kFolderFailed;

  platform::HttpGetOptions options;
  options.userAgent = LoadUserText(kIdsApplicationTitle);
  options.cancel = request.cancel;
  DownloadReceiver receiver(fd, request.maxBytes, progress, context);
  const platform::HttpGetResult result = platform::HttpGet(url, options, receiver);
  // Closed before the result is judged, so accept and the move see the complete file; a failed
  // sync counts as a failed download.
  const bool written = platform::SyncAndClose(fd);
  const std::string partialPath = folder + partialName;
  DownloadOutcome outcome = DownloadOutcome::kFailed;
  // A set cancel flag wins even when the body came whole; the partial file is then deleted.
  if (request.cancel && request.cancel->IsCancelled()) {
    outcome = DownloadOutcome::kCancelled;
  } else if (result == platform::HttpGetResult::kComplete && receiver.IsComplete() && written &&
             (!request.accept || request.accept(partialPath)) &&
             platform::MoveFile(partialPath, folder + request.localName, true)) {
    return DownloadOutcome::kDone;
  }
  // Reached by every outcome but kDone, including a failed accept or move, so no ".part" file
  // stays behind.
  platform::DeleteFile(partialPath);
  return outcome;
}

bool HttpDownloadFile(const std::string& baseUrl, const std::string& fileName, const std::string& suffix,
                      const std::string& folder, DownloadProgress progress, void* context) {
  // fileName becomes part of both the address and the local name, so it is checked before either
  // is built.
  if (!platform::IsPlainFileName(fileName)) return false;
  DownloadRequest request;
  request.url = baseUrl + fileName;
  request.folder = folder;
  // Example: suffix ".fpl" gives "a.fpl" for "a.fpl" and "a.fpl" for "a"; an empty suffix always
  // keeps fileName.
  request.localName = EndsWith(fileName, suffix) ? fileName : fileName + suffix;
  const DownloadOutcome outcome = HttpDownloadTo(request, progress, context);
  // No cancel flag is set here, so the outcome is never kCancelled; only the folder failure is
  // told to the user.
  if (outcome == DownloadOutcome::kFolderFailed) ShowUserMessage({kIdsFaceplateFolderFailed, {folder}});
  return outcome == DownloadOutcome::kDone;
}

}  // namespace foundation
