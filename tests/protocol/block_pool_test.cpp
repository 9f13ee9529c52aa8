// The block pool: chunks out of shared blocks, blocks of their own for large
// requests, whole-pool release.
#include "protocol/block_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace protocol {
namespace {

int CountBlocks(const PoolBlock* b) {
  int n = 0;
  for (; b != nullptr; b = b->Next) ++n;
  return n;
}

TEST(BlockPool, SixteenByteChunksFillOneBlockUntilLessThanMinLeftRemains) {
  BlockPool pool;
  InitPool(pool, 8192);
  EXPECT_EQ(pool.BlockSize, 8164);
  EXPECT_EQ(pool.MinLeft, 16);
  // 8164 - 16 bytes of header leave room for 509 chunks of 16 (4 bytes over).
  unsigned char* first = static_cast<unsigned char*>(PoolAlloc(pool, 16));
  for (int i = 1; i < 509; ++i) {
    unsigned char* chunk = static_cast<unsigned char*>(PoolAlloc(pool, 16));
    ASSERT_EQ(chunk, first + 16 * i);
  }
  EXPECT_EQ(pool.Free, nullptr);
  ASSERT_EQ(CountBlocks(pool.Used), 1);
  EXPECT_EQ(pool.Used->Size, 8164);
  EXPECT_EQ(pool.Used->Left, 4);

  PoolAlloc(pool, 16);
  EXPECT_EQ(CountBlocks(pool.Free), 1);
  EXPECT_EQ(CountBlocks(pool.Used), 1);
  EXPECT_EQ(PoolBytes(pool), 2u * 8164);
  FreePool(&pool);
}

TEST(BlockPool, ChunksAreZeroedAlignedAndRoundedUpToSixteen) {
  BlockPool pool;
  InitPool(pool, 8192);
  unsigned char* a = static_cast<unsigned char*>(PoolAlloc(pool, 1));
  unsigned char* b = static_cast<unsigned char*>(PoolAlloc(pool, 17));
  unsigned char* c = static_cast<unsigned char*>(PoolAlloc(pool, 32));
  EXPECT_EQ(b - a, 16);
  EXPECT_EQ(c - b, 32);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(c[i], 0);
  FreePool(&pool);
}

TEST(BlockPool, ALargeRequestGetsABlockOfItsOwnSize) {
  BlockPool pool;
  InitPool(pool, 8192);
  void* big = PoolAlloc(pool, 10000);  // rounded to 10000, plus the header
  ASSERT_NE(big, nullptr);
  std::memset(big, 0xAB, 10000);
  ASSERT_EQ(CountBlocks(pool.Used), 1);  // nothing left in it
  EXPECT_EQ(pool.Used->Size, 10000 + 16);

  void* odd = PoolAlloc(pool, 9001);  // rounded up to 9008
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(pool.Used->Size, 9008 + 16);
  FreePool(&pool);
}

TEST(BlockPool, ARequestThatMissesWhileAQuarterBlockIsFreeGetsItsOwnBlock) {
  BlockPool pool;
  InitPool(pool, 8192);
  PoolAlloc(pool, 4000);  // first block: 8148 - 4000 = 4148 left
  PoolAlloc(pool, 5000);  // does not fit; 4148 * 4 >= 8164 keeps the room
  ASSERT_EQ(CountBlocks(pool.Free), 1);
  EXPECT_EQ(pool.Free->Left, 4148);
  EXPECT_EQ(pool.Used->Size, 5000 + 8 + 16);  // 5008 rounded, own size
  // Small chunks still come from the first block.
  PoolAlloc(pool, 100);
  EXPECT_EQ(pool.Free->Left, 4148 - 112);
  FreePool(&pool);
}

TEST(BlockPool, FreeingIsIdempotentAndThePoolCanBeUsedAgain) {
  BlockPool pool;
  InitPool(pool, 8192);
  FreePool(&pool);  // never allocated
  FreePool(&pool);
  FreePool(nullptr);
  ASSERT_NE(PoolAlloc(pool, 64), nullptr);
  ASSERT_NE(PoolStrDup(pool, "Host"), nullptr);
  EXPECT_STREQ(PoolStrDup(pool, "localhost"), "localhost");
  FreePool(&pool);
  FreePool(&pool);
  EXPECT_EQ(pool.Free, nullptr);
  EXPECT_EQ(pool.Used, nullptr);
  ASSERT_NE(PoolAlloc(pool, 64), nullptr);
  FreePool(&pool);
}

TEST(BlockPool, ImpossibleSizesAreRefused) {
  BlockPool pool;
  InitPool(pool, 8192);
  EXPECT_EQ(PoolAlloc(pool, SIZE_MAX), nullptr);
  EXPECT_EQ(PoolAlloc(pool, std::size_t{1} << 40), nullptr);
  FreePool(&pool);
}

}  // namespace
}  // namespace protocol
