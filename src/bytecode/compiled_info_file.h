#pragma once

#include <memory>

#include "bytecode/compiled_info.h"
#include "platform/binary_stream.h"

namespace zarvo {

// A code block inside a compiled-class file: the record count, each record
// (kind, address, text), the code length and the code bytes.
void SaveCompiledInfo(const TCompiledInfo& block, ByteWriter& out);

// Reads what SaveCompiledInfo wrote and validates the code (ValidateCode), so
// a damaged file raises EReadError or ECodeError and never yields a block that
// could run outside itself.  Operands that name run-time objects still hold
// the values of the run that wrote them until Relink refills them.
std::unique_ptr<TCompiledInfo> LoadCompiledInfo(ByteReader& in);

}  // namespace zarvo
