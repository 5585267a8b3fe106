#pragma once
// The length of an MP3 file's audio. A constant bit rate stream's length follows from its
// first frame's bit rate. A variable bit rate one (its frames' bit rates differ, or it starts
// with a VBR header frame, "Xing" or "VBRI") gets its true average bit rate: from the header's
// frame count when it has a usable one, else from counting the frames of the audio range.
//
// Threads: on the thread that owns the file.
#include <cstdint>
#include <vector>

#include "foundation/file_io.h"
#include "media/mp3_file_scanner.h"

namespace media {

struct Mp3StreamMeasure {
  bool vbr = false;
  bool hasVbrHeader = false;  // the first frame is a "Xing" or "VBRI" header frame
  bool counted = false;       // frames is known (not for free format)
  uint32_t frames = 0;        // audio frames; a VBR or "Info" header frame is not one
  uint64_t samples = 0;       // samples per channel of those frames
  uint32_t bitRate = 0;       // bits per second: the first frame's, or the average for VBR
};

// Measures the audio range of info (found by the scanner on the same file). False when the file
// cannot be read there; out then holds the first frame's bit rate.
bool MeasureMp3Stream(foundation::CFileIO& file, const CMp3FileInfo& info, Mp3StreamMeasure* out);
// The offset of every audio frame the measuring walk counts, in order (a header frame first
// passed over when skipHeaderFrame): the whole file is read. False when it cannot be read.
bool ListMp3FrameOffsets(foundation::CFileIO& file, const CMp3FileInfo& info, bool skipHeaderFrame, std::vector<uint32_t>* offsets);

// Counts every whole frame of the audio range that the decoder can play (those of the first
// frame's version, layer and rate; a header frame too) by walking the range: what a measure
// only estimates for a constant bit rate stream. Free format has none. False when the file
// cannot be read there.
bool CountMp3Frames(foundation::CFileIO& file, const CMp3FileInfo& info, uint32_t* frames);

// The kinds of header frame that can open a stream, told by the tag at its usual place.
enum class Mp3HeaderFrame { kNone, kXing, kInfo, kVbri };

// The header frame kind of a frame that starts at frame[0] (size bytes available) and, for Xing,
// Info and VBRI tags that carry them, its frame count and, when bytes is given, the byte count of
// the stream it opens (each 0 when absent).
Mp3HeaderFrame ReadMp3HeaderFrame(const uint8_t* frame, size_t size, const CMpegHeader& header, uint32_t* frames,
                                  uint32_t* bytes = nullptr);

}  // namespace media
