#pragma once
// Settings written while the program runs reach the disk a moment after each burst of writes,
// flushed on the application's thread, so that a process that is killed (a logout, kill, a
// crash) keeps what it wrote before; the end of the program flushes the rest as before. A flush
// that fails is told to the user in a message box naming the file and the reason, once until a
// flush succeeds again.

namespace framework {

// How long after the first of a burst of writes the settings are flushed.
inline constexpr int kSettingsFlushDelayMs = 1000;

// Starts (true) or stops flushing the settings soon after they are written; the application
// object does, for its lifetime.
void FlushSettingsSoonAfterWrites(bool on);
// Flushes the settings as the program ends, after what only the end writes (the recent files,
// the windows' places); a failure is told in a message box naming the file and the reason, and
// that the changes are lost.
void FlushSettingsAtEnd();

}  // namespace framework
