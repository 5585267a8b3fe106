/*
 * Serializes a list of chunks into the bytes of a track file in one of two layouts. WriteTrack
 * checks the first layout's chunk limit and writes it directly; for the second layout, with
 * signing on and no partial download, it first appends a signature-block chunk and then a
 * digest-table chunk from BuildDigestTable. That table hashes each chunk by ChunkDigest's rule and
 * signs a message over those digests with the PEM key. Both layouts share PlaceChunks, which
 * appends payloads at 4-byte aligned offsets and records where each one landed, and the directory
 * written afterwards points at those offsets.
 */
#include "tools/trackgen/track_writer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "media/track_file_format.h"
#include "tools/trackgen/big_endian_writer.h"

namespace trackgen {

namespace {

// Reads a big-endian 32-bit value at the index; the caller must already have checked that four
// bytes exist there.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// An empty file yields true with no bytes, so callers that need content check for emptiness
// themselves.
bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// SHA-1 in pieces over OpenSSL's digest interface.
class Sha1 {
 public:
  // The context is freed by the unique_ptr; Update may be called any number of times between
  // construction and the single Final, which writes 20 bytes.
  Sha1() : m_ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free) { EVP_DigestInit_ex(m_ctx.get(), EVP_sha1(), nullptr); }
  void Update(const void* data, size_t n) { EVP_DigestUpdate(m_ctx.get(), data, n); }
  void Final(uint8_t digest[20]) { EVP_DigestFinal_ex(m_ctx.get(), digest, nullptr); }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_ctx;
};

void Sha1Of(const uint8_t* data, size_t n, uint8_t digest[20]) {
  Sha1 sha;
  sha.Update(data, n);
  sha.Final(digest);
}

// The song-file digest; false when the chunk's numbers point outside it.
bool SongFileDigest(const std::vector<uint8_t>& c, uint8_t digest[20]) {
  using namespace media;
  if (c.size() < kSongFileRecordSize) return false;
  Sha1 sha;
  sha.Update(c.data(), kSongFileRecordSize);
  const uint16_t flags = static_cast<uint16_t>(c[kSongFileFlagsAt] << 8 | c[kSongFileFlagsAt + 1]);
  const uint8_t zeros[4] = {};
  uint32_t extra = 0;
  // Without extra records, four zero bytes take the offset's place, so the hashed span keeps the
  // same shape either way; extra stays 0 and the chain loop below does not run.
  if (flags & kSongFlagExtraRecords) {
    if (c.size() < kSongFileRecordSize + 4) return false;
    sha.Update(&c[kSongFileRecordSize], 4);
    extra = Be32(c, kSongFileRecordSize);
  } else {
    sha.Update(zeros, 4);
  }
  // Offset and byte count are widened to 64 bits so their sum cannot wrap before it is compared
  // with the chunk size.
  const uint64_t seekAt = Be32(c, kSongFileSeekTableAt);
  const uint64_t seekBytes = uint64_t{Be32(c, kSongFileSeekCountAt)} * kSeekPointSize;
  if (seekAt + seekBytes > c.size()) return false;
  sha.Update(&c[seekAt], seekBytes);
  // Each extra record holds its payload length at +4 and the next record's offset at +8, and
  // offset 0 ends the chain. The guard stops the walk after 1024 records, so a chain that points
  // back on itself still ends, and the digest is then returned over the records seen.
  for (int guard = 0; extra != 0 && guard < 1024; ++guard) {
    if (uint64_t{extra} + kExtraRecordHeadSize > c.size()) return false;
    const uint32_t payload = Be32(c, extra + 4);
    if (uint64_t{extra} + kExtraRecordHeadSize + payload > c.size()) return false;
    sha.Update(&c[extra], kExtraRecordHeadSize + payload);
    extra = Be32(c, extra + 8);
  }
  sha.Final(digest);
  return true;
}

// The signed digest table: head, entries, chain block, signature head and signature.
bool BuildDigestTable(const std::vector<Chunk>& chunks, const Signer& signer, const std::vector<uint8_t>& attributes,
                      std::vector<uint8_t>& table, std::string& error) {
  using namespace media;
  // Each entry is 32 bytes: a zero word, type, subId, payload size and the 20-byte digest. A chunk
  // without a digest rule, or a song file whose numbers fail the checks, gets no entry and is not
  // counted.
  std::vector<uint8_t> entries;
  BigEndianWriter e(entries);
  uint32_t count = 0;
  for (const Chunk& chunk : chunks) {
    uint8_t digest[20];
    if (!ChunkDigest(chunk, digest)) continue;
    e.U32(0);
    e.U16(chunk.type);
    e.U16(chunk.subId);
    e.U32(static_cast<uint32_t>(chunk.payload.size()));
    e.Bytes(digest, sizeof digest);
    ++count;
  }
  // The head is 12 bytes: a zero word, digest type, digest length and entry count; for example, 3
  // digestible chunks give count 3 and 96 bytes of entries.
  std::vector<uint8_t> head;
  BigEndianWriter h(head);
  h.U32(0);
  h.U16(kDigestTypeSha1);
  h.U16(kDigestLengthSha1);
  h.U32(count);

  // D = SHA-1 over "TvQT" and four zeros, the head and the entries.
  uint8_t d[20];
  Sha1 sha;
  const uint8_t lead[8] = {'T', 'v', 'Q', 'T', 0, 0, 0, 0};
  sha.Update(lead, sizeof lead);
  sha.Update(head.data(), head.size());
  sha.Update(entries.data(), entries.size());
  sha.Final(d);

  // The message is the bytes 0x00 0x14, then D, the algorithm as two big-endian bytes and the
  // attributes, so the reserve of 24 plus the attributes fits it exactly.
  std::vector<uint8_t> message;
  message.reserve(24 + attributes.size());
  message.push_back(0x00);
  message.push_back(0x14);
  message.insert(message.end(), d, d + 20);
  message.push_back(static_cast<uint8_t>(signer.algorithm >> 8));
  message.push_back(static_cast<uint8_t>(signer.algorithm));
  message.insert(message.end(), attributes.begin(), attributes.end());

  // The key file is closed as soon as the read has been tried, whether a key was found or not.
  FILE* keyFile = std::fopen(signer.keyPem.c_str(), "r");
  if (!keyFile) {
    error = "cannot read the signing key " + signer.keyPem;
    return false;
  }
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_PrivateKey(keyFile, nullptr, nullptr, nullptr),
                                                          EVP_PKEY_free);
  std::fclose(keyFile);
  if (!key) {
    error = "no private key in " + signer.keyPem;
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Algorithm 7 signs with MD5; any other value, including the default 8, uses SHA-1.
  const EVP_MD* md = signer.algorithm == 7 ? EVP_md5() : EVP_sha1();
  size_t signatureLength = 0;
  std::vector<uint8_t> signature;
  // The first EVP_DigestSign call has no output buffer and only reports the largest signature
  // length; the second call writes the signature and may shorten that length, which is why the
  // signature is resized twice.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &signatureLength, message.data(), message.size()) != 1) {
    error = "signing failed";
    return false;
  }
  signature.resize(signatureLength);
  if (EVP_DigestSign(ctx.get(), signature.data(), &signatureLength, message.data(), message.size()) != 1) {
    error = "signing failed";
    return false;
  }
  signature.resize(signatureLength);

  // The chain block: u32 byte count, then per certificate pad << 24 | length, DER, pad zeros.
  std::vector<uint8_t> chain;
  BigEndianWriter c(chain);
  c.U32(0);
  for (const std::string& path : signer.certificates) {
    std::vector<uint8_t> der;
    // A missing or empty certificate file makes the whole table fail.
    if (!ReadBytes(path, der) || der.empty()) {
      error = "cannot read the certificate " + path;
      return false;
    }
    // Padding brings each DER block to a multiple of four. A 1001-byte certificate gets pad 3 and
    // the word 0x030003E9, and a 1000-byte one gets pad 0 and 0x000003E8.
    const uint32_t pad = (4 - der.size() % 4) % 4;
    c.U32(pad << 24 | static_cast<uint32_t>(der.size()));
    c.Bytes(der);
    c.Zeros(pad);
  }
  // The leading count, reserved as zero, is filled in last and does not include its own four
  // bytes.
  PutU32At(chain, 0, static_cast<uint32_t>(chain.size() - 4));

  // The table is rebuilt from empty: head, entries, chain, then the signature length, a zero
  // half-word, the algorithm and the signature.
  table.clear();
  BigEndianWriter t(table);
  t.Bytes(head);
  t.Bytes(entries);
  t.Bytes(chain);
  t.U32(static_cast<uint32_t>(signature.size()));
  t.U16(0);
  t.U16(signer.algorithm);
  t.Bytes(signature);
  return true;
}

// The chunk pointers refer to elements of the caller's vector, so that vector must not change size
// while they are in use.
struct Placed {
  const Chunk* chunk;
  uint32_t offset;
};

// Appends the chunks at 4-byte aligned offsets.
std::vector<Placed> PlaceChunks(const std::vector<Chunk>& chunks, std::vector<uint8_t>& file) {
  std::vector<Placed> placed;
  BigEndianWriter w(file);
  for (const Chunk& chunk : chunks) {
    // Aligning before the offset is recorded makes every offset a multiple of four; for example, a
    // 13-byte payload placed at 64 puts the next chunk at 80.
    w.Align4();
    placed.push_back({&chunk, static_cast<uint32_t>(file.size())});
    w.Bytes(chunk.payload);
  }
  return placed;
}

// The header is zero-filled, with the magic at its start and the version in byte 7. The chunks
// follow it, then a 4-byte aligned directory whose offset is stored at byte 8. The directory holds
// a zero half-word, the count, and 12 bytes per chunk.
void WriteLayout1(const std::vector<Chunk>& chunks, std::vector<uint8_t>& file) {
  using namespace media;
  file.assign(kLayout1HeaderSize, 0);
  std::copy(std::begin(kTrackMagicLayout1), std::end(kTrackMagicLayout1), file.begin());
  file[7] = kLayout1Version;
  const std::vector<Placed> placed = PlaceChunks(chunks, file);
  BigEndianWriter w(file);
  w.Align4();
  PutU32At(file, 8, static_cast<uint32_t>(file.size()));
  w.U16(0);
  w.U16(static_cast<uint16_t>(placed.size()));
  for (const Placed& p : placed) {
    w.U16(p.chunk->type);
    w.U16(p.chunk->subId);
    w.U32(static_cast<uint32_t>(p.chunk->payload.size()));
    w.U32(p.offset);
  }
}

// The chunks start right after the header, so its size is fixed before placement. It covers one
// directory entry per chunk, plus `reserved` free entries when partial, the header-digest space,
// and the resume text with its terminating zero. With 4 chunks and partial off, entries is 4 and
// resumeBytes is 0.
void WriteLayout2(const std::vector<Chunk>& chunks, const TrackLayout& layout, std::vector<uint8_t>& file) {
  using namespace media;
  const uint32_t entries = static_cast<uint32_t>(chunks.size()) + (layout.partial ? layout.reserved : 0);
  const size_t resumeBytes = layout.partial ? layout.resumeText.size() + 1 : 0;
  const size_t chunksAt = kLayout2HeaderSize + entries * kDirectoryEntrySize + kHeaderDigestSize + resumeBytes;
  file.assign(chunksAt, 0);
  const std::vector<Placed> placed = PlaceChunks(chunks, file);

  // The header is built separately, once placement has supplied the offsets, and is copied over
  // the zeroed prefix at the end.
  std::vector<uint8_t> head;
  BigEndianWriter h(head);
  h.Bytes(reinterpret_cast<const uint8_t*>(kTrackMagicLayout2), 4);
  h.U32(0);
  h.U32(layout.partial ? kLayout2FlagPartial : 0);
  // A partial file carries no digest type or length, and its header ends with the resume trailer
  // instead of a digest.
  h.U16(layout.partial ? 0 : kDigestTypeSha1);
  h.U16(layout.partial ? 0 : kDigestLengthSha1);
  h.U32(entries);
  for (const Placed& p : placed) {
    h.U32(p.offset);
    h.U16(p.chunk->type);
    h.U16(p.chunk->subId);
    h.U32(static_cast<uint32_t>(p.chunk->payload.size()));
  }
  // The free reserved entries stay zero; with partial off, entries equals the placed count and
  // nothing is added here.
  h.Zeros((entries - placed.size()) * kDirectoryEntrySize);
  if (layout.partial) {
    h.Bytes(reinterpret_cast<const uint8_t*>(kResumeTrailerMagic), 4);
    h.U32(0);
    h.U32(layout.downloadValue);
    h.U32(0);
    h.U32(static_cast<uint32_t>(resumeBytes));
    h.Text(layout.resumeText);
    h.U8(0);
  } else {
    // The digest covers the header as built so far, from the magic through the directory, and is
    // placed right after it.
    uint8_t digest[20];
    Sha1Of(head.data(), head.size(), digest);
    h.Bytes(digest, sizeof digest);
  }
  std::copy(head.begin(), head.end(), file.begin());
}

}  // namespace

bool ChunkDigest(const Chunk& chunk, uint8_t digest[20]) {
  switch (chunk.type) {
    case media::kChunkText:
    case media::kChunkSignature:
      Sha1Of(chunk.payload.data(), chunk.payload.size(), digest);
      return true;
    // A song file whose offsets point outside its payload gets no digest, so BuildDigestTable
    // leaves it out.
    case media::kChunkSongFile:
      return SongFileDigest(chunk.payload, digest);
    default:
      return false;
  }
}

bool WriteTrack(std::vector<Chunk> chunks, const TrackLayout& layout, std::vector<uint8_t>& file, std::string& error) {
  // The first layout ignores the signing and partial settings; any layout value other than 1 is
  // written as the second layout.
  if (layout.layout == 1) {
    if (chunks.size() > media::kLayout1MaxEntries) {
      error = "a first-layout file holds at most 105 chunks";
      return false;
    }
    WriteLayout1(chunks, file);
    return true;
  }
  // A partial file is never signed. The signature block is appended before the table is built, so
  // it gets its own digest entry; the table is appended afterwards and has none.
  if (layout.sign && !layout.partial) {
    // The signature block: two words, an empty length-prefixed field, the signed attributes.
    const std::vector<uint8_t> attributes(layout.signer.attributes.begin(), layout.signer.attributes.end());
    // The attribute length is stored in one byte, so 255 is the limit. The default
    // "signer=trackgen" is 15 bytes and gives a 25-byte signature payload.
    if (attributes.size() > 255) {
      error = "signed attributes longer than 255 bytes";
      return false;
    }
    Chunk signature{media::kChunkSignature, 1, {}};
    BigEndianWriter s(signature.payload);
    s.U32(0);
    s.U32(0);
    s.U8(0);
    s.U8(static_cast<uint8_t>(attributes.size()));
    s.Bytes(attributes);
    chunks.push_back(std::move(signature));
    Chunk table{media::kChunkDigestTable, 0, {}};
    if (!BuildDigestTable(chunks, layout.signer, attributes, table.payload, error)) return false;
    chunks.push_back(std::move(table));
  }
  WriteLayout2(chunks, layout, file);
  return true;
}

}  // namespace trackgen
