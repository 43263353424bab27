// The costly pieces of the render core on their own: a radial shading over
// 2000 x 2000 pixels, an A4 page filled with a 5 mm pattern cell at 150 dpi,
// a 4000 x 3000 JPEG decoded (and cached), and a 5000 x 5000 JPEG 2000 image
// decoded at reduction 3.
#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <openjpeg.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CShading.h"
#include "ofd/render/CArgbBuffer.h"
#include "ofd/render/CDecodedImage.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/ShadingFill.h"

namespace {

const char kNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

bool Start() {
    static bool started = XK::InitLibrary();
    return started;
}

void RadialShading2000(benchmark::State& state) {
    Start();
    std::string text = std::string("<ofd:FillColor ") + kNs +
                       "><ofd:RadialShd StartPoint=\"800 900\" EndPoint=\"1000 1000\" StartRadius=\"50\" "
                       "EndRadius=\"1200\" Extend=\"3\" Eccentricity=\"0.3\" Angle=\"20\"><ofd:Segment Position=\"0\">"
                       "<ofd:Color Value=\"255 0 0\"/></ofd:Segment><ofd:Segment Position=\"0.5\"><ofd:Color "
                       "Value=\"0 255 0\"/></ofd:Segment><ofd:Segment Position=\"1\"><ofd:Color Value=\"0 0 255\"/>"
                       "</ofd:Segment></ofd:RadialShd></ofd:FillColor>";
    XK::XmlDocumentPtr doc(XK::XmlParseMemory(text.data(), text.size()));
    std::unique_ptr<XK::CColor> color = XK::ReadColor(XK::XmlGetRootElement(doc.get()), false);
    auto buffer = XK::CArgbBuffer::Create(2000, 2000);
    for (auto _ : state) {
        XK::DrawRadialShading(XK::CFX_Matrix(), false, *buffer, static_cast<XK::CRadiaShading*>(color.get()));
        benchmark::DoNotOptimize(buffer->GetRow(1000)[1000]);
    }
}
BENCHMARK(RadialShading2000)->Unit(benchmark::kMillisecond);

void Add(XK::ZipWriterHandle* zip, const std::wstring& name, const std::string& text) {
    XK::CStreamRef part = XK::CreateMemoryStreamCopy(text.data(), text.size());
    XK::ZipAddEntry(zip, part.Get(), name, XK::kZipMethodDefault);
}

void PatternCellOverA4(benchmark::State& state) {
    Start();
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"pattern.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    Add(zip, L"OFD.xml",
        head + "<ofd:OFD " + kNs + " Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml"
                                   "</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    Add(zip, L"Doc_0/Document.xml",
        head + "<ofd:Document " + kNs + "><ofd:CommonData><ofd:MaxUnitID>20</ofd:MaxUnitID><ofd:PageArea>"
                                        "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea></ofd:CommonData>"
                                        "<ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages>"
                                        "</ofd:Document>");
    Add(zip, L"Doc_0/Pages/Page_0/Content.xml",
        head + "<ofd:Page " + kNs +
            "><ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"0 0 210 297\" Fill=\"true\" "
            "Stroke=\"false\"><ofd:FillColor><ofd:Pattern Width=\"5\" Height=\"5\"><ofd:CellContent><ofd:PathObject "
            "ID=\"4\" Boundary=\"0 0 5 5\" Fill=\"true\"><ofd:FillColor Value=\"200 30 30\"/><ofd:AbbreviatedData>"
            "M 0 0 L 2.5 0 L 2.5 2.5 L 0 2.5 C</ofd:AbbreviatedData></ofd:PathObject></ofd:CellContent></ofd:Pattern>"
            "</ofd:FillColor><ofd:AbbreviatedData>M 0 0 L 210 0 L 210 297 L 0 297 C</ofd:AbbreviatedData>"
            "</ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>");
    XK::ZipCommit(zip);
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(out->Retain()));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    if (!document) {
        state.SkipWithError("the generated package did not open");
        return;
    }
    XK::CPage* page = document->GetPage(0);
    const int w = 1240, h = 1754;  // A4 at 150 dpi
    auto bitmap = XK::CFX_DIBitmap::Create(w, h, XK::DibFormat::kBgra);
    XK::CFX_Matrix matrix = XK::GetPageFitMatrix(page, w, h, 0);
    for (auto _ : state) {
        bitmap->Clear(0xFFFFFFFF);
        XK::RenderPageToBitmap(page, matrix, bitmap.get(), nullptr);
    }
}
BENCHMARK(PatternCellOverA4)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> EncodeJpeg(int w, int h) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<uint8_t>(x);
            row[3 * x + 1] = static_cast<uint8_t>(cinfo.next_scanline);
            row[3 * x + 2] = static_cast<uint8_t>(x ^ cinfo.next_scanline);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

void DecodeJpeg4000x3000(benchmark::State& state) {
    Start();
    std::vector<uint8_t> jpeg = EncodeJpeg(4000, 3000);
    XK::CDocumentRegistry* registry = XK::GetDocumentRegistry();
    for (auto _ : state) {
        auto image = std::make_shared<XK::CDecodedImage>();
        image->SetData(jpeg);
        if (image->Decode() != XK::kDecodeFinished) {
            state.SkipWithError("decode failed");
            return;
        }

        registry->AddBitmap("bench", 1, image);
    }
}
BENCHMARK(DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> EncodeJpx(int w, int h) {
    opj_image_cmptparm_t param;
    std::memset(&param, 0, sizeof param);
    param.dx = param.dy = 1;
    param.w = static_cast<OPJ_UINT32>(w);
    param.h = static_cast<OPJ_UINT32>(h);
    param.prec = 8;
    opj_image_t* image = opj_image_create(1, &param, OPJ_CLRSPC_GRAY);
    image->x1 = static_cast<OPJ_UINT32>(w);
    image->y1 = static_cast<OPJ_UINT32>(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->comps[0].data[static_cast<size_t>(y) * w + x] = (x ^ y) & 0xFF;
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 50;
    cp.cp_disto_alloc = 1;
    cp.irreversible = 1;
    cp.numresolution = 6;
    cp.cp_tdx = cp.cp_tdy = 1024;
    cp.tile_size_on = OPJ_TRUE;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &cp, image);
    struct Sink {
        std::vector<uint8_t> bytes;
        OPJ_OFF_T pos = 0;
    } sink;
    opj_stream_t* stream = opj_stream_create(1 << 20, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, [](void* buf, OPJ_SIZE_T n, void* user) -> OPJ_SIZE_T {
        auto* s = static_cast<Sink*>(user);
        if (s->bytes.size() < static_cast<size_t>(s->pos) + n) s->bytes.resize(static_cast<size_t>(s->pos) + n);
        std::memcpy(s->bytes.data() + s->pos, buf, n);
        s->pos += static_cast<OPJ_OFF_T>(n);
        return n;
    });
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_OFF_T {
        static_cast<Sink*>(user)->pos += n;
        return n;
    });
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T pos, void* user) -> OPJ_BOOL {
        static_cast<Sink*>(user)->pos = pos;
        return OPJ_TRUE;
    });
    bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : std::vector<uint8_t>();
}

void DecodeJpx5000Reduced(benchmark::State& state) {
    Start();
    std::vector<uint8_t> jpx = EncodeJpx(5000, 5000);
    for (auto _ : state) {
        XK::CDecodedImage image;
        image.SetData(jpx);
        if (image.Decode() != XK::kDecodeFinished || image.GetBitmap()->GetWidth() != 625) {
            state.SkipWithError("decode failed");
            return;
        }
    }
}
BENCHMARK(DecodeJpx5000Reduced)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
