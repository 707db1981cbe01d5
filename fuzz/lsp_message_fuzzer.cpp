// Arbitrary bytes from a client: the message reader must read the same frames however the bytes
// come in pieces, and the server must answer every message it reads, whatever it holds, without
// a crash, a hang or an answer that is not framed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "message_reader.h"
#include "server.h"

namespace {

namespace server = plchook::lint_server;

bool Same(const std::vector<server::Frame>& a, const std::vector<server::Frame>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].text != b[i].text) return false;
  }
  return true;
}

// Each answer is a header and a body of the length it says.
bool Framed(std::string_view out) {
  while (!out.empty()) {
    constexpr std::string_view kHead = "Content-Length: ";
    if (out.substr(0, kHead.size()) != kHead) return false;
    const std::size_t end = out.find("\r\n\r\n");
    if (end == std::string_view::npos) return false;
    const std::size_t length =
        std::strtoull(std::string(out.substr(kHead.size(), end)).c_str(), nullptr, 10);
    if (out.size() - end - 4 < length) return false;
    out.remove_prefix(end + 4 + length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<server::Frame> whole, pieces;
  server::MessageReader a(512, 256), b(512, 256);
  a.Feed(bytes, whole);
  for (std::size_t i = 0; i < bytes.size(); i += piece) b.Feed(bytes.substr(i, piece), pieces);
  if (!Same(whole, pieces) || a.InFrame() != b.InFrame()) std::abort();

  std::string out;
  server::ServerHost host;
  host.write = [&out](std::string_view written) {
    out.append(written);
    return true;
  };
  host.readFile = [](const std::string&, std::string&, std::string& why) {
    why = "no files here";
    return false;
  };
  server::Server lsp(host);
  // Initialized first, so that the rest reaches the documents.
  const std::string init =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
  lsp.Feed("Content-Length: " + std::to_string(init.size()) + "\r\n\r\n" + init);
  for (std::size_t i = 0; i < bytes.size() && !lsp.Ended(); i += piece)
    lsp.Feed(bytes.substr(i, piece));
  if (!Framed(out)) std::abort();
  return 0;
}
