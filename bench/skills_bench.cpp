// Zipping a skill of 1,000 files and 50 MB against deflating the same bytes
// with zlib alone at level 6: the archive's own work (headers, CRCs, the
// central directory) should cost within 10% of the deflating.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "desktop/skills/archive.h"

namespace {

using plovern_lib::skills::PackedFile;

// Built once, on the first call, and shared by both benchmarks, so they compress identical bytes.
// The fixed seed, with plain remainders instead of library distributions, gives the same text on
// every run.
const std::vector<PackedFile>& skill_files() {
  static const std::vector<PackedFile> files = [] {
    std::mt19937 random(11);
    const char* words[] = {"skill ", "carousel ", "brand ", "layout ", "colour ", "slide ", "\n", "def ", "return ",
                           "{", "}", "0x3f ", "import ", "the ", "of "};
    std::vector<PackedFile> out;
    // Whole division gives 52,428 bytes a file, so the 1,000 files together fall 800 bytes short
    // of 50 MiB.
    const std::size_t each = 50u * 1024 * 1024 / 1000;
    for (int i = 0; i < 1000; ++i) {
      std::string text;
      text.reserve(each);
      while (text.size() < each) {
        text += words[random() % std::size(words)];
        // A stray letter after about one word in eight breaks up the repeats, so the text does not
        // compress unrealistically well.
        if (random() % 8 == 0) text += static_cast<char>('a' + random() % 26);
      }
      // The last word may run past the size; cutting it keeps all files equally long.
      text.resize(each);
      out.push_back({"refs/part-" + std::to_string(i) + ".md", std::move(text), i % 50 == 0});
    }
    return out;
  }();
  return files;
}

void BM_ZipSkill(benchmark::State& state) {
  // Fetched before the loop, so that making the files is not timed.
  const auto& files = skill_files();
  for (auto _ : state) {
    auto zipped = plovern_lib::skills::zip_skill_files(files);
    benchmark::DoNotOptimize(zipped);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 50 * 1024 * 1024);
}
BENCHMARK(BM_ZipSkill)->Unit(benchmark::kMillisecond);

void BM_ZlibAloneLevel6(benchmark::State& state) {
  const auto& files = skill_files();
  for (auto _ : state) {
    std::size_t total = 0;
    for (const auto& file : files) {
      z_stream z{};
      // Negative window bits ask for raw deflate data, as zip entries hold it, without zlib's
      // header and checksum.
      deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      // deflateBound gives the worst case for this stream's settings, so the single Z_FINISH call
      // below has room to finish.
      std::string out(deflateBound(&z, static_cast<uLong>(file.contents.size())), '\0');
      // zlib's next_in is not const by default, hence the cast; deflate only reads from it.
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.contents.data()));
      z.avail_in = static_cast<uInt>(file.contents.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, Z_FINISH);
      total += z.total_out;
      deflateEnd(&z);
    }
    benchmark::DoNotOptimize(total);
  }
  // The same nominal byte count as in BM_ZipSkill, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 50 * 1024 * 1024);
}
BENCHMARK(BM_ZlibAloneLevel6)->Unit(benchmark::kMillisecond);

}  // namespace
