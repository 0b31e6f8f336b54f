#pragma once

// The plain text of a Word document, a PowerPoint presentation or an Excel
// workbook (Office Open XML: a ZIP archive of XML parts), for the agent to
// read beside the file. Failures are short sentences about "it".

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::knowledge {

enum class OfficeKind { Document, Presentation, Workbook };

// One part is read only up to this many bytes unpacked.
inline constexpr std::size_t max_office_part_bytes = 67'108'864;
// The text answered holds at most this many characters, then the note.
inline constexpr std::size_t max_office_text_chars = 2'000'000;
inline constexpr std::string_view office_cut_note =
    "\n\n[Cut here: the file's text goes on past its first 2 million characters.]";
// Cells from this column on are dropped: a sheet has no more columns.
inline constexpr std::size_t max_sheet_columns = 16'384;
// A presentation lists at most this many slides, a workbook this many sheets:
// far past any real file, and each costs a part's reading.
inline constexpr std::size_t max_office_listed_parts = 10'000;
// All parts of one file together unpack to at most this many bytes, so a
// small archive naming many large parts cannot hold its reader for long.
inline constexpr std::size_t max_office_total_bytes = 134'217'728;

// The kind the name's extension (after its last ".", any case) names:
// docx/docm, pptx/pptm, xlsx/xlsm; none for any other.
std::optional<OfficeKind> office_kind_for_name(std::string_view name);

// The file's text, or "it isn't a valid Office file", "it has no {part}",
// "its {part} could not be read: {why}", "its {part} unpacks to over 64 MB",
// "its XML could not be read: {why}", "it lists over 10,000 slides" (or
// sheets), "it unpacks to over 128 MB in all", or "its reading was stopped".
// Parts are read as streams: `stop` is looked at between parts and every
// few thousand elements, and `progress` (when set) is called each time with
// the number of elements read so far. A part listed again is read once.
using OfficeProgress = std::function<void(std::size_t elements)>;
Result<std::string> extract_office_text(OfficeKind kind, std::string_view bytes, std::stop_token stop = {},
                                        const OfficeProgress& progress = {});

}  // namespace plovern_lib::knowledge
