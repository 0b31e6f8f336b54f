/*
 * Turns the first image of an in-memory GIF into eight-bit RGBA pixels. decode_gif checks the
 * signature and opens giflib on a GifSource cursor, which read_from_memory advances as giflib asks
 * for bytes. read_first_frame then walks the records, remembers the transparent index from an
 * extension ahead of the image, and paints the frame through its colour map. Failures on the way
 * end in an empty result.
 */
#include <gif_lib.h>

#include <cstring>

#include "desktop/pictures/decode.h"

namespace plovern_lib::pictures {
namespace {

struct GifSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
};

int read_from_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  if (length <= 0) return 0;
  // Clamped to what is left, so a file that ends early gives giflib a short count, which it treats
  // as a read error.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), source->size - source->at);
  std::memcpy(out, source->data + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

// Closes the giflib handle on each way out of decode_gif, a thrown bad_alloc included; a handle
// that failed to open is null and is skipped.
struct Closer {
  GifFileType* gif;
  ~Closer() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// Reads the first image of the file onto an RGBA canvas of the file's
// screen size; pixels the frame does not cover stay transparent.
bool read_first_frame(GifFileType* gif, Decoded& out) {
  // giflib defines this as -1, which no pixel index equals, so without a graphics control block
  // the whole frame is opaque.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
      // giflib hands over the block with its length in byte 0, and the four bytes of a graphics
      // control block start after it.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          transparent = control.TransparentColor;
      }
      // The remaining sub-blocks must be read up to the null that ends them, or the next record
      // type would be read from the middle of the extension.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colours || desc.Width <= 0 || desc.Height <= 0) return false;
    // Checked before the index buffer is allocated, since its size comes straight from the file.
    if (!fits_pixel_cap(desc.Width, desc.Height)) return false;
    std::uint64_t canvas_w = gif->SWidth > 0 ? gif->SWidth : desc.Width;
    std::uint64_t canvas_h = gif->SHeight > 0 ? gif->SHeight : desc.Height;
    if (!fits_pixel_cap(canvas_w, canvas_h)) return false;

    const std::size_t fw = static_cast<std::size_t>(desc.Width);
    const std::size_t fh = static_cast<std::size_t>(desc.Height);
    std::vector<GifPixelType> indices(fw * fh);
    if (desc.Interlace) {
      // Interlaced rows arrive in four passes. With ten rows the order is 0 and 8, then 4, then 2
      // and 6, then 1, 3, 5, 7 and 9.
      static constexpr int offsets[] = {0, 4, 2, 1};
      static constexpr int jumps[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (std::size_t y = offsets[pass]; y < fh; y += jumps[pass]) {
          if (DGifGetLine(gif, indices.data() + y * fw, desc.Width) == GIF_ERROR) return false;
        }
      }
    } else {
      for (std::size_t y = 0; y < fh; ++y) {
        if (DGifGetLine(gif, indices.data() + y * fw, desc.Width) == GIF_ERROR) return false;
      }
    }

    out.width = static_cast<std::uint32_t>(canvas_w);
    out.height = static_cast<std::uint32_t>(canvas_h);
    out.channels = 4;
    out.depth = 8;
    out.samples8.assign(canvas_w * canvas_h * 4, 0);
    for (std::size_t y = 0; y < fh; ++y) {
      const std::uint64_t cy = static_cast<std::uint64_t>(desc.Top) + y;
      // Rows and columns of the frame that fall outside the canvas are dropped; the sign test
      // catches offsets that the unsigned cast would wrap.
      if (desc.Top < 0 || cy >= canvas_h) continue;
      for (std::size_t x = 0; x < fw; ++x) {
        const std::uint64_t cx = static_cast<std::uint64_t>(desc.Left) + x;
        if (desc.Left < 0 || cx >= canvas_w) continue;
        const int index = indices[y * fw + x];
        if (index == transparent) continue;
        std::uint8_t* px = out.samples8.data() + (cy * canvas_w + cx) * 4;
        // An index beyond the colour map keeps the zeros of the canvas and so becomes opaque
        // black.
        if (index < colours->ColorCount) {
          px[0] = colours->Colors[index].Red;
          px[1] = colours->Colors[index].Green;
          px[2] = colours->Colors[index].Blue;
        }
        px[3] = 255;
      }
    }
    return true;
  }
}

}  // namespace

std::optional<Decoded> decode_gif(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF8", 4) != 0) return std::nullopt;
  GifSource source{bytes.data(), bytes.size(), 0};
  int error = 0;
  // source is declared first and so outlives the handle that reads through its address.
  Closer file{DGifOpen(&source, read_from_memory, &error)};
  if (!file.gif) return std::nullopt;
  Decoded out;
  try {
    if (!read_first_frame(file.gif, out)) return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return out;
}

}  // namespace plovern_lib::pictures
