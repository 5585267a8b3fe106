#include "faceplate/gif_writer.h"

#include <array>
#include <memory>

#include "faceplate/gif_lzw_decoder.h"

namespace app {

namespace {

// The table starts afresh before its codes run out, as readers with a 4096-entry table expect.
constexpr int kLastCode = 4093;
constexpr int kHashSlots = 8191;  // prime, about twice the codes

// Packs codes least significant bit first into sub-blocks of up to 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(std::ostream& out) : m_out(out) {}
  void Write(int code, int width) {
    m_bits |= static_cast<uint32_t>(code) << m_count;
    m_count += width;
    while (m_count >= 8) {
      Byte(static_cast<uint8_t>(m_bits & 0xFF));
      m_bits >>= 8;
      m_count -= 8;
    }
  }
  // The last partial byte, the last sub-block and the zero-length block.
  void Finish() {
    if (m_count > 0) Byte(static_cast<uint8_t>(m_bits & 0xFF));
    m_bits = 0, m_count = 0;
    Flush();
    m_out.put(0);
  }

 private:
  void Byte(uint8_t b) {
    m_block[m_used++] = b;
    if (m_used == 255) Flush();
  }
  void Flush() {
    if (m_used == 0) return;
    m_out.put(static_cast<char>(m_used));
    m_out.write(reinterpret_cast<const char*>(m_block.data()), m_used);
    m_used = 0;
  }
  std::ostream& m_out;
  std::array<uint8_t, 255> m_block{};
  int m_used = 0;
  uint32_t m_bits = 0;
  int m_count = 0;
};

// Strings as (code of all but the last byte, last byte) -> code, in an open-addressed table.
class StringTable {
 public:
  void Clear() { m_keys.fill(-1); }
  int Find(int prefix, int byte, size_t& slot) const {
    int32_t key = (prefix << 8) | byte;
    slot = static_cast<size_t>((static_cast<uint32_t>(key) * 2654435761u) % kHashSlots);
    while (m_keys[slot] != -1) {
      if (m_keys[slot] == key) return m_codes[slot];
      slot = (slot + 1) % kHashSlots;
    }
    return -1;
  }
  void Add(size_t slot, int prefix, int byte, int code) {
    m_keys[slot] = (prefix << 8) | byte;
    m_codes[slot] = static_cast<int16_t>(code);
  }

 private:
  std::array<int32_t, kHashSlots> m_keys{};
  std::array<int16_t, kHashSlots> m_codes{};
};

void Put16(std::ostream& out, int value) {
  out.put(static_cast<char>(value & 0xFF));
  out.put(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

uint8_t NearestColorIndex(const uint8_t* colors, int count, int red, int green, int blue) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    long dr = colors[i * 3] - red, dg = colors[i * 3 + 1] - green, db = colors[i * 3 + 2] - blue;
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
    if (distance == 0) break;
  }
  return static_cast<uint8_t>(best);
}

bool WriteGif87a(std::ostream& out, int width, int height, const uint8_t* colors, int bits,
                 const std::vector<uint8_t>& indices, const std::atomic<bool>& cancel) {
  if (bits < 1 || bits > 8 || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
      indices.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return false;
  out.write("GIF87a", 6);
  Put16(out, width);
  Put16(out, height);
  out.put(static_cast<char>(0x80 | ((bits - 1) << 4) | (bits - 1)));
  out.put(0);  // background index
  out.put(0);  // aspect
  out.write(reinterpret_cast<const char*>(colors), 3 * (1 << bits));
  out.put(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  out.put(0);
  // A minimum code size of 1 is not allowed: 1-bit images are coded with 2.
  int minimum = bits < 2 ? 2 : bits;
  out.put(static_cast<char>(minimum));

  const int clear = 1 << minimum, end = clear + 1;
  auto table = std::make_unique<StringTable>();
  table->Clear();
  CodeWriter writer(out);
  int codeWidth = minimum + 1, next = clear + 2;
  writer.Write(clear, codeWidth);
  int current = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    if ((i & 0xFFFF) == 0 && cancel) return false;
    int byte = indices[i];
    size_t slot;
    int found = table->Find(current, byte, slot);
    if (found >= 0) {
      current = found;
      continue;
    }
    writer.Write(current, codeWidth);
    table->Add(slot, current, byte, next++);
    if (next > (1 << codeWidth) && codeWidth < kGifMaxCodeWidth) ++codeWidth;
    if (next >= kLastCode) {
      writer.Write(clear, codeWidth);
      table->Clear();
      codeWidth = minimum + 1, next = clear + 2;
    }
    current = byte;
  }
  if (cancel) return false;
  writer.Write(current, codeWidth);
  // The reader adds one more string on this last code, and its width may grow with it.
  if (next >= (1 << codeWidth) && codeWidth < kGifMaxCodeWidth) ++codeWidth;
  writer.Write(end, codeWidth);
  writer.Finish();
  out.put(';');
  return out.good();
}

}  // namespace app
