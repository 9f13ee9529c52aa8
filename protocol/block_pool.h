// An arena for the many small pieces of a result that live and die together:
// chunks are handed out of larger blocks and only the whole pool is freed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

// The header at the start of every block; the chunks follow it.
struct PoolBlock {
  PoolBlock* Next;     // next block of the same list
  std::int32_t Left;   // bytes still free at the end of the block
  std::int32_t Size;   // size of the whole block, header included
};
static_assert(sizeof(PoolBlock) == 16, "chunks start 16 bytes into their block");

// A plain record: copying it moves the blocks (the copy owns them, the
// original must be set up afresh with InitPool before it is used again).
struct BlockPool {
  // Blocks that still have room, in the order they were created.
  PoolBlock* Free = nullptr;
  // Blocks with less than MinLeft bytes left, most recent first.
  PoolBlock* Used = nullptr;
  // Smallest room for which a block stays in Free: 16, or 8 for row stores.
  std::int32_t MinLeft = 16;
  // Size of a standard new block: the block size given to InitPool less 28.
  std::int32_t BlockSize = 0;
};

// Sets Pool up empty (it must hold no blocks, or they are lost). MinLeft 16.
void InitPool(BlockPool& pool, std::int32_t blockSize);

// A zero-filled chunk of at least Size bytes, 16-byte aligned, valid until
// FreePool; none (nullptr) when no memory can be had.
void* PoolAlloc(BlockPool& pool, std::size_t size);

// A copy of Text with its terminator inside the pool, or none.
char* PoolStrDup(BlockPool& pool, const char* text);

// Frees every block; the pool is empty and usable again. None does nothing.
void FreePool(BlockPool* pool);

// Bytes of all blocks the pool holds, headers included (for measurements).
std::size_t PoolBytes(const BlockPool& pool);

}  // namespace protocol
