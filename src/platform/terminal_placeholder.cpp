// Placeholder: the key decoder and the renderer are being written.
#include <stdexcept>

#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace quentora {
[[noreturn]] static void not_built() { throw std::logic_error("terminal layer not built yet"); }
KeyDecoder::KeyDecoder(std::uint8_t erase, bool utf8) : erase_(erase), utf8_(utf8) {}
void KeyDecoder::feed(const std::uint8_t*, std::size_t) { not_built(); }
std::optional<Key> KeyDecoder::next() { not_built(); }
std::optional<Key> KeyDecoder::expire() { not_built(); }
Renderer::Renderer(bool utf8) : utf8_(utf8) {}
void Renderer::set_terminal_size(int, int) { not_built(); }
void Renderer::invalidate() { not_built(); }
void Renderer::render(const VideoMemory&, const CursorState&, std::string&) { not_built(); }
void Renderer::release(std::string&) { not_built(); }
}  // namespace quentora
