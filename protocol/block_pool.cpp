/*
 * PoolAlloc rounds each request to 16 bytes and takes it first-fit from the unused tail of a Free
 * block, or callocs a new block appended to Free. It moves a block to Used once its room falls
 * below MinLeft. Nothing is freed singly: FreePool releases both lists at once.
 */
#include "protocol/block_pool.h"

#include <cstdlib>
#include <cstring>

namespace protocol {
namespace {

constexpr std::int32_t kHeader = static_cast<std::int32_t>(sizeof(PoolBlock));
constexpr std::int32_t kBlockOverhead = 28;

void FreeList(PoolBlock* block) {
  while (block != nullptr) {
    PoolBlock* next = block->Next;
    std::free(block);
    block = next;
  }
}

}  // namespace

void InitPool(BlockPool& pool, std::int32_t blockSize) {
  pool.Free = nullptr;
  pool.Used = nullptr;
  pool.MinLeft = 16;
  pool.BlockSize = blockSize - kBlockOverhead;
}

void* PoolAlloc(BlockPool& pool, std::size_t size) {
  // Sizes beyond what a block's 32-bit counters hold are refused.
  if (size > static_cast<std::size_t>(INT32_MAX - 2 * kHeader)) return nullptr;
  // Rounds up to a multiple of 16, keeping chunks aligned: 20 becomes 32, and 0 stays 0.
  const std::int32_t n = static_cast<std::int32_t>((size + 15) & ~static_cast<std::size_t>(15));

  PoolBlock* previous = nullptr;
  PoolBlock* block = pool.Free;
  std::int32_t largestLeft = 0;
  while (block != nullptr && block->Left < n) {
    if (block->Left > largestLeft) largestLeft = block->Left;
    previous = block;
    block = block->Next;
  }

  if (block == nullptr) {
    std::int32_t blockSize = n + kHeader;
    // A request too big for a standard block always gets a block of its own size. A smaller one
    // gets a standard block unless some Free block still has a quarter of BlockSize left. With
    // BlockSize 8164 and 2048 bytes left somewhere, 8192 >= 8164, so the new block is exactly n +
    // 16.
    if (largestLeft * 4 < pool.BlockSize && blockSize < pool.BlockSize) blockSize = pool.BlockSize;
    block = static_cast<PoolBlock*>(std::calloc(1, static_cast<std::size_t>(blockSize)));
    if (block == nullptr) return nullptr;
    block->Next = nullptr;
    block->Left = blockSize - kHeader;
    block->Size = blockSize;
    // Append at the end of Free; Previous is its last block.
    if (previous == nullptr) {
      pool.Free = block;
    } else {
      previous->Next = block;
    }
  }

  // Size - Left is the bytes already used, header included, so a block's first chunk starts at
  // offset 16.
  unsigned char* chunk = reinterpret_cast<unsigned char*>(block) + block->Size - block->Left;
  block->Left -= n;

  // Previous is still this block's predecessor in Free, whether the block was found or just
  // appended.
  if (block->Left < pool.MinLeft) {
    if (previous == nullptr) {
      pool.Free = block->Next;
    } else {
      previous->Next = block->Next;
    }
    block->Next = pool.Used;
    pool.Used = block;
  }
  return chunk;
}

char* PoolStrDup(BlockPool& pool, const char* text) {
  std::size_t length = std::strlen(text);
  char* copy = static_cast<char*>(PoolAlloc(pool, length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

void FreePool(BlockPool* pool) {
  if (pool == nullptr) return;
  FreeList(pool->Used);
  FreeList(pool->Free);
  // MinLeft and BlockSize are kept, so the pool can allocate again without InitPool.
  pool->Used = nullptr;
  pool->Free = nullptr;
}

std::size_t PoolBytes(const BlockPool& pool) {
  std::size_t total = 0;
  for (const PoolBlock* b = pool.Used; b != nullptr; b = b->Next) total += static_cast<std::size_t>(b->Size);
  for (const PoolBlock* b = pool.Free; b != nullptr; b = b->Next) total += static_cast<std::size_t>(b->Size);
  return total;
}

}  // namespace protocol
