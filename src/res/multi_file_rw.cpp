/*
 * Builds the new file from the old bytes held in memory, using a marker that only moves forward.
 * CopyTo writes old bytes up to an offset, SkipTo passes over them, and Finish copies the rest and
 * closes.
 */
#include "res/multi_file_rw.h"

#include <algorithm>


namespace zarvo {

TMultiFileRW::TMultiFileRW(std::string_view system_path, std::string old_content)
    : old_(std::move(old_content)), out_(system_path) {}

TMultiFileRW::~TMultiFileRW() { out_.Abandon(); }

void TMultiFileRW::CopyTo(std::size_t offset) {
  offset = std::min(offset, old_.size());
  if (offset > marker_) out_.Write(std::string_view(old_).substr(marker_, offset - marker_));
  marker_ = std::max(marker_, offset);
}

void TMultiFileRW::SkipTo(std::size_t offset) { marker_ = std::max(marker_, std::min(offset, old_.size())); }

void TMultiFileRW::Finish() {
  CopyTo(old_.size());
  out_.Close();
}

}  // namespace zarvo
