// Small image files made by the image libraries themselves (PNG, JPEG,
// TIFF, BMP, GIF, JPEG 2000) and a standalone JBIG2 file, for the render
// tests and benchmarks. Header-only, without the test framework.
#pragma once

#include <gif_lib.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace XK::test {

// Straight ARGB colours used across the tests.
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kBlack = 0xFF000000;
inline constexpr uint32_t kRed = 0xFFFF0000;
inline constexpr uint32_t kGreen = 0xFF00FF00;
inline constexpr uint32_t kBlue = 0xFF0000FF;

// ---- image files ------------------------------------------------------------------

// A w x h image given by a function from (x, y) to straight ARGB.
using PixelFn = std::function<uint32_t(int x, int y)>;

// channels: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA; bitDepth 1 or 8 (1 only
// for grey). An 8-byte prefix of PNG with a patched size gives a header bomb
// (see PngHeaderOnly).
inline std::string EncodePng(int w, int h, int channels, const PixelFn& pixel, int bitDepth = 8) {
    // Collects the whole file. libpng is given a pointer to this string and appends to it through
    // the write callback below.
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so a failed encode gives an empty string.
    // Callers can test for that with empty().
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    int type = channels == 1 ? PNG_COLOR_TYPE_GRAY
               : channels == 2 ? PNG_COLOR_TYPE_GRAY_ALPHA
               : channels == 3 ? PNG_COLOR_TYPE_RGB
                               : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, w, h, bitDepth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Four bytes a pixel is enough for every channel count handled below. libpng reads only as
    // much of the row as the header's channels and bit depth call for.
    std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        // The 1-bit case only sets bits and never clears them, so without this a white pixel would
        // carry over into the rows below it.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            uint8_t a = c >> 24, r = c >> 16, g = c >> 8, b = c;
            // The weights add up to 100, so a neutral colour keeps its exact value: 0x40 in all
            // three channels gives 6400 / 100 = 64 = 0x40. Pure red gives 7650 / 100, cut to 76.
            uint8_t grey = static_cast<uint8_t>((30 * r + 59 * g + 11 * b) / 100);
            if (bitDepth == 1) {
                // The leftmost pixel is the highest bit of its byte. In a 9 pixel wide row, x = 0
                // sets 0x80 in row[0] and x = 8 sets 0x80 in row[1].
                if (grey >= 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                continue;
            }
            uint8_t* p = row.data() + static_cast<size_t>(x) * channels;
            switch (channels) {
                case 1: p[0] = grey; break;
                case 2: p[0] = grey, p[1] = a; break;
                case 3: p[0] = r, p[1] = g, p[2] = b; break;
                default: p[0] = r, p[1] = g, p[2] = b, p[3] = a; break;
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 1 x 1 PNG whose IHDR claims w x h.
inline std::string PngHeaderOnly(uint32_t w, uint32_t h) {
    std::string small = EncodePng(1, 1, 3, [](int, int) { return kRed; });
    // Signature (8) + length (4) + "IHDR" (4): width and height follow.
    auto put = [&small](size_t at, uint32_t v) {
        // PNG integers are big-endian, so the highest byte goes first.
        small[at] = static_cast<char>(v >> 24), small[at + 1] = static_cast<char>(v >> 16);
        small[at + 2] = static_cast<char>(v >> 8), small[at + 3] = static_cast<char>(v);
    };
    put(16, w);
    put(20, h);
    // The CRC covers "IHDR" and the 13 data bytes.
    uint32_t crc = static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(small.data() + 12), 17));
    // The CRC follows the 13 data bytes: 16 + 13 = 29. It has to match the patched sizes, or a
    // reader that checks it would stop at the damaged header and never get to judge the claimed
    // size. The pixel data is still that of one pixel.
    put(29, crc);
    return small;
}

// Returns a complete JPEG in memory. The error manager is libjpeg's standard one, which prints a
// message and exits the process on a fatal error, so there is no failure value to check for.
inline std::string EncodeJpeg(int w, int h, const PixelFn& pixel, int quality = 95, bool progressive = false) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager has to be in place before the compressor is created, because creation
    // itself may report an error through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and replaces it with a larger one as the output grows. The
    // pointer and the size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Derives its settings from the input colour space and component count, so those are set
    // first. Quality and progression then adjust the defaults and must come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which makes it both the loop counter and the y
    // passed to the pixel function.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, static_cast<int>(cinfo.next_scanline));
            row[3 * x] = c >> 16, row[3 * x + 1] = c >> 8, row[3 * x + 2] = c;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor does not release the memory destination's buffer. It comes from
    // malloc and belongs to the caller.
    std::free(buffer);
    return out;
}

// A file that can't be opened gives an empty string, the same as an empty file.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps test programs running side by side apart. Within one process the same name
// always gives the same path.
inline std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("kr_render_" + std::to_string(::getpid()) + "_" + name);
}

// Goes through a temporary file, which is read back and then removed. Returns an empty string if
// that file can't be created.
inline std::string EncodeTiff(int w, int h, const PixelFn& pixel) {
    std::filesystem::path path = TempPath("image.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // Samples are interleaved as R, G, B within a row, which is the layout the loop below fills
    // in.
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            row[3 * x] = c >> 16, row[3 * x + 1] = c >> 8, row[3 * x + 2] = c;
        }
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    // Closing writes out the remaining data and the image directory, so the file can be read back
    // only after this.
    TIFFClose(tif);
    std::string bytes = ReadFileBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

// A 24-bit bottom-up BMP.
inline std::string EncodeBmp(int w, int h, const PixelFn& pixel) {
    // BMP rows are padded to a multiple of 4 bytes: 4 pixels take 12 bytes as they are, 5 pixels
    // take 15 and are padded to 16.
    int rowBytes = (w * 3 + 3) & ~3;
    uint32_t dataSize = static_cast<uint32_t>(rowBytes * h);
    // 54 is the 14-byte file header plus the 40-byte info header. Filling with zeros also supplies
    // the row padding and the header fields not set below, such as no compression.
    std::string out(54 + dataSize, '\0');
    auto put32 = [&out](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
    };
    out[0] = 'B', out[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height marks the rows as stored from the bottom up, which the row offset in the
    // loop relies on.
    put32(22, static_cast<uint32_t>(h));
    out[26] = 1;
    out[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < h; ++y) {
        // The top row is stored last. For a 4 x 2 image, y = 0 goes to offset 66 and y = 1 to
        // offset 54.
        size_t row = 54 + static_cast<size_t>(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            out[row + 3 * x] = static_cast<char>(c), out[row + 3 * x + 1] = static_cast<char>(c >> 8);
            out[row + 3 * x + 2] = static_cast<char>(c >> 16);
        }
    }
    return out;
}

// A GIF with a palette of the colours the function uses (at most 256).
inline std::string EncodeGif(int w, int h, const PixelFn& pixel) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out,
                                [](GifFileType* g, const GifByteType* data, int n) {
                                    static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(data), n);
                                    return n;
                                },
                                &error);
    if (!gif) return {};
    std::vector<uint32_t> palette;
    std::vector<GifByteType> indices(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha is dropped, so colours that differ only in alpha share one palette entry.
            uint32_t c = pixel(x, y) & 0xFFFFFF;
            auto it = std::find(palette.begin(), palette.end(), c);
            if (it == palette.end()) {
                palette.push_back(c);
                it = palette.end() - 1;
            }
            // The index is a single byte, which is why the function may use no more than 256
            // colours.
            indices[static_cast<size_t>(y) * w + x] = static_cast<GifByteType>(it - palette.begin());
        }
    // A GIF colour table holds a power of two of entries, at least 2. Three colours, for example,
    // get a table of 4.
    int colours = 2;
    while (colours < static_cast<int>(palette.size())) colours *= 2;
    ColorMapObject* map = GifMakeMapObject(colours, nullptr);
    for (size_t i = 0; i < palette.size(); ++i) {
        map->Colors[i].Red = palette[i] >> 16;
        map->Colors[i].Green = palette[i] >> 8;
        map->Colors[i].Blue = palette[i];
    }
    // The palette is written as the global colour table. The frame passes no table of its own and
    // so uses this one.
    EGifPutScreenDesc(gif, w, h, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    for (int y = 0; y < h; ++y) EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * w, w);
    GifFreeMapObject(map);
    // Closing writes the trailer and frees the GIF handle, so the string is complete only from
    // here on.
    EGifCloseFile(gif, &error);
    return out;
}

// A JPEG 2000 codestream (J2K) of a w x h image, one component (grey) or
// three; lossy, with resolutions levels so that it can be decoded reduced.
inline std::string EncodeJpx(int w, int h, int components, const PixelFn& pixel) {
    std::vector<opj_image_cmptparm_t> params(static_cast<size_t>(components));
    for (auto& p : params) {
        std::memset(&p, 0, sizeof p);
        // Every component is stored at full resolution, without chroma subsampling.
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(w);
        p.h = static_cast<OPJ_UINT32>(h);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), params.data(),
                                          components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    // opj_image_create sizes the components but leaves the extent of the image area to the caller.
    // The encoder needs it to lay out the tiles.
    image->x1 = static_cast<OPJ_UINT32>(w);
    image->y1 = static_cast<OPJ_UINT32>(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = pixel(x, y);
            size_t i = static_cast<size_t>(y) * w + x;
            if (components == 1) {
                // Grey is taken from the green byte alone, with no weighting, so callers should
                // pass neutral colours here.
                image->comps[0].data[i] = static_cast<OPJ_INT32>((c >> 8) & 0xFF);
            } else {
                image->comps[0].data[i] = static_cast<OPJ_INT32>((c >> 16) & 0xFF);
                image->comps[1].data[i] = static_cast<OPJ_INT32>((c >> 8) & 0xFF);
                image->comps[2].data[i] = static_cast<OPJ_INT32>(c & 0xFF);
            }
        }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 200;  // strongly compressed: quick to write and read
    cp.cp_disto_alloc = 1;
    cp.irreversible = 1;
    // Six resolutions mean five halvings, so a decoder can reduce by up to 5. A reduction of 3
    // divides by 8 and rounds up: 5001 becomes 626.
    cp.numresolution = 6;
    cp.cp_tdx = cp.cp_tdy = 1024;
    // Without this flag the encoder ignores the tile size and codes the image as a single tile.
    cp.tile_size_on = OPJ_TRUE;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &cp, image);
    // An in-memory file with a write position, since the codec may move back to fill in values it
    // learns late. It must outlive the stream, which holds a pointer to it.
    struct Sink {
        std::string bytes;
        OPJ_OFF_T pos = 0;
    } sink;
    opj_stream_t* stream = opj_stream_create(1 << 20, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, [](void* buf, OPJ_SIZE_T n, void* user) -> OPJ_SIZE_T {
        auto* s = static_cast<Sink*>(user);
        // Grows only when a write passes the current end. Writing after a seek back overwrites
        // bytes and keeps what follows them.
        if (s->bytes.size() < static_cast<size_t>(s->pos) + n) s->bytes.resize(static_cast<size_t>(s->pos) + n);
        std::memcpy(s->bytes.data() + s->pos, buf, n);
        s->pos += static_cast<OPJ_OFF_T>(n);
        return n;
    });
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_OFF_T {
        // Skipping moves the position only. If it ends up past the end, the next write fills the
        // gap with zeros.
        static_cast<Sink*>(user)->pos += n;
        return n;
    });
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T pos, void* user) -> OPJ_BOOL {
        static_cast<Sink*>(user)->pos = pos;
        return OPJ_TRUE;
    });
    // The three steps must run in this order, and a failure skips the rest. The objects are
    // released either way, and a failure returns an empty string.
    bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : std::string();
}

// A standalone JBIG2 file: one 8 x 2 page whose left half is black, coded
// as an MMR generic region (which may declare another size than its page).
inline std::string Jbig2LeftHalfBlack(uint32_t regionWidth = 8, uint32_t regionHeight = 2) {
    // Row 1 codes a run of 0 white and 4 black pixels, then V0 ends the row at 8, where the blank
    // row above ends. Row 2 repeats the changes at 0, 4 and 8 of row 1, hence three times V0.
    std::string bits = "001" "00110101" "011" "1"  // row 1: horizontal (white 0, black 4), V0
                       "111"                        // row 2: V0 three times
                       "000000000001" "000000000001";  // end of block
    while (bits.size() % 8) bits += '0';
    std::string mmr;
    for (size_t i = 0; i < bits.size(); i += 8) mmr += static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    std::string file = "\x97JB2\r\n\x1A\n";
    file += '\x01';  // sequential, page count known
    file += u32(1);
    // Page information: 8 x 2, no resolution, no striping.
    std::string page = u32(8) + u32(2) + u32(0) + u32(0) + '\0' + std::string(2, '\0');
    // A segment header is the number, type, flags, page and body length. Zero bytes are added as
    // characters, because a "\0" literal would be taken as an empty C string and add nothing.
    file += u32(0) + '\x30' + '\0' + '\x01' + u32(static_cast<uint32_t>(page.size())) + page;
    // Immediate generic region: region info (8 x 2 at 0, 0, OR), MMR flag.
    std::string region = u32(regionWidth) + u32(regionHeight) + u32(0) + u32(0) + '\0' + '\x01' + mmr;
    // The length is that of the real body, 17 + 1 + 6 = 24 bytes, whatever size the region
    // declares. The coded data always describes 8 x 2 pixels.
    file += u32(1) + '\x26' + '\0' + '\x01' + u32(static_cast<uint32_t>(region.size())) + region;
    file += u32(2) + '\x31' + '\0' + '\x01' + u32(0);  // end of page
    return file;
}

}  // namespace XK::test
