/*
 * Keeps a growable array of media objects, creating them through CreateMediaObject, stopping or
 * closing them all on request, and closing and then deleting each one on destruction. It also
 * formats error text and caches a client version string. The resume-list calls and
 * CreateMediaObject shown here report not supported.
 */
#include "engine/service_base.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/engine_errors.h"
#include "engine/media_object.h"

namespace engine {

// Every child is closed before any is deleted; the array itself is freed by its owning pointer.
CServiceBase::~CServiceBase() {
  CloseChildren();
  for (int i = 0; i < m_childCount; ++i) delete m_children[i];
  m_childCount = 0;
}

CMediaObject* CServiceBase::GetChild(int index) const {
  return index >= 0 && index < m_childCount ? m_children[index] : nullptr;
}

// The array grows by kChildGrowth slots at a time. An object is kept only when the result is ok
// and the object is not null; an object made with any other result is not stored but is still
// passed back through media.
int CServiceBase::AddChild(CMediaObject** media, const std::string& name) {
  if (media) *media = nullptr;
  if (m_childCount >= m_childCapacity) {
    // A failed allocation keeps the old array.
    const int capacity = m_childCapacity + kChildGrowth;
    std::unique_ptr<CMediaObject*[]> grown(new (std::nothrow) CMediaObject*[capacity]);
    if (grown) {
      std::copy_n(m_children.get(), m_childCount, grown.get());
      m_children = std::move(grown);
      m_childCapacity = capacity;
    }
  }
  // Growth failed with the array full, so nothing is created.
  if (m_childCount >= m_childCapacity) return kErrOutOfMemory;
  CMediaObject* created = nullptr;
  const int result = CreateMediaObject(&created, name);
  if (result == kEngineOk && created) m_children[m_childCount++] = created;
  if (media) *media = created;
  return result;
}

// Removal shifts the later children down one slot, keeping their order; media is deleted and ok
// returned even when it was not found.
int CServiceBase::RemoveChild(CMediaObject* media) {
  for (int i = 0; i < m_childCount; ++i) {
    if (m_children[i] != media) continue;
    std::copy(m_children.get() + i + 1, m_children.get() + m_childCount, m_children.get() + i);
    --m_childCount;
    break;
  }
  delete media;
  return kEngineOk;
}

int CServiceBase::StopChildren() {
  for (int i = 0; i < m_childCount; ++i) m_children[i]->Stop();
  return kEngineOk;
}

int CServiceBase::CloseChildren() {
  for (int i = 0; i < m_childCount; ++i) m_children[i]->Close();
  return kEngineOk;
}

void CServiceBase::FormatError(int code, char* buffer, size_t length) {
  if (!buffer || length == 0) return;
  std::snprintf(buffer, length, "Error # %d", code);
  // snprintf truncates to fit, and the last byte is set to the terminator as well.
  buffer[length - 1] = '\0';
}

int CServiceBase::GetErrorText(int code, char* buffer, size_t length) {
  FormatError(code, buffer, length);
  return kEngineOk;
}

// Only the first call's text is kept, cut to kClientVersionBufferSize - 1 characters, and later
// calls return that copy whatever text they pass. After a failed allocation nothing is cached, so
// the next call tries again.
int CServiceBase::CacheClientVersionString(const std::string& text, const char** out) {
  if (!m_clientVersion) {
    const std::string kept = text.substr(0, kClientVersionBufferSize - 1);
    m_clientVersion.reset(new (std::nothrow) char[kept.size() + 1]);
    if (!m_clientVersion) {
      if (out) *out = nullptr;
      return kErrOutOfMemory;
    }
    std::memcpy(m_clientVersion.get(), kept.c_str(), kept.size() + 1);
  }
  if (out) *out = m_clientVersion.get();
  return kEngineOk;
}

int CServiceBase::GetClientVersionString(const char** text) {
  char buffer[kClientVersionBufferSize] = {};
  // snprintf cuts the formatted text to fit the buffer before it is cached.
  std::snprintf(buffer, sizeof buffer, "2/%s-%s/%s/%d/%d/%d/%d/%d", "QPE-QV", "5.0.2", "Win-x.x", 586, 0, 0, 0, 0);
  return CacheClientVersionString(buffer, text);
}

// None of the resume-list calls is supported here; each returns kErrNotSupported.
int CServiceBase::GetResumeFile(char*, size_t) { return kErrNotSupported; }
int CServiceBase::RegisterResumeFile(const std::string&) { return kErrNotSupported; }
int CServiceBase::FindResumeFile(char*, size_t, const std::string&) { return kErrNotSupported; }
int CServiceBase::UpdateResumeList(const std::string&, int) { return kErrNotSupported; }
int CServiceBase::SaveResumeListAs(char*, size_t) { return kErrNotSupported; }
int CServiceBase::SaveResumeList(const std::string&) { return kErrNotSupported; }
int CServiceBase::FreeResumeList() { return kErrNotSupported; }

int CServiceBase::CreateMediaObject(CMediaObject** media, const std::string&) {
  // The out parameter is cleared so that callers such as AddChild store nothing.
  if (media) *media = nullptr;
  return kErrNotSupported;
}

}  // namespace engine
