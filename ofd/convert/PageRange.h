// The page range of a conversion and the loop every converter's pages run
// through, so that range, cancel and progress mean the same for each type.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "ofd/convert/ConvertOptions.h"

namespace XK {

// Pages first .. end - 1 of the source, 0-based.
struct PageRange {
    int32_t first = 0;
    int32_t end = 0;
    int32_t Count() const { return end - first; }
};

// The range the options select in a source of pageCount pages: first is
// FirstPage, or 0 when negative; end is LastPage + 1 when LastPage lies in
// 0 .. pageCount - 2, else pageCount. Empty (no value) when no page is left.
std::optional<PageRange> ResolvePageRange(const ConvertOptions& options, int32_t pageCount);

// Runs convertPage for the pages of the range in ascending order. Before
// each page: first the Cancel test (a set flag ends the loop), then Progress
// (UserData, pages in the range, 1-based place of the page in it). False
// when the range is empty or convertPage fails; a cancelled loop is true,
// the pages converted so far being kept.
bool ForEachPageInRange(const ConvertOptions& options, int32_t pageCount,
                        const std::function<bool(int32_t page)>& convertPage);

}  // namespace XK
