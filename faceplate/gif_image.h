#pragma once
// A GIF image over encoded data that the caller keeps: the header is read at construction, the
// first image decoded on demand into the 8-bit image of CDibImage. A transparent colour from the
// graphic control extension is drawn through a mask. The image can be written back as GIF87a.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "faceplate/dib_image.h"
#include "faceplate/gif_header.h"

namespace app {

class CGifImage : public CDibImage {
 public:
  // Reads the header of data (not copied; it must outlive the decode). An image that is not a
  // GIF, or whose header is cut or unusable, is invalid.
  CGifImage(const uint8_t* data, size_t size);

  bool IsValid() const { return m_valid; }
  bool IsTransparent() const { return m_transparent; }
  // The transparent colour as red + green * 256 + blue * 65536; 0 without one.
  COLORREF TransparentColor() const;

  // Decodes, prepares the device bitmap for dc and frees the decoded pixels.
  bool Draw(CDC* dc, int paletteFlags, CPalette* palette) override;
  // Decodes and hands a device bitmap to the caller (the decoded pixels stay); null when the
  // image cannot be decoded. Reports the transparent flag and colour when asked.
  std::unique_ptr<CBitmap> CreateBitmap(CDC* dc, int paletteFlags, CPalette* palette, bool* transparent,
                                        COLORREF* transparentColor);
  bool DrawAt(CDC* dc, int x, int y, int width = -1, int height = -1, bool stretch = false) override;
  long GetDataSize() const override { return static_cast<long>(m_size); }
  void ReleaseData() override { m_data = nullptr; }

  // Writes the prepared image as GIF87a; false when not prepared, cancelled or unwritable.
  // The stream form starts with the bytes 00 01 00 00.
  bool SaveToFile(const std::string& path) override;
  bool SaveToStream(std::ostream& stream) override;
  // Stops a save in progress (any thread); the file form then deletes its file.
  void CancelSave() { m_cancel = true; }

  // The decoded palette indices, top row first, GetBytesPerRow() bytes per row (empty before a
  // decode and after Draw).
  const std::vector<uint8_t>& Pixels() const { return m_pixels; }
  size_t GetBytesPerRow() const { return m_bytesPerRow; }
  // Decodes the first image; false (the pixel block freed) when the data cannot be decoded.
  bool Decode();
  // How the last decode ended (a code of gif_lzw_decoder.h) and how many bad codes it met.
  int DecodeStatus() const { return m_decodeStatus; }
  int BadCodes() const { return m_badCodes; }

 private:
  // The prepared image's palette indices: decoded ones when kept, else read back from the
  // prepared bitmap and matched to the colour table.
  bool PreparedIndices(std::vector<uint8_t>& indices) const;

  const uint8_t* m_data;
  size_t m_size;
  GifHeader m_header;
  bool m_valid = false;
  bool m_transparent = false;
  int m_decodeStatus = 0;
  int m_badCodes = 0;
  std::atomic<bool> m_cancel{false};
};

}  // namespace app
