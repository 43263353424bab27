/*
 * Turns a bitmap, with an optional palette and soft mask, into a PDF image stream. SetImageBitmap
 * picks a sample layout, and that one choice decides the dictionary entries, the way pixels are
 * packed and which coders can be used, so the three have to be changed together. The samples are
 * then coded with deflate, JPEG or JBIG2, and a soft mask becomes a stream of its own that the
 * image refers to. SetStream comes last and either refills the image's existing stream or creates
 * a new one. Failures, including running out of memory while the image is built, come back as
 * false.
 */
#include "ofd/pdfext/PdfImageSource.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CCodec_Jbig2Module.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Image.h"

namespace XK {

namespace {

// On libjpeg's quality scale, which ends at 100.
constexpr int kJpegQuality = 75;

// How samples are stored in the PDF, which is not the same as the bitmap's own format: the one-bit
// layouts are packed from bitmaps that hold a byte per pixel.
enum class Layout { kOneBitIndexed, kOneBitMask, kGray, kIndexed, kRgb };

// Only alpha 0 counts as clear; a colour with alpha 1 is already opaque for this test.
bool IsOpaque(uint32_t argb) { return (argb >> 24) != 0; }

// Accepts a null bitmap and answers false, so callers can pass an optional mask's bitmap without a
// test of their own.
bool SizeAllowed(const CFX_DIBitmap* bitmap) {
    return bitmap && bitmap->GetWidth() >= 1 && bitmap->GetHeight() >= 1 &&
           CFX_DIBitmap::IsSizeAllowed(bitmap->GetWidth(), bitmap->GetHeight());
}

// Sample bytes of the layout, counted before anything is allocated; 0 when
// too large to hold in memory.
uint64_t SampleBytes(const CFX_DIBitmap& bitmap, Layout layout) {
    // Widened before multiplying: 70000 by 70000 pixels is 4.9 billion, more than 32 bits hold.
    const uint64_t w = static_cast<uint64_t>(bitmap.GetWidth()), h = static_cast<uint64_t>(bitmap.GetHeight());
    // One-bit rows are rounded up to whole bytes. A bitmap 10 wide and 3 high needs 2 bytes a row
    // and 6 in all, against 30 as gray and 90 as RGB.
    const uint64_t bytes = layout == Layout::kOneBitIndexed || layout == Layout::kOneBitMask ? (w + 7) / 8 * h
                           : layout == Layout::kRgb                                         ? w * h * 3
                                                                                            : w * h;
    // The 0 cannot be mistaken for a real size, because SizeAllowed has already required at least
    // one pixel each way.
    return bytes <= kMaxPartBytes ? bytes : 0;
}

// The oneBit flag counts only for bitmaps with a single channel; on a colour bitmap it is ignored
// and the result is kRgb.
Layout LayoutOf(const PdfImageSource& source) {
    const CFX_DIBitmap& bitmap = *source.bitmap;
    const DibFormat format = bitmap.GetFormat();
    if (source.oneBit && (format == DibFormat::kMask || format == DibFormat::kGray)) {
        // Two opaque colours can be stored as a palette. If either one is clear, or there are not
        // exactly two, the picture becomes a stencil that is painted in the current fill colour.
        const bool indexed = format != DibFormat::kMask && source.palette.size() == 2 && IsOpaque(source.palette[0]) &&
                             IsOpaque(source.palette[1]);
        return indexed ? Layout::kOneBitIndexed : Layout::kOneBitMask;
    }
    // A palette matters here only for kGray. A kMask bitmap with a palette is still stored as
    // plain gray.
    if (format == DibFormat::kGray && !source.palette.empty()) return Layout::kIndexed;
    if (format == DibFormat::kGray || format == DibFormat::kMask) return Layout::kGray;
    return Layout::kRgb;
}

// Rows packed most significant bit first, bit 1 for values of 128 or more.
void PackBits(const CFX_DIBitmap& bitmap, std::string& out) {
    const int w = bitmap.GetWidth();
    const size_t rowBytes = (static_cast<size_t>(w) + 7) / 8;
    // Starting from zero lets the loop set only the 1 bits, and leaves the padding bits at the end
    // of each row at 0.
    out.assign(rowBytes * bitmap.GetHeight(), '\0');
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        auto* dst = reinterpret_cast<uint8_t*>(out.data()) + rowBytes * y;
        for (int x = 0; x < w; ++x) {
            // Pixel 10 goes to byte 1, bit 0x80 >> 2 = 0x20.
            if (row[x] >= 128) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
}

void CopyRows(const CFX_DIBitmap& bitmap, std::string& out) {
    const size_t w = static_cast<size_t>(bitmap.GetWidth());
    out.resize(w * bitmap.GetHeight());
    // Going through GetScanline for each row leaves no gaps in the output, whatever the distance
    // between rows in the bitmap.
    for (int y = 0; y < bitmap.GetHeight(); ++y) std::copy_n(bitmap.GetScanline(y), w, out.data() + w * y);
}

// RGB samples; for kBgra the straight colour and, when alpha is given, the
// alpha bytes, both from one pass over the premultiplied pixels.
void RgbRows(const CFX_DIBitmap& bitmap, std::string& rgb, std::string* alpha) {
    const size_t w = static_cast<size_t>(bitmap.GetWidth());
    const int h = bitmap.GetHeight();
    rgb.resize(w * h * 3);
    if (alpha) alpha->resize(w * h);
    auto* out = reinterpret_cast<uint8_t*>(rgb.data());
    auto* outAlpha = alpha ? reinterpret_cast<uint8_t*>(alpha->data()) : nullptr;
    const bool premultiplied = bitmap.GetFormat() == DibFormat::kBgra;
    const int step = bitmap.GetBytesPerPixel();
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = bitmap.GetScanline(y);
        for (size_t x = 0; x < w; ++x, p += step, out += 3) {
            if (!premultiplied) {
                // The bitmap holds blue first, PDF wants red first.
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                continue;
            }
            const int a = p[3];
            if (outAlpha) *outAlpha++ = static_cast<uint8_t>(a);
            if (a == 255) {
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            } else if (a == 0) {
                // Kept apart because the division below would be by zero. The black written here
                // is a placeholder that FillClearColours replaces when some other pixel shows.
                out[0] = out[1] = out[2] = 0;
            } else {
                // Undoes the premultiplication, with a / 2 added to round to nearest: c = 64 at a
                // = 128 gives (16320 + 64) / 128 = 128. A colour larger than its alpha would
                // overflow the byte, as c = 200 at a = 100 gives 510, so the result is capped at
                // 255.
                auto un = [a](int c) { return static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a)); };
                out[0] = un(p[2]);
                out[1] = un(p[1]);
                out[2] = un(p[0]);
            }
        }
    }
}

// Clear pixels take the colour of the nearest pixel that shows (breadth
// first over the four neighbours). A PDF reader scales the colour and the
// soft mask of an image apart, so the colour of clear pixels runs into the
// edges of what shows: left black (what a clear premultiplied pixel holds),
// it darkens them; the neighbours' colour keeps them as they are drawn from
// premultiplied pixels. An image with nothing that shows is left as it is.
void FillClearColours(int width, int height, std::string& rgb, const std::string& alpha) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (count == 0 || alpha.size() != count || rgb.size() != 3 * count) return;
    // Entries are never removed; head moves along instead. Each pixel enters at most once, so the
    // queue ends with count entries at most.
    std::vector<uint32_t> queue;
    std::vector<uint8_t> done(count, 0);
    for (size_t i = 0; i < count; ++i)
        if (alpha[i] != 0) {
            done[i] = 1;
            // All showing pixels are queued before any is expanded, so the fill grows from all of
            // them one step at a time. In a single row A, clear, clear, clear, B the result is A A
            // A B B, the tie in the middle going to the pixel queued earlier.
            queue.push_back(static_cast<uint32_t>(i));
        }
    // With no showing pixel there is no colour to spread, and with no clear one there is nothing
    // to fill.
    if (queue.empty() || queue.size() == count) return;
    for (size_t head = 0; head < queue.size(); ++head) {
        // Taken by value, because push_back below may move the queue's storage.
        const uint32_t from = queue[head];
        const int x = static_cast<int>(from % static_cast<uint32_t>(width));
        const int y = static_cast<int>(from / static_cast<uint32_t>(width));
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= width || ny[k] >= height) continue;
            const size_t to = static_cast<size_t>(ny[k]) * static_cast<size_t>(width) + static_cast<size_t>(nx[k]);
            if (done[to]) continue;
            // Marked when queued and not when taken out, otherwise two neighbours could queue the
            // same pixel twice.
            done[to] = 1;
            std::copy_n(rgb.data() + 3 * static_cast<size_t>(from), 3, rgb.data() + 3 * to);
            queue.push_back(static_cast<uint32_t>(to));
        }
    }
}

// Samples are deflated with run-length matches only: page pictures are
// mostly runs of one value (paper, rules, flat fills), which this finds at a
// fraction of the cost of a full match search; photographs gain little from
// either.
bool Deflate(const std::string& in, std::string& out) {
    z_stream z{};
    // Window bits of 15 give the zlib header and checksum that "FlateDecode" data carries; a
    // negative value would leave them out.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
    // With room for the worst case, a single deflate call with Z_FINISH can reach the end of the
    // stream, so no output loop is needed.
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    // Cuts the worst-case buffer down to the bytes really written.
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END;
}

// JBIG2 data in the embedded form of the "JBIG2Decode" filter. The filter
// reads a set (black) JBIG2 pixel as sample 0, so the coder is given the
// samples inverted and the decoded samples are the packed ones: "Decode",
// "ImageMask" and the palette order mean what they mean for plain samples.
bool EncodeJBIG2Bitmap(const std::string& packed, int width, int height, std::string& out) {
    std::string inverted(packed);
    for (char& byte : inverted) byte = static_cast<char>(~static_cast<unsigned char>(byte));
    // The row length must match that of PackBits. The plane only points into the inverted copy, so
    // that copy has to live until Encode returns.
    const Jbig2Plane plane{width, height, (static_cast<size_t>(width) + 7) / 8,
                           reinterpret_cast<const uint8_t*>(inverted.data())};
    std::vector<uint8_t> coded;
    if (!CCodec_Jbig2Module::Encode(plane, coded, true)) return false;
    out.assign(coded.begin(), coded.end());
    return true;
}

// The libjpeg error manager must stay the first member: JpegErrorExit gets a pointer to it and
// casts that to the whole struct to find the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default handler ends the process. The jump
// brings control back to the setjmp in RunJpeg.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// Plain data only between setjmp and longjmp.
bool RunJpeg(const uint8_t* samples, int width, int height, int components, int quality, unsigned char** data,
             unsigned long* size) {
    jpeg_compress_struct cinfo;
    JpegError err;
    // The error manager is set before jpeg_create_compress, since creating the object can itself
    // report an error.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // Because *data is null on entry, libjpeg allocates the buffer and enlarges it as needed.
    // jpeg_destroy_compress does not release the finished buffer; after success it belongs to the
    // caller, who must use free.
    jpeg_mem_dest(&cinfo, data, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Has to follow the input fields above, because the defaults are chosen from in_color_space,
    // and precede jpeg_set_quality, whose tables it would reset.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(width) * components;
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// An 8-bit indexed bitmap as 24-bit colour; null when memory runs out.
std::unique_ptr<CFX_DIBitmap> ExpandPalette(const PdfImageSource& source) {
    const CFX_DIBitmap& bitmap = *source.bitmap;
    auto rgb = CFX_DIBitmap::Create(bitmap.GetWidth(), bitmap.GetHeight(), DibFormat::kBgr);
    if (!rgb) return nullptr;
    // Needs a palette with at least one entry, or the subtraction wraps around. LayoutOf grants
    // kIndexed only when the palette is not empty.
    const size_t last = source.palette.size() - 1;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint8_t* in = bitmap.GetScanline(y);
        uint8_t* out = rgb->GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x, out += 3) {
            // An index past the end takes the last colour: with 4 entries, index 9 reads entry 3.
            const uint32_t argb = source.palette[std::min<size_t>(in[x], last)];
            // Written blue first, as kBgr is read by RgbRows: 0xFF102030 becomes 0x30, 0x20, 0x10.
            // The alpha byte is dropped.
            out[0] = static_cast<uint8_t>(argb);
            out[1] = static_cast<uint8_t>(argb >> 8);
            out[2] = static_cast<uint8_t>(argb >> 16);
        }
    }
    return rgb;
}

struct Encoded {
    std::string data;
    // Points to a string literal, so nothing has to own or free it.
    const char* filter = nullptr;  // none: plain samples
};

// "Filter": JBIG2 data names its filter in an array, the others by name.
bool SetFilter(CPDF_Dictionary& dict, const char* filter) {
    // Wrapped in a string_view to compare the text; two char pointers would compare addresses.
    if (std::string_view(filter) != "JBIG2Decode") return dict.SetNameFor("Filter", filter);
    CPDF_Array filters = dict.SetNewArrayFor("Filter");
    return filters && filters.AppendName(filter);
}

bool SetStream(CPDF_Image& image, CPDF_Dictionary& dict, const Encoded& encoded) {
    CPDF_Document* document = image.GetDocument();
    // The filter goes into the new dictionary first, so both ways below carry it along with the
    // other entries.
    if (encoded.filter && !SetFilter(dict, encoded.filter)) return false;
    if (image.GetStream()) {
        // Entries of an earlier picture go; the stream keeps its number, so
        // every name that refers to it stays right.
        CPDF_Dictionary old = image.GetStream().GetDict();
        // These have to go because the new picture may not set them all. A left-over "SMask", for
        // example, would keep cutting an opaque picture to the shape of the one before. Entries
        // with other keys stay.
        for (const char* key : {"ColorSpace", "ImageMask", "Decode", "SMask", "Filter", "DecodeParms",
                                "BitsPerComponent", "Width", "Height"})
            old.RemoveFor(key);
        for (const std::string& key : dict.GetKeys()) {
            if (!old.SetFor(key, dict.GetObjectFor(key))) return false;
        }
        CPDF_Stream stream = image.GetStream();
        return stream.SetData(encoded.data, encoded.filter != nullptr);
    }
    CPDF_Stream stream = document->NewStream(encoded.data, dict, encoded.filter != nullptr);
    if (!stream) return false;
    image.SetStream(std::move(stream));
    return true;
}

}  // namespace

bool EncodeJpeg(const uint8_t* samples, int width, int height, int components, int quality, std::string& out) {
    // Samples are expected without padding between rows, width times components bytes each. Only
    // gray and RGB are accepted, as RunJpeg knows no other colour space.
    if (!samples || width < 1 || height < 1 || (components != 1 && components != 3)) return false;
    unsigned char* data = nullptr;
    unsigned long size = 0;
    const bool ok = RunJpeg(samples, width, height, components, quality, &data, &size);
    bool copied = false;
    if (ok && data) {
        // The exception is caught here so that the buffer from libjpeg is still released below; it
        // would leak if the exception left the function.
        try {
            out.assign(reinterpret_cast<const char*>(data), size);
            copied = true;
        } catch (const std::bad_alloc&) {
        }
    }
    std::free(data);
    return copied;
}

// The checks on size and palette come before any PDF object is created. Apart from those checks,
// compression affects only the picture's own samples and never the coding of its soft mask.
bool SetImageBitmap(CPDF_Image& image, const PdfImageSource& source, int compression, const PdfImageSource* mask) {
    CPDF_Document* document = image.GetDocument();
    if (!document || !SizeAllowed(source.bitmap)) return false;
    const CFX_DIBitmap& bitmap = *source.bitmap;
    const Layout layout = LayoutOf(source);
    if (SampleBytes(bitmap, layout) == 0) return false;
    if (layout == Layout::kIndexed && source.palette.size() > 256) return false;  // 8-bit indices cannot reach it
    // Lossy coding of indexed colour: the colours themselves, set again.
    if (compression == kImageLossy && layout == Layout::kIndexed) {
        // JPEG changes sample values slightly, and a slightly wrong index would be an unrelated
        // colour. The expanded bitmap is kBgr, which LayoutOf maps to kRgb, so the call nests only
        // once.
        const std::unique_ptr<CFX_DIBitmap> rgb = ExpandPalette(source);
        if (!rgb) return false;
        return SetImageBitmap(image, PdfImageSource{rgb.get(), {}, false}, compression, mask);
    }
    const PdfImageSource* softMask = nullptr;
    // A kBgra bitmap brings its own alpha, so a separate mask is ignored for it. A mask of an
    // unsuitable size or format is also left out and does not make the call fail. It need not be
    // as large as the picture.
    if (bitmap.GetFormat() != DibFormat::kBgra && mask && SizeAllowed(mask->bitmap) && mask->bitmap->IsMask())
        softMask = mask;

    try {
        CPDF_Dictionary dict = document->NewDictionary();
        if (!dict) return false;
        dict.SetNameFor("Type", "XObject");
        dict.SetNameFor("Subtype", "Image");
        dict.SetIntegerFor("Width", bitmap.GetWidth());
        dict.SetIntegerFor("Height", bitmap.GetHeight());
        bool isMask = false;
        switch (layout) {
            case Layout::kOneBitIndexed: {
                CPDF_Array space = dict.SetNewArrayFor("ColorSpace");
                std::string lookup;
                // Entry 0 comes first because PackBits writes 0 for values under 128, so dark
                // samples take the first colour and light ones the second. 0xFF112233 is stored as
                // 0x11, 0x22, 0x33.
                for (uint32_t argb : {source.palette[0], source.palette[1]}) {
                    lookup.push_back(static_cast<char>(argb >> 16));
                    lookup.push_back(static_cast<char>(argb >> 8));
                    lookup.push_back(static_cast<char>(argb));
                }
                // The integer is the highest index, not the number of colours, hence 1 for two
                // entries.
                if (!space.AppendName("Indexed") || !space.AppendName("DeviceRGB") || !space.AppendInteger(1) ||
                    !space.Append(CPDF_Object::NewHexString(lookup)))
                    return false;
                dict.SetIntegerFor("BitsPerComponent", 1);
                break;
            }
            case Layout::kOneBitMask: {
                isMask = true;
                dict.SetBooleanFor("ImageMask", true);
                // By default a stencil paints where the sample is 0. For a kMask bitmap, or when
                // palette entry 0 is clear, the 1 bits are the ones to paint, so "Decode" is
                // turned round to 1 0.
                const bool inverted = bitmap.IsMask() || (!source.palette.empty() && !IsOpaque(source.palette[0]));
                if (inverted) {
                    CPDF_Array decode = dict.SetNewArrayFor("Decode");
                    decode.AppendInteger(1);
                    decode.AppendInteger(0);
                }
                dict.SetIntegerFor("BitsPerComponent", 1);
                break;
            }
            case Layout::kGray:
                dict.SetNameFor("ColorSpace", "DeviceGray");
                dict.SetIntegerFor("BitsPerComponent", 8);
                break;
            case Layout::kIndexed: {
                std::string lookup;
                for (uint32_t argb : source.palette) {
                    lookup.push_back(static_cast<char>(argb >> 16));
                    lookup.push_back(static_cast<char>(argb >> 8));
                    lookup.push_back(static_cast<char>(argb));
                }
                // A larger table goes into a stream of its own and the colour space becomes an
                // indirect object. With 16 colours the table has 48 bytes and the highest index is
                // 15.
                CPDF_Stream lookupStream = document->NewStream(lookup);
                CPDF_Array space = document->NewArray();
                if (!lookupStream || !space || !space.AppendName("Indexed") || !space.AppendName("DeviceRGB") ||
                    !space.AppendInteger(static_cast<int64_t>(source.palette.size()) - 1) ||
                    !space.AppendReference(lookupStream) || !document->AddIndirectObject(space) ||
                    !dict.SetReferenceFor("ColorSpace", space))
                    return false;
                dict.SetIntegerFor("BitsPerComponent", 8);
                break;
            }
            case Layout::kRgb:
                dict.SetNameFor("ColorSpace", "DeviceRGB");
                dict.SetIntegerFor("BitsPerComponent", 8);
                break;
        }

        // Samples, and the alpha of a kBgra bitmap from the same pass.
        std::string samples, alpha;
        const bool oneBit = layout == Layout::kOneBitIndexed || layout == Layout::kOneBitMask;
        if (oneBit) {
            PackBits(bitmap, samples);
        } else if (layout == Layout::kRgb) {
            RgbRows(bitmap, samples, bitmap.HasAlpha() ? &alpha : nullptr);
            // Must run after RgbRows, which fills both strings, and before coding. The alpha
            // itself is only read, so the soft mask below is unaffected.
            if (bitmap.HasAlpha()) FillClearColours(bitmap.GetWidth(), bitmap.GetHeight(), samples, alpha);
        } else {
            CopyRows(bitmap, samples);
        }

        // The soft mask.
        const int maskWidth = softMask ? softMask->bitmap->GetWidth() : bitmap.GetWidth();
        const int maskHeight = softMask ? softMask->bitmap->GetHeight() : bitmap.GetHeight();
        if (softMask || bitmap.HasAlpha()) {
            CPDF_Dictionary maskDict = document->NewDictionary();
            if (!maskDict) return false;
            maskDict.SetNameFor("Type", "XObject");
            maskDict.SetNameFor("Subtype", "Image");
            maskDict.SetIntegerFor("Width", maskWidth);
            maskDict.SetIntegerFor("Height", maskHeight);
            maskDict.SetNameFor("ColorSpace", "DeviceGray");
            Encoded maskData;
            if (softMask && softMask->oneBit) {
                // A 1-bit soft mask is JBIG2-coded, and then 1 bit deep.
                std::string bits;
                // Packing splits the mask at 128, so values in between end up fully clear or fully
                // showing.
                PackBits(*softMask->bitmap, bits);
                if (!EncodeJBIG2Bitmap(bits, maskWidth, maskHeight, maskData.data)) return false;
                maskData.filter = "JBIG2Decode";
                maskDict.SetIntegerFor("BitsPerComponent", 1);
            } else {
                // A separate mask supplies the rows here; without one, alpha already holds what
                // RgbRows took from the pixels.
                if (softMask) CopyRows(*softMask->bitmap, alpha);
                if (!Deflate(alpha, maskData.data)) return false;
                maskData.filter = "FlateDecode";
                maskDict.SetIntegerFor("BitsPerComponent", 8);
            }
            if (!SetFilter(maskDict, maskData.filter)) return false;
            CPDF_Stream maskStream = document->NewStream(maskData.data, maskDict, true);
            if (!maskStream || !dict.SetReferenceFor("SMask", maskStream))
                return false;
        }

        Encoded encoded;
        // JPEG has no one-bit samples, so these layouts go to JBIG2 when lossy coding is asked
        // for.
        if (compression == kImageLossy && oneBit) {
            if (!EncodeJBIG2Bitmap(samples, bitmap.GetWidth(), bitmap.GetHeight(), encoded.data)) return false;
            encoded.filter = "JBIG2Decode";
        } else if (compression == kImageLossy) {
            // One component can only mean kGray here: one-bit layouts took the branch above and
            // kIndexed was expanded earlier.
            const int components = layout == Layout::kRgb ? 3 : 1;
            if (!EncodeJpeg(reinterpret_cast<const uint8_t*>(samples.data()), bitmap.GetWidth(), bitmap.GetHeight(),
                            components, kJpegQuality, encoded.data))
                return false;
            encoded.filter = "DCTDecode";
        } else {
            if (!Deflate(samples, encoded.data)) return false;
            encoded.filter = "FlateDecode";
        }
        if (!SetStream(image, dict, encoded)) return false;
        // Recorded only once the stream is in place, so a failed call does not give the image a
        // size it has no data for.
        image.SetInfo(bitmap.GetWidth(), bitmap.GetHeight(), isMask);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace XK
