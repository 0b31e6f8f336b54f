// Feeds arbitrary bytes to the GIF decoder, then, for pictures small enough
// to keep the run fast, through the square, the resampling and the encoder.
#include <cstddef>
#include <cstdint>

#include "desktop/pictures/decode.h"
#include "desktop/pictures/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib::pictures;
  auto picture = decode_gif({data, size});
  if (picture && std::uint64_t{picture->width} * picture->height <= 262'144) {
    auto square = square_over_white(*picture);
    (void)encode_jpeg(square);
  }
  return 0;
}
