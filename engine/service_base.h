#pragma once
// The owner of media objects: the player listener derives from it. It keeps the media objects
// it created (its children), turns engine error codes into texts, supplies the client
// identification string that servers receive, and declares the reports of media objects and the
// hooks of the resumable-download list. Every virtual operation has a harmless default here.
//
// Threads: children are added, removed, stopped and closed on the owner's (user-interface)
// thread. Each report runs on the thread of the element event behind it (see CMediaNode).
#include <cstddef>
#include <memory>
#include <string>

#include "engine/media_kinds.h"

class CPlayerSettings;

namespace engine {

class CMediaObject;

class CServiceBase {
 public:
  // Children are kept in an array that grows by this many entries.
  static constexpr int kChildGrowth = 8;
  static constexpr size_t kClientVersionBufferSize = 320;

  CServiceBase() = default;
  // Closes every child, then destroys them.
  virtual ~CServiceBase();
  CServiceBase(const CServiceBase&) = delete;
  CServiceBase& operator=(const CServiceBase&) = delete;

  // Creates a media object for name through CreateMediaObject and keeps it: its result, with
  // *media the object (null on failure). -4 when the array cannot grow.
  virtual int AddChild(CMediaObject** media, const std::string& name);
  // Destroys media and forgets it; an object that is not a child is destroyed all the same. 0.
  virtual int RemoveChild(CMediaObject* media);
  // Stop, or Close, of every child in the order they were added. 0.
  virtual int StopChildren();
  virtual int CloseChildren();
  // The message text of an engine error code into buffer (at most length bytes, always
  // terminated); here "Error # " and the code. 0.
  virtual int GetErrorText(int code, char* buffer, size_t length);

  virtual void SetSettings(CPlayerSettings* /*settings*/) {}
  // The player's settings, or null when none was handed over.
  virtual CPlayerSettings* GetSettings() { return nullptr; }
  // The client identification string, built on the first call and kept (owned here): 0 and
  // *text the string, or -4 with *text null.
  virtual int GetClientVersionString(const char** text);

  // The resumable-download list; -17 (not supported) until a derived class keeps one.
  virtual int GetResumeFile(char* buffer, size_t length);
  virtual int RegisterResumeFile(const std::string& path);
  virtual int FindResumeFile(char* buffer, size_t length, const std::string& locator);
  virtual int UpdateResumeList(const std::string& path, int finished);
  virtual int SaveResumeListAs(char* path, size_t length);
  virtual int SaveResumeList(const std::string& path);
  virtual int FreeResumeList();

  virtual void OnMediaStarted(CMediaObject* /*media*/) {}
  // Never called by the engine's own media objects.
  virtual void OnMediaSpare(CMediaObject* /*media*/) {}
  virtual void OnMediaPlaying(CMediaObject* /*media*/) {}
  // wasPlaying 1: the media ran to its end.
  virtual void OnMediaStopped(CMediaObject* /*media*/, int /*wasPlaying*/) {}
  virtual void OnMediaSourceDrained(CMediaObject* /*media*/) {}
  virtual void OnError(CMediaObject* /*media*/, int /*code*/) {}
  virtual void OnStateChange(CMediaObject* /*media*/, int /*status*/, int /*value*/) {}
  virtual void OnStatusText(CMediaObject* /*media*/, const std::string& /*text*/, StatusKind /*kind*/) {}
  // A server's own text for the user (a status the player does not know): shown in a message
  // box by the owner's thread, never from inside the report.
  virtual void OnServerMessage(CMediaObject* /*media*/, const std::string& /*text*/) {}

  // The media factory: null and -17 here.
  virtual int CreateMediaObject(CMediaObject** media, const std::string& name);

  // "Error # " and the code in decimal into buffer (at most length bytes, always terminated).
  static void FormatError(int code, char* buffer, size_t length);

  int GetChildCount() const { return m_childCount; }
  int GetChildCapacity() const { return m_childCapacity; }
  CMediaObject* GetChild(int index) const;

 protected:
  // Keeps text as the client identification string unless one is cached: 0, or -4.
  int CacheClientVersionString(const std::string& text, const char** out);

 private:
  std::unique_ptr<CMediaObject*[]> m_children;
  int m_childCount = 0;
  int m_childCapacity = 0;
  std::unique_ptr<char[]> m_clientVersion;
};

}  // namespace engine
