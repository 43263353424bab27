// The compression around the part cipher of protected packages: a part is
// raw-deflated (no zlib header or trailer) before the provider enciphers it,
// and inflated after the provider deciphers it.
//
// The functions read their source with positioned block reads and leave it
// to the caller; each returns a new named memory stream holding one
// reference for the caller, or null. They may run on any thread.
#pragma once

#include <cstdint>

#include "ofd/package/IFileStream.h"

namespace XK {

// Bounds on what one entry may inflate to: at most maxBytes in all, and at
// most ratio times the size of the compressed input. Deflate reaches about
// 1,032 to 1 on long runs of one byte (a blank image, a zero-filled table),
// so the default ratio lies just above that: a lower one would refuse such
// parts. The total bound is what stops a small entry from inflating to
// gigabytes.
struct InflateLimits {
    uint64_t maxBytes = uint64_t{1} << 30;  // 1 GiB
    uint64_t ratio = 1040;
};

// Raw deflate (window bits -15, memory level 9, default level and
// strategy). An empty source gives an empty stream. Null for a null source,
// a read error or a zlib failure.
IFileStream* DeflateStream(IFileStream* source);

// Raw inflate of a whole deflate stream. An empty source gives an empty
// stream. Null for a null source, a read error, damaged data, data that ends
// before the deflate stream does, and output beyond the limits.
IFileStream* InflateStream(IFileStream* source, const InflateLimits& limits = InflateLimits());

}  // namespace XK
