/*
 * Writes a code block's link records and code bytes through ByteWriter, and reads them back
 * through ByteReader in the same order. A block that is read back is validated before the caller
 * receives it.
 */
#include "bytecode/compiled_info_file.h"

#include "bytecode/code_validation.h"

namespace zarvo {

void SaveCompiledInfo(const TCompiledInfo& block, ByteWriter& out) {
  out.WriteInt32(static_cast<std::int32_t>(block.info.size()));
  for (const TCInfoElem& e : block.info) {
    out.WriteInt32(e.kind);
    out.WriteInt32(e.address);
    out.WriteText(e.text);
  }
  // The code length goes before the bytes, so the reader knows how many bytes to take.
  out.WriteInt32(block.CodeLength());
  out.WriteBytes(block.code.data(), block.code.size());
}

std::unique_ptr<TCompiledInfo> LoadCompiledInfo(ByteReader& in) {
  auto block = std::make_unique<TCompiledInfo>();
  // A record takes at least 13 bytes: kind, address, text length and its NUL.
  const std::int32_t records = in.ReadCount(13);
  block->info.reserve(static_cast<std::size_t>(records));
  for (std::int32_t i = 0; i < records; ++i) {
    TCInfoElem e;
    e.kind = in.ReadInt32();
    e.address = in.ReadInt32();
    e.text = in.ReadText();
    block->info.push_back(std::move(e));
  }
  // Each unit of this count is one code byte, so the smallest size per unit is 1.
  const std::int32_t length = in.ReadCount(1);
  const std::string_view code = in.ReadBytes(static_cast<std::size_t>(length));
  block->code.assign(code.begin(), code.end());
  // Validation runs before the return, so a caller never holds unchecked code. On a fault the
  // ECodeError propagates and the unique_ptr frees the block.
  ValidateCode(*block);
  return block;
}

}  // namespace zarvo
