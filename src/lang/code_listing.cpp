/*
 * Turns compiled-block records into debugger text: DescribeInfo formats one record, and FindPoint
 * maps an address to its source point.
 */
#include "lang/code_listing.h"

#include <cstdio>

#include "lang/code_error.h"
#include "lang/code_walk.h"
#include "lang/opcode.h"
#include "platform/text_encoding.h"
#include "vm/name_table.h"
#include "vm/value.h"

namespace zarvo {
namespace {

std::string Decimal(std::int32_t n) { return std::to_string(n); }

}  // namespace

std::string DescribeInfo(const TCInfoElem& record) {
  return "op=" + std::string(OpName(record.kind)) + " ,addr=" + Decimal(record.address) + " ,info=" + record.text;
}

std::string FindPoint(const TCompiledInfo& block, std::int32_t address) {
  std::string point = "none";
  // The last matching record in list order wins, so the result is right only while info is kept in
  // address order.
  for (const TCInfoElem& e : block.info)
    if (e.kind == Op_Point && e.address < address) point = e.text;
  return point;
}

}  // namespace zarvo
