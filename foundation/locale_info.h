#pragma once
// CLocaleInfo: the locale record that the player window's font set-up asks whether its usual
// Western face names fit the system's ANSI code page. Filled once by the constructor.
#include <cstdint>

namespace foundation {

class CLocaleInfo {
 public:
  CLocaleInfo();

  // False for the double-byte code pages 874, 932, 936, 949 and 950.
  bool IsSingleByteCodePage() const;

  uint32_t GetUserLocale() const { return m_userLocale; }
  uint32_t GetSystemLocale() const { return m_systemLocale; }
  uint32_t GetAnsiCodePage() const { return m_ansiCodePage; }
  // The user locale's default ANSI code page; 0 when it cannot be read.
  uint32_t GetUserCodePage() const { return m_userCodePage; }
  uint32_t GetAnsiCharset() const { return m_ansiCharset; }
  // The character set of a code page without one (such as 0) is the default character set, 1.
  uint32_t GetUserCharset() const { return m_userCharset; }

 private:
  uint32_t m_userLocale;
  uint32_t m_systemLocale;
  uint32_t m_ansiCodePage;
  uint32_t m_userCodePage;
  uint32_t m_ansiCharset;
  uint32_t m_userCharset;
};

// The record the player window's font set-up builds on the stack; nothing added.
class CFontLocaleInfo : public CLocaleInfo {};

}  // namespace foundation
