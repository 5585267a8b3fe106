#pragma once
// Start-up's part of CD recording: the recorder factory makes recorders over the device library
// once this is installed, and the player's playback stops while a disc is written.
#include <functional>

#include "cdrecord/cd_recorder.h"

namespace cdrecord {

// Installs CAspiCDRecorder as the factory's maker (foundation/cd_recorder_factory.h).
void InstallRecorderMaker();

// What stops the player's playback while a disc is written (enabled false) and lets it play
// again afterwards; installed once at start-up, empty for none.
void SetPlaybackGate(std::function<void(bool enabled)> gate);

// What opens the Preferences sheet on its CD Recording page for recorder device deviceIndex
// (-1: the saved one); installed once at start-up, empty for none.
void SetRecordingOptionsOpener(std::function<void(int deviceIndex)> opener);
// Opens them; false when nothing is installed.
bool OpenRecordingOptions(int deviceIndex);

// Start-up: installs the maker and the playback gate, then probes quietly whether a recorder
// over the device library can be made.
bool StartCdRecording(std::function<void(bool enabled)> gate);

// RecordTrackList with the player's playback stopped around it.
bool RecordTrackListWithPlaybackStopped(CCDRecorder& recorder);

}  // namespace cdrecord
