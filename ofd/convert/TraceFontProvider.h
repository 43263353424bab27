// What a caller gives the trace conversions (types 5 and 6) through
// ConvertOptions::TraceFonts: the trace engine (the sink, outside the
// library, which outlives the conversion) and its three texts, handed to
// every page's trace pass with mode 1.
#pragma once

#include <cstdint>

namespace XK {

class IPDF_TraceSink;

struct TraceFontProvider {
    const uint8_t* Text1 = nullptr;
    int32_t Text1Length = 0;
    const uint8_t* Text2 = nullptr;
    int32_t Text2Length = 0;
    const uint8_t* Text3 = nullptr;
    int32_t Text3Length = 0;
    IPDF_TraceSink* Sink = nullptr;
};

// The limits of the sink's parameter block: Text1 and Text2 together below
// 128 bytes, Text3 below 64.
inline constexpr int32_t kTraceTextBytes = 128;
inline constexpr int32_t kTraceThirdBytes = 64;

// Whether the provider can run: a sink, lengths that are not negative, a
// text for every length above 0, and texts within the limits. The
// converters refuse the conversion before any page otherwise.
inline bool IsUsableTraceProvider(const TraceFontProvider* provider) {
    if (!provider || !provider->Sink) return false;
    const TraceFontProvider& p = *provider;
    if (p.Text1Length < 0 || p.Text2Length < 0 || p.Text3Length < 0) return false;
    if ((p.Text1Length > 0 && !p.Text1) || (p.Text2Length > 0 && !p.Text2) || (p.Text3Length > 0 && !p.Text3))
        return false;
    return static_cast<int64_t>(p.Text1Length) + p.Text2Length < kTraceTextBytes && p.Text3Length < kTraceThirdBytes;
}

}  // namespace XK
