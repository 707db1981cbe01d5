/*
 * Cuts a byte stream into messages, in whatever pieces it arrives. Feed is a state machine: it
 * gathers a header line up to its line feed and hands it to HeaderLine, whose blank line at the
 * header's end leads on to the body, or to passing over one that is too long. A malformed header
 * line gives a bad frame and starts a search for the next length field, which is then read as a
 * header again. What is incomplete stays in the members until the next call.
 */
#include "message_reader.h"

#include <algorithm>
#include <cctype>

#include "ascii_case.h"

namespace plchook::lint_server {
namespace {

constexpr std::string_view kLengthField = "content-length";

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A field's name is a token: letters, digits and a few marks, as HTTP's are.
bool IsToken(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

// Where "Content-Length" begins in `text`, in any letter case.
std::size_t FindLengthField(std::string_view text) {
  // Adding on the left keeps a text shorter than the field from wrapping an unsigned difference.
  for (std::size_t i = 0; i + kLengthField.size() <= text.size(); ++i) {
    if (lint::SameLetters(text.substr(i, kLengthField.size()), kLengthField)) return i;
  }
  return std::string_view::npos;
}

// A shown piece of what the stream sent, on one line.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, 40)) {
    shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  return text.size() > 40 ? shown + "..." : shown;
}

}  // namespace

bool MessageReader::InFrame() const {
  // A resync counts as outside a frame, as its bad frame was reported already. headerBytes_ stands
  // for the header's finished lines, header_ for the one begun.
  return state_ == State::kBody || state_ == State::kSkipBody ||
         (state_ == State::kHeader && (headerBytes_ > 0 || !header_.empty()));
}

void MessageReader::Bad(std::string why, std::vector<Frame>& frames) {
  // Leaves state_ alone: the caller resyncs, or stays in kHeader where the header did end.
  frames.push_back({Frame::Kind::kBadFrame, std::move(why)});
  header_.clear();
  headerBytes_ = 0;
  haveLength_ = false;
  length_ = 0;
}

void MessageReader::Resync() {
  state_ = State::kResync;
  header_.clear();
}

void MessageReader::HeaderLine(std::string_view line, std::vector<Frame>& frames) {
  if (line.empty()) {
    if (headerBytes_ == 0) return;  // blank lines between frames are passed over
    if (!haveLength_) {
      Bad("a message's header has no Content-Length", frames);
      return;
    }
    const std::size_t length = length_;
    header_.clear();
    headerBytes_ = 0;
    haveLength_ = false;
    if (length > maxBody_) {
      frames.push_back({Frame::Kind::kBadFrame, "a message of " + std::to_string(length) +
                                                    " bytes is more than the " +
                                                    std::to_string(maxBody_) + " taken"});
      toSkip_ = length;
      state_ = toSkip_ > 0 ? State::kSkipBody : State::kHeader;
      return;
    }
    body_.clear();
    // The length is only announced so far, so no more than 1 MiB is set aside for it.
    body_.reserve(std::min<std::size_t>(length, std::size_t{1} << 20));  // grown as it comes
    length_ = length;
    state_ = State::kBody;
    // Finished here, because Feed enters kBody only with further bytes and an empty body would
    // wait for the next message.
    if (length == 0) {
      frames.push_back({Frame::Kind::kBody, {}});
      state_ = State::kHeader;
    }
    return;
  }
  // Two for the line's end, even where a bare line feed came. The sum being above zero also tells
  // the blank line that ends a header from one between frames.
  headerBytes_ += line.size() + 2;
  const std::size_t colon = line.find(':');
  const std::string_view name = colon == std::string_view::npos ? line : line.substr(0, colon);
  if (colon == std::string_view::npos || !IsToken(name)) {
    Bad("not a header line: '" + Shown(line) + "'", frames);
    Resync();
    return;
  }
  if (!lint::SameLetters(name, kLengthField))
    return;  // Content-Type and others say nothing we need
  const std::string_view value = Trimmed(line.substr(colon + 1));
  std::size_t length = 0;
  // At most 18 digits stay below 10^18, so the sum cannot overflow a 64-bit size_t.
  bool number = !value.empty() && value.size() <= 18;
  for (const char c : value) {
    if (c < '0' || c > '9') number = false;
    if (number) length = length * 10 + static_cast<std::size_t>(c - '0');
  }
  // A repeated field is taken when it gives the same length; two different ones leave the body's
  // end unknown.
  if (!number || (haveLength_ && length != length_)) {
    Bad("Content-Length is no length: '" + Shown(value) + "'", frames);
    Resync();
    return;
  }
  haveLength_ = true;
  length_ = length;
}

void MessageReader::Feed(std::string_view bytes, std::vector<Frame>& frames) {
  while (!bytes.empty()) {
    switch (state_) {
      case State::kHeader: {
        const std::size_t feed = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, feed);
        // Checked before the piece is appended, so header_ never grows past the limit here.
        if (header_.size() + piece.size() + headerBytes_ > maxHeader_) {
          // What follows the overlong line's first byte is searched for the next header, however
          // the line came in pieces.
          std::string rest = header_.empty() ? std::string(bytes.substr(1)) : header_.substr(1);
          if (!header_.empty()) rest.append(bytes);
          Bad("a message's header is longer than " + std::to_string(maxHeader_) + " bytes", frames);
          Resync();
          // One byte shorter than what failed: a line that itself begins with Content-Length would
          // otherwise be found again and fail again without end.
          Feed(rest, frames);
          return;
        }
        header_.append(piece);
        if (feed == std::string_view::npos) return;
        bytes.remove_prefix(feed + 1);
        std::string line;
        line.swap(header_);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        HeaderLine(line, frames);
        break;
      }
      case State::kBody: {
        // Bytes past the body's end stay in `bytes` for the next header.
        const std::size_t take = std::min(bytes.size(), length_ - body_.size());
        body_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (body_.size() == length_) {
          frames.push_back({Frame::Kind::kBody, std::move(body_)});
          body_.clear();
          state_ = State::kHeader;
        }
        break;
      }
      case State::kSkipBody: {
        const std::size_t take = std::min(bytes.size(), toSkip_);
        toSkip_ -= take;
        bytes.remove_prefix(take);
        if (toSkip_ == 0) state_ = State::kHeader;
        break;
      }
      case State::kResync: {
        // On to the next Content-Length, wherever it begins: after a frame that could not be
        // read, its body runs straight into the next header. Its beginning is held back, as it
        // may come in pieces.
        header_.append(bytes.substr(0, maxHeader_));
        bytes.remove_prefix(std::min(bytes.size(), maxHeader_));
        const std::size_t found = FindLengthField(header_);
        if (found == std::string::npos) {
          // Keeps the last 13 bytes, one less than the field's name: "Content-Le" now and "ngth:
          // 5" in the next call are still found together.
          header_.erase(0, header_.size() - std::min(header_.size(), kLengthField.size() - 1));
          break;
        }
        const std::string rest = header_.substr(found);
        header_.clear();
        headerBytes_ = 0;
        state_ = State::kHeader;
        // The loop then goes on with the rest of `bytes` in whatever state this call leaves.
        Feed(rest, frames);
        break;
      }
    }
  }
}

}  // namespace plchook::lint_server
