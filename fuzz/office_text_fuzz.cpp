// Takes the text out of arbitrary bytes read as a Word document, a PowerPoint
// presentation or an Excel workbook (the first byte picks which); the text
// answered never passes the cut.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/knowledge/office_text.h"
#include "unicode/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using plovern_lib::knowledge::OfficeKind;
  namespace knowledge = plovern_lib::knowledge;
  const OfficeKind kinds[] = {OfficeKind::Document, OfficeKind::Presentation, OfficeKind::Workbook};
  const auto text = knowledge::extract_office_text(kinds[data[0] % 3],
                                                   std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (text && plovern_core::unicode::count_chars(*text) >
                  knowledge::max_office_text_chars + knowledge::office_cut_note.size())
    std::abort();
  if (text && !plovern_core::unicode::is_valid_utf8(*text)) std::abort();
  return 0;
}
