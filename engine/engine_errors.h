#pragma once
// Engine error codes: every operation of an element, media object or the player returns 0 or
// one of these negative values.

namespace engine {

inline constexpr int kEngineOk = 0;
inline constexpr int kErrNoBuffer = -1;              // SetInput or SetOutput with no buffer
inline constexpr int kErrDeviceCreateFailed = -4;    // the renderer could not create its wave device
inline constexpr int kErrOutOfMemory = kErrDeviceCreateFailed;  // an allocation failed (the same code)
inline constexpr int kErrNoDevice = -5;              // a renderer operation needs the device it lacks
inline constexpr int kErrFileOpenFailed = -6;        // a source's file did not open, a sink's was not created
inline constexpr int kErrInvalidFile = -7;           // a file source's header is not of its kind
inline constexpr int kErrMissing = -8;               // no open file, no source or output, no device
inline constexpr int kErrNoSongFile = -10;           // a file source prepared without a song file
inline constexpr int kErrSourceRunning = -11;        // a source paused while it runs
inline constexpr int kErrNoRingBuffer = -15;         // a file source or sink prepared without its buffer
inline constexpr int kErrAbsent = -16;               // no text with that key, no such picture, nothing to resume
inline constexpr int kErrNotSupported = -17;         // the default of every optional operation
inline constexpr int kErrDecoderSetup = -18;         // the decoder stage could not build its decoding graph;
                                                     // the network source uses it for its UDP ports
inline constexpr int kErrDecodeException = -21;      // an exception escaped the decode loop (this meaning only)
inline constexpr int kErrEmptyDirectory = -22;       // a partial track file whose directory is empty
inline constexpr int kErrWaveOpenFailed = -51;       // the wave device refused the format
inline constexpr int kErrRepeatedUnderrun = -54;     // out of data again within 40 s of a resume
inline constexpr int kErrDecoderFailed = -68;        // the decoder gave up on the stream (window-shape failure)

}  // namespace engine
