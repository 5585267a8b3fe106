// The download session's messages: what the client sends, and the server messages read field by
// field, with every length checked against the payload.
#include <gtest/gtest.h>

#include <vector>

#include "net/qv_requests.h"
#include "net/qv_server_messages.h"

namespace {

TEST(QvSessionMessages, RequestsByteForByte) {
  EXPECT_EQ(EncodeSessionStart(1, 0x01020304),
            (std::vector<uint8_t>{1, 2, 0, 8, 0, 0, 0, 8, 0, 0, 0, 1, 1, 2, 3, 4}));
  EXPECT_EQ(EncodeSessionStop(), (std::vector<uint8_t>{1, 2, 0, 9, 0, 0, 0, 0}));
}

TEST(QvSessionMessages, SessionInfoNameMustLieInsideThePayload) {
  std::vector<uint8_t> payload = {0, 0, 0, 7, 0, 1, 0, 0, 0, 0, 0, 9, 0, 3, 0, 4, 'S', 'o', 'n', 'g'};
  QvsSessionInfo info;
  ASSERT_TRUE(DecodeSessionInfo(payload, info));
  EXPECT_EQ(info.capacity, 7u);
  EXPECT_EQ(info.expectedTotal, 65536u);
  EXPECT_EQ(info.trailerWord, 9u);
  EXPECT_EQ(info.nameEncoding, 3);
  EXPECT_EQ(std::string(info.name.begin(), info.name.end()), "Song");
  // A name length one past the payload, a payload shorter than the fixed fields, an empty one.
  payload[15] = 5;
  EXPECT_FALSE(DecodeSessionInfo(payload, info));
  EXPECT_FALSE(DecodeSessionInfo(std::span(payload).first(15), info));
  EXPECT_FALSE(DecodeSessionInfo({}, info));
  // A name of length 0 with nothing after the fields.
  std::vector<uint8_t> bare(payload.begin(), payload.begin() + 16);
  bare[15] = 0;
  ASSERT_TRUE(DecodeSessionInfo(bare, info));
  EXPECT_TRUE(info.name.empty());
}

TEST(QvSessionMessages, ChunkAndEnd) {
  const std::vector<uint8_t> chunk = {0, 4, 0, 2, 0, 0, 0x10, 0, 0, 0, 0, 0x20, 0xAA, 0xBB};
  QvsSessionChunk piece;
  ASSERT_TRUE(DecodeSessionChunk(chunk, piece));
  EXPECT_EQ(piece.chunkType, 4);
  EXPECT_EQ(piece.chunkSubId, 2);
  EXPECT_EQ(piece.chunkSize, 0x1000u);
  EXPECT_EQ(piece.offset, 0x20u);
  EXPECT_EQ(piece.data.size(), 2u);
  EXPECT_FALSE(DecodeSessionChunk(std::span(chunk).first(11), piece));
  QvsSessionEnd end;
  ASSERT_TRUE(DecodeSessionEnd(std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 1, 0}, end));
  EXPECT_EQ(end.chunkCount, 3u);
  EXPECT_EQ(end.totalBytes, 256u);
  EXPECT_FALSE(DecodeSessionEnd(std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 1}, end));
}

}  // namespace
