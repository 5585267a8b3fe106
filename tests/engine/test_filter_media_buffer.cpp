// Media buffers, rational time, the pooled list and the packet queue.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/media_buffer.h"
#include "engine/packet_queue.h"
#include "engine/pooled_list.h"
#include "engine/rational_time.h"

namespace engine {
namespace {

// Allocates exactly the vector's size; the copy is skipped when empty, since a zero-size buffer
// has no data block.
CMediaBuffer* Filled(std::vector<uint8_t> bytes) {
  CMediaBuffer* b = CMediaBuffer::New(static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(b->GetData(), bytes.data(), bytes.size());
  b->SetLength(static_cast<uint32_t>(bytes.size()));
  return b;
}

// Copies only the valid length, not the whole capacity.
std::vector<uint8_t> Bytes(const CMediaBuffer* b) {
  return std::vector<uint8_t>(b->GetData(), b->GetData() + b->GetLength());
}

TEST(FilterMediaBuffer, EmptyBufferHasNoBlockAndNoError) {
  // Preset to an error so the test shows New overwrites it with OK.
  QVfiltErr error = QVFILT_NO_MEMORY;
  CMediaBuffer* b = CMediaBuffer::New(0, nullptr, &error);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(error, QVFILT_OK);
  EXPECT_EQ(b->GetData(), nullptr);
  EXPECT_EQ(b->GetCapacity(), 0u);
  EXPECT_EQ(b->GetRefCount(), 1);
  EXPECT_FALSE(b->IsStartTimeValid());
  EXPECT_EQ(b->GetFlags(), 0);
  CMediaBuffer::Release(b);
  // Releasing null is accepted.
  CMediaBuffer::Release(nullptr);
}

TEST(FilterMediaBuffer, LengthConsumeAndAppend) {
  CMediaBuffer* b = Filled({1, 2, 3, 4});
  EXPECT_EQ(b->SetLength(4), QVFILT_OK);
  // A length past the capacity is refused and the length stays 4.
  EXPECT_EQ(b->SetLength(5), QVFILT_NO_MEMORY);
  EXPECT_EQ(b->GetLength(), 4u);

  b->Consume(5);  // more than the length: nothing changes
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 2, 3, 4}));
  // Consuming one byte moves the data start forward and shrinks the capacity with it, from 4 to 3.
  b->Consume(1);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{2, 3, 4}));
  EXPECT_EQ(b->GetCapacity(), 3u);

  CMediaBuffer* more = Filled({9, 8});
  EXPECT_EQ(b->Append(more, 2), QVFILT_OK);  // grows the block
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{2, 3, 4, 9, 8}));
  // The grown block is exactly 3 + 2 = 5 bytes.
  EXPECT_EQ(b->GetCapacity(), 5u);
  EXPECT_EQ(b->Append(b, 1), QVFILT_NO_MEMORY);  // itself

  b->AddRef();  // shared: refused, unchanged
  EXPECT_EQ(b->Append(more, 1), QVFILT_NO_MEMORY);
  EXPECT_EQ(b->GetLength(), 5u);
  CMediaBuffer::Release(b);
  // Two releases balance Filled's reference and the AddRef.
  CMediaBuffer::Release(b);
  CMediaBuffer::Release(more);
}

TEST(FilterMediaBuffer, AdoptedMemoryIsNeverFreedAndAppendCopiesOut) {
  uint8_t outside[4] = {5, 6, 7, 8};
  // Wraps a 4-byte stack array rather than allocating.
  CMediaBuffer* view = CMediaBuffer::New(4, outside);
  view->SetLength(2);
  CMediaBuffer* more = Filled({1, 2, 3});
  EXPECT_EQ(view->Append(more, 3), QVFILT_OK);  // 2 free bytes are not enough: a block of its own
  EXPECT_EQ(Bytes(view), (std::vector<uint8_t>{5, 6, 1, 2, 3}));
  // The appended bytes went to the new block; the stack array's third byte is untouched.
  EXPECT_EQ(outside[2], 7);
  CMediaBuffer::Release(view);  // ASan would report freeing the stack array
  CMediaBuffer::Release(more);
}

TEST(FilterMediaBuffer, MakeWritableCopiesOnlySharedBuffers) {
  CMediaBuffer* b = Filled({1, 2, 3});
  b->SetStartTime(CRationalTime(44100, 10));
  b->SetSequenceNumber(7);
  b->SetFlags(CMediaBuffer::FLAG_END_OF_STREAM);
  QVfiltErr error = QVFILT_NO_MEMORY;
  // A buffer with one reference is already writable and comes back as itself.
  EXPECT_EQ(b->MakeWritable(&error), b);
  EXPECT_EQ(error, QVFILT_OK);

  b->AddRef();
  // With two references a copy is returned and one reference to b is dropped, bringing its count
  // back to 1.
  CMediaBuffer* copy = b->MakeWritable(&error);
  ASSERT_NE(copy, b);
  EXPECT_EQ(b->GetRefCount(), 1);
  EXPECT_EQ(Bytes(copy), Bytes(b));
  // The copy's capacity is the length, 3, carrying the start time, sequence number and
  // end-of-stream flag.
  EXPECT_EQ(copy->GetCapacity(), 3u);
  EXPECT_TRUE(copy->IsStartTimeValid());
  EXPECT_EQ(copy->GetStartTime().count, 10);
  EXPECT_EQ(copy->GetSequenceNumber(), 7u);
  EXPECT_TRUE(copy->IsEndOfStream());
  CMediaBuffer::Release(copy);
  CMediaBuffer::Release(b);
}

TEST(FilterRationalTime, ArithmeticAndComparisons) {
  const CRationalTime a(44100, 1);
  EXPECT_TRUE(CRationalTime::IsEqual(CRationalTime::Subtract(a, a), CRationalTime(44100, 0)));
  // 2/3 against 3/4: over rate 12 the difference is 8 - 9, less. Written count/rate as {rate, count}.
  const CRationalTime twoThirds(3, 2), threeQuarters(4, 3);
  const CRationalTime d = CRationalTime::Subtract(twoThirds, threeQuarters);
  // The difference is expressed over the rate 3 × 4 = 12.
  EXPECT_EQ(d.rate, 12u);
  EXPECT_EQ(d.count, -1);
  EXPECT_TRUE(CRationalTime::IsLess(twoThirds, threeQuarters));
  // {2, 3} (3/2) against {3, 4} (4/3): 9 - 8 over rate 6, greater.
  const CRationalTime x(2, 3), y(3, 4);
  EXPECT_EQ(CRationalTime::Subtract(x, y).count, 1);
  EXPECT_EQ(CRationalTime::Subtract(x, y).rate, 6u);
  EXPECT_TRUE(CRationalTime::IsGreater(x, y));
  EXPECT_TRUE(CRationalTime::IsGreaterOrEqual(x, y));
  EXPECT_TRUE(CRationalTime::IsNotEqual(x, y));
  EXPECT_TRUE(CRationalTime::IsLessOrEqual(y, x));
  // Equal rates add the counts directly: 5 + 7 = 12.
  EXPECT_EQ(CRationalTime::Add(CRationalTime(48000, 5), CRationalTime(48000, 7)).count, 12);
  // Different rates whose cross products exceed 32 bits still compare correctly.
  EXPECT_TRUE(CRationalTime::IsGreater(CRationalTime(44100, 2000000000), CRationalTime(48000, 2000000000)));
  // 44100 ticks at 44100 and 48000 ticks at 48000 are both one second.
  EXPECT_TRUE(CRationalTime::IsEqual(CRationalTime(44100, 44100), CRationalTime(48000, 48000)));
}

TEST(FilterPooledList, OrderInsertionAndPoolLife) {
  // Nodes come in batches of 4.
  CPooledList list(4);
  int v[6];
  list.AddTail(&v[1]);
  list.AddTail(&v[2]);
  list.AddHead(&v[0]);
  EXPECT_EQ(list.AllocatedNodes(), 4u);  // one batch
  // Index 2 is the tail v[2], so v[3] goes last; the fifth node needs a second batch, giving 8.
  list.InsertAfter(list.FindIndex(2), &v[3]);
  // Inserting before index 0 makes v[5] the new head.
  list.InsertBefore(list.FindIndex(0), &v[5]);
  EXPECT_EQ(list.AllocatedNodes(), 8u);
  EXPECT_EQ(list.GetCount(), 5u);
  std::vector<void*> seen;
  // GetNext returns the entry at p and moves p on, reaching null after the tail.
  for (CPooledList::Position p = list.GetHeadPosition(); p != nullptr;) seen.push_back(CPooledList::GetNext(p));
  EXPECT_EQ(seen, (std::vector<void*>{&v[5], &v[0], &v[1], &v[2], &v[3]}));
  // Index 5 is past the five entries, so null.
  EXPECT_EQ(list.FindIndex(5), nullptr);
  // Index 2 is v[1], leaving v[5], v[0], v[2], v[3].
  list.RemoveAt(list.FindIndex(2));
  EXPECT_EQ(list.RemoveTail(), &v[3]);
  EXPECT_EQ(list.RemoveHead(), &v[5]);
  EXPECT_EQ(list.RemoveHead(), &v[0]);
  // Removed nodes stay pooled while entries remain, so the count stays 8.
  EXPECT_EQ(list.AllocatedNodes(), 8u);
  EXPECT_EQ(list.RemoveHead(), &v[2]);
  // The last entry gone: every node, pooled ones included, is freed.
  EXPECT_EQ(list.AllocatedNodes(), 0u);
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  list.AddTail(&v[4]);
  // The first entry after the full free needs a fresh batch of 4.
  EXPECT_EQ(list.AllocatedNodes(), 4u);
  CPooledList::Position p = list.GetTailPosition();
  // GetPrev returns the entry and moves p back, to null before the head.
  EXPECT_EQ(CPooledList::GetPrev(p), &v[4]);
  EXPECT_EQ(p, nullptr);
}

TEST(FilterPacketQueue, ReferencesShareThePacketAndDrainReleasesThem) {
  CMediaBuffer* packet = Filled({1, 2, 3, 4, 5, 6});
  packet->AddRef();  // the test's own reference, to watch the count
  QVfiltErr error = QVFILT_OK;
  // The whole-packet reference views the packet's bytes in place.
  CPacketRef* whole = CPacketRef::ForPacket(packet, &error);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->view->GetData(), packet->GetData());  // no copy
  // Offset 4 into six bytes leaves {5, 6} as fragment 1.
  CPacketRef* rest = CPacketRef::ForRemainder(*whole, 4, &error);
  EXPECT_EQ(Bytes(rest->view), (std::vector<uint8_t>{5, 6}));
  EXPECT_EQ(rest->fragmentIndex, 1u);
  // A repeat views the same bytes, numbered as the next fragment, 2.
  CPacketRef* again = CPacketRef::ForRepeat(*rest, &error);
  EXPECT_EQ(Bytes(again->view), (std::vector<uint8_t>{5, 6}));
  EXPECT_EQ(again->fragmentIndex, 2u);
  EXPECT_EQ(again->repeat, 1);
  // Silence holds no packet; true marks it the first of its gap.
  CPacketRef* quiet = CPacketRef::ForSilence(true);
  EXPECT_EQ(quiet->view, nullptr);
  EXPECT_EQ(quiet->firstOfGap, 1);
  // The count falls to 3 when whole is deleted and to 1 once rest and again are drained, so each
  // of those three holds one reference.
  EXPECT_EQ(packet->GetRefCount(), 4);

  {
    CPacketQueue queue;
    queue.PushBack(rest);
    queue.PushBack(again);
    // PushFront puts whole ahead of rest.
    queue.PushFront(whole);
    queue.PushBack(quiet);
    EXPECT_EQ(queue.GetCount(), 4u);
    EXPECT_EQ(queue.Front(), whole);
    // PopFront hands the entry to the caller, who deletes it.
    delete queue.PopFront();
    EXPECT_EQ(queue.Front(), rest);
    EXPECT_EQ(packet->GetRefCount(), 3);
    // Drain deletes the remaining entries and so releases their references.
    queue.Drain();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(packet->GetRefCount(), 1);
  }
  // A queue that keeps its entries leaves them to their owner.
  CPacketRef* source = CPacketRef::ForPacket(Filled({1}), &error);
  // The remainder from offset 0 views the whole one-byte packet and outlives its source.
  CPacketRef* kept = CPacketRef::ForRemainder(*source, 0, &error);
  delete source;
  {
    // A keeping queue is destroyed without deleting the entry it holds.
    CPacketQueue keeping(true);
    keeping.PushBack(kept);
  }
  EXPECT_NE(kept->view, nullptr);
  delete kept;
  // Drops the test's own reference.
  CMediaBuffer::Release(packet);
}

}  // namespace
}  // namespace engine
