#ifndef PLCHOOK_LINT_SERVER_MESSAGE_READER_H
#define PLCHOOK_LINT_SERVER_MESSAGE_READER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plchook::lint_server {

// What the reader takes from the stream: a message's body, or a frame it could not read, with
// why on one line. After a bad frame it reads on from the next Content-Length.
struct Frame {
  enum class Kind { kBody, kBadFrame };
  Kind kind;
  std::string text;  // the body, or why the frame was bad
};

// Reads `Content-Length` framed messages from bytes as they come, holding at most one header and
// one body: a header longer than `maxHeader` or a body longer than `maxBody` is a bad frame (the
// body's bytes are passed over as they come, never held).
class MessageReader {
 public:
  explicit MessageReader(std::size_t maxBody = std::size_t{256} << 20, std::size_t maxHeader = 8192)
      : maxBody_(maxBody), maxHeader_(maxHeader) {}

  // Reads `bytes`, appending each frame it completes to `frames`.
  void Feed(std::string_view bytes, std::vector<Frame>& frames);
  // Whether the stream stopped inside a frame (a header or body begun and not ended).
  bool InFrame() const;

 private:
  enum class State { kHeader, kBody, kSkipBody, kResync };
  void HeaderLine(std::string_view line, std::vector<Frame>& frames);
  void Bad(std::string why, std::vector<Frame>& frames);
  // Passes over bytes to the next Content-Length.
  void Resync();

  const std::size_t maxBody_, maxHeader_;
  State state_ = State::kHeader;
  std::string header_;           // the header line being read, or the resync's last bytes
  std::size_t headerBytes_ = 0;  // of the whole header so far
  bool haveLength_ = false;
  std::size_t length_ = 0;
  std::string body_;
  std::size_t toSkip_ = 0;
};

}  // namespace plchook::lint_server

#endif
