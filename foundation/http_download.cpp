#include "foundation/http_download.h"

#include <optional>

#include "foundation/user_texts.h"
#include "platform/file_system.h"
#include "platform/http_client.h"
#include "platform/safe_files.h"

namespace foundation {
namespace {

constexpr std::string_view kHttpPrefix = "http://";

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Collects the body in memory and reports progress piece by piece.
class DownloadReceiver : public platform::HttpGetReceiver {
 public:
  DownloadReceiver(DownloadProgress progress, void* context) : m_progress(progress), m_context(context) {}

  bool OnResponse(long status, std::optional<uint64_t> contentLength) override {
    // Only a successful response is the file; an error page never is.
    if (status < 200 || status > 299 || !contentLength || *contentLength > INT64_MAX) return false;
    m_total = *contentLength;
    Report(0);
    return true;
  }

  bool OnBody(const char* data, size_t size) override {
    // The body grows as it arrives, never by the length the server announced.
    if (size > m_total - m_body.size()) return false;
    const size_t before = m_body.size();
    m_body.append(data, size);
    for (size_t mark = (before / kDownloadPieceSize + 1) * kDownloadPieceSize; mark < m_body.size(); mark += kDownloadPieceSize) {
      Report(mark);
    }
    if (m_body.size() % kDownloadPieceSize == 0 || m_body.size() == m_total) Report(m_body.size());
    return true;
  }

  bool IsComplete() const { return m_body.size() == m_total; }
  const std::string& Body() const { return m_body; }

 private:
  void Report(uint64_t done) {
    if (m_progress) m_progress(static_cast<int64_t>(done), static_cast<int64_t>(m_total), m_context);
  }

  DownloadProgress m_progress;
  void* m_context;
  uint64_t m_total = 0;
  std::string m_body;
};

}  // namespace

bool HttpDownloadFile(const std::string& baseUrl, const std::string& fileName, const std::string& suffix,
                      const std::string& folder, DownloadProgress progress, void* context) {
  std::string url = baseUrl.starts_with(kHttpPrefix) ? baseUrl : std::string(kHttpPrefix) + baseUrl;
  url += fileName;
  if (!platform::SplitHttpUrl(url) || !platform::IsPlainFileName(fileName)) return false;

  if (!platform::FolderExists(folder) && !platform::CreateFolderTree(folder)) {
    ShowUserMessage({kIdsFaceplateFolderFailed, {folder}});
    return false;
  }
  std::string localPath = platform::WithTrailingSeparator(folder) + fileName;
  if (!EndsWith(fileName, suffix)) localPath += suffix;

  platform::HttpGetOptions options;
  options.userAgent = LoadUserText(kIdsApplicationTitle);
  DownloadReceiver receiver(progress, context);
  if (platform::HttpGet(url, options, receiver) != platform::HttpGetResult::kComplete || !receiver.IsComplete()) return false;
  return platform::ReplaceFileContents(localPath, receiver.Body());
}

}  // namespace foundation
