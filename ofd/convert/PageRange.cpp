/*
 * Turns the page options of a conversion into a half-open range and walks it, handing each page to
 * a callback after the cancel test and the progress call.
 */
#include "ofd/convert/PageRange.h"

namespace XK {

std::optional<PageRange> ResolvePageRange(const ConvertOptions& options, int32_t pageCount) {
    PageRange range;
    range.first = options.FirstPage < 0 ? 0 : options.FirstPage;
    // Comparing with pageCount - 2 before adding 1 keeps a huge LastPage from overflowing: of 10
    // pages, LastPage 8 gives end 9, while 9, 50 or -1 give 10.
    range.end = (options.LastPage >= 0 && options.LastPage <= pageCount - 2) ? options.LastPage + 1
                                                                             : pageCount;
    if (range.Count() <= 0) return std::nullopt;
    return range;
}

bool ForEachPageInRange(const ConvertOptions& options, int32_t pageCount,
                        const std::function<bool(int32_t page)>& convertPage) {
    const std::optional<PageRange> range = ResolvePageRange(options, pageCount);
    if (!range) return false;
    const int32_t total = range->Count();
    for (int32_t page = range->first; page < range->end; ++page) {
        // Cancel is read afresh before every page: the caller sets it from
        // inside Progress.
        if (options.Cancel) break;
        if (options.Progress) options.Progress(options.UserData, total, page - range->first + 1);
        if (!convertPage(page)) return false;
    }
    return true;
}

}  // namespace XK
