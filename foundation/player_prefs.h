#pragma once
// The preferences record: every player setting with its construction default, and plain getters
// and setters. CPlayerSettings adds the profile and the change detection.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The "View Mode" setting's values.
inline constexpr int kViewModeNormal = 1;
inline constexpr int kViewModeExpanded = 2;

class CPlayerPrefs {
 public:
  CPlayerPrefs() = default;
  virtual ~CPlayerPrefs() = default;

  int GetStreamingBandwidth() const { return m_streamingBandwidth; }
  void SetStreamingBandwidth(int value) { m_streamingBandwidth = value; }
  int GetUseProxy() const { return m_useProxy; }
  void SetUseProxy(int value) { m_useProxy = value; }
  int GetProtocol() const { return m_protocol; }
  void SetProtocol(int value) { m_protocol = value; }
  int GetUdpPort() const { return m_udpPort; }
  void SetUdpPort(int value) { m_udpPort = value; }
  int GetProxyPort() const { return m_proxyPort; }
  void SetProxyPort(int value) { m_proxyPort = value; }
  int GetBufferMs() const { return m_bufferMs; }
  void SetBufferMs(int value) { m_bufferMs = value; }
  int GetPerformanceTradeoff() const { return m_performanceTradeoff; }
  void SetPerformanceTradeoff(int value) { m_performanceTradeoff = value; }
  int GetViewMode() const { return m_viewMode; }
  void SetViewMode(int value) { m_viewMode = value; }
  int GetDemoMode() const { return m_demoMode; }
  void SetDemoMode(int value) { m_demoMode = value; }
  int GetUpgradePrompt() const { return m_upgradePrompt; }
  void SetUpgradePrompt(int value) { m_upgradePrompt = value; }
  int GetPromptFaceplateDownload() const { return m_promptFaceplateDownload; }
  void SetPromptFaceplateDownload(int value) { m_promptFaceplateDownload = value; }
  uint32_t GetUpgradePromptDate() const { return m_upgradePromptDate; }
  void SetUpgradePromptDate(uint32_t seconds) { m_upgradePromptDate = seconds; }
  int GetContinuousPlay() const { return m_continuousPlay; }
  void SetContinuousPlay(int value) { m_continuousPlay = value; }
  int GetShufflePlay() const { return m_shufflePlay; }
  void SetShufflePlay(int value) { m_shufflePlay = value; }
  int GetCdrSimWriteSetting() const { return m_cdrSimWriteSetting; }
  void SetCdrSimWriteSetting(int value) { m_cdrSimWriteSetting = value; }

  // The texts may be unset (null). A setter with null unsets the value and succeeds; otherwise
  // it stores a copy and fails only when memory runs out, leaving the value unset.
  bool SetDownloadPath(const char* text) { return StoreText(m_downloadPath, text); }
  bool SetProxyName(const char* text) { return StoreText(m_proxyName, text); }
  bool SetCdImagePath(const char* text) { return StoreText(m_cdImagePath, text); }
  // Copy the text with its terminator into buffer. False, with the buffer untouched, when the
  // value is unset, buffer is null or length is too small for the text and its terminator.
  bool GetDownloadPath(char* buffer, size_t length) const { return CopyText(m_downloadPath, buffer, length); }
  bool GetProxyName(char* buffer, size_t length) const { return CopyText(m_proxyName, buffer, length); }
  bool GetCdImagePath(char* buffer, size_t length) const { return CopyText(m_cdImagePath, buffer, length); }
  // The texts whole, whatever their length; nothing when unset.
  const std::optional<std::string>& DownloadPathText() const { return m_downloadPath; }
  const std::optional<std::string>& ProxyNameText() const { return m_proxyName; }

 protected:
  using Text = std::optional<std::string>;
  static bool StoreText(Text& slot, const char* text);
  static bool CopyText(const Text& slot, char* buffer, size_t length);

  int m_streamingBandwidth = 20;  // kbit/s
  Text m_downloadPath;
  Text m_proxyName;
  int m_useProxy = 0;
  int m_protocol = 1;
  int m_udpPort = 18888;
  int m_proxyPort = 18888;
  int m_bufferMs = 2000;
  int m_performanceTradeoff = 1;
  int m_viewMode = 2;
  int m_demoMode = 0;
  int m_upgradePrompt = 1;
  int m_promptFaceplateDownload = 1;  // Load sets it; starts at its load default
  uint32_t m_upgradePromptDate = 0;   // seconds since 1970
  int m_continuousPlay = 1;
  int m_shufflePlay = 0;
  int m_cdrSimWriteSetting = 0;
  Text m_cdImagePath;
};
