#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

#include "desktop/pictures/decode.h"

namespace plovern_lib::pictures {
namespace {

// More scans than any real progressive JPEG has; hostile files with
// thousands of tiny scans would otherwise take minutes to decode.
constexpr int max_scans = 500;

struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void fail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1);
}

// A file cut short is a failure, not a picture padded with grey.
void on_message(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) fail(cinfo);
}

void on_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > max_scans) fail(cinfo);
  }
}

// libjpeg reports errors by longjmp back here; this frame holds only plain
// values and the pixels live in `out`, so the jump skips no destructor.
bool read_jpeg(jpeg_decompress_struct* cinfo, Failure* failure, const std::uint8_t* data, std::size_t size,
               Decoded* out, std::vector<std::uint8_t>* cmyk_row) {
  if (setjmp(failure->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!fits_pixel_cap(cinfo->image_width, cinfo->image_height)) return false;

  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    cinfo->out_color_space = JCS_CMYK;
  } else if (cinfo->jpeg_color_space == JCS_GRAYSCALE) {
    cinfo->out_color_space = JCS_GRAYSCALE;
  } else {
    cinfo->out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(cinfo);
  const int components = cinfo->output_components;
  if ((cmyk && components != 4) || (!cmyk && components != 1 && components != 3)) return false;

  const std::size_t width = cinfo->output_width;
  const std::size_t height = cinfo->output_height;
  out->width = cinfo->output_width;
  out->height = cinfo->output_height;
  out->channels = cmyk ? 3 : components;
  out->depth = 8;
  out->samples8.resize(width * height * out->channels);
  if (!cmyk) {
    while (cinfo->output_scanline < cinfo->output_height) {
      JSAMPROW row = out->samples8.data() + std::size_t{cinfo->output_scanline} * width * components;
      if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    }
  } else {
    // CMYK from JPEG files is stored inverted (the Adobe convention).
    cmyk_row->resize(width * 4);
    while (cinfo->output_scanline < cinfo->output_height) {
      const std::size_t y = cinfo->output_scanline;
      JSAMPROW row = cmyk_row->data();
      if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
      std::uint8_t* dst = out->samples8.data() + y * width * 3;
      for (std::size_t x = 0; x < width; ++x) {
        const unsigned k = (*cmyk_row)[x * 4 + 3];
        for (int c = 0; c < 3; ++c)
          dst[x * 3 + c] = static_cast<std::uint8_t>((*cmyk_row)[x * 4 + c] * k / 255);
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

std::optional<Decoded> decode_jpeg(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return std::nullopt;
  jpeg_decompress_struct cinfo{};
  Failure failure{};
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = fail;
  failure.manager.emit_message = on_message;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = on_progress;
  cinfo.progress = &progress;
  Decoded out;
  std::vector<std::uint8_t> cmyk_row;
  bool ok = false;
  try {
    ok = read_jpeg(&cinfo, &failure, bytes.data(), bytes.size(), &out, &cmyk_row);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace plovern_lib::pictures
