#include "report_writers.h"

namespace plchook::lint {

void ReportOut::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() < kPiece) {
    buffer_ += bytes;
    return;
  }
  Flush();
  if (!failed_ && !bytes.empty()) failed_ = !sink_(bytes);
}

bool ReportOut::Flush() {
  if (!failed_ && !buffer_.empty()) failed_ = !sink_(buffer_);
  buffer_.clear();
  return !failed_;
}

}  // namespace plchook::lint
