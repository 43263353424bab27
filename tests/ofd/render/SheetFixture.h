// Pages printed onto a vector print sheet (PrintSheetWriter: 600 dpi, no
// read-back) and the sheet's PDF drawn again, so that tests can probe what
// a printer gets. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PrintSheetWriter.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RipOptions.h"

namespace XK::test {

// The page drawn through matrix (millimetres to sheet pixels) onto a sheet
// of width x height pixels, and the sheet drawn again on white at drawDpi.
// Null when a step fails (the failure is reported).
inline std::unique_ptr<CFX_DIBitmap> PrintAndDrawAgain(CPage* page, std::unique_ptr<RipOptions> options,
                                                       const CFX_Matrix& matrix, int width, int height,
                                                       float drawDpi) {
    char folder[] = "/tmp/kr-sheet-test-XXXXXX";
    if (!::mkdtemp(folder)) return nullptr;
    const std::string path = std::string(folder) + "/job.pdf";
    std::unique_ptr<CFX_DIBitmap> drawn;
    {
        std::unique_ptr<PrintSheetWriter> writer = PrintSheetWriter::Create(path);
        if (writer && writer->BeginSheet(width, height, 0, 0)) {
            std::unique_ptr<CRipContext> context;
            CreateRipContext(writer->CreateSheetDevice(), context);
            if (context) {
                context->AddItem(page, nullptr);
                context->SetMatrix(matrix);
                context->SetOptions(std::move(options));
                std::unique_ptr<IRipEngine> engine = CreateRipEngine();
                EXPECT_TRUE(engine->Render(std::move(context)));
                std::unique_ptr<RenderDevice> device = engine->DetachDevice();
                EXPECT_TRUE(device && !device->HasFailed()) << "the sheet refused a drawing";
            }
            EXPECT_TRUE(writer->EndSheet());
            EXPECT_TRUE(writer->Finish()) << writer->GetError();
        }
        CStreamRef stream = CStreamRef::Adopt(OpenFileStream(std::wstring(path.begin(), path.end()), 1));
        std::unique_ptr<PdfDocument> pdf = stream ? PdfDocument::Open(stream.Get()) : nullptr;
        std::unique_ptr<PdfPage> sheet = pdf ? pdf->LoadPage(0) : nullptr;
        EXPECT_TRUE(sheet) << "the sheet's PDF does not open";
        if (sheet) {
            const float k = drawDpi / PrintSheetWriter::kDpi;
            drawn = CFX_DIBitmap::Create(static_cast<int>(width * k + 0.5f), static_cast<int>(height * k + 0.5f),
                                         DibFormat::kBgra);
            drawn->Clear(0xFFFFFFFF);
            const float perPoint = drawDpi / 72.0f;
            sheet->Render(CFX_Matrix::Concat(sheet->GetGeometry().userToPage,
                                             CFX_Matrix(perPoint, 0, 0, perPoint, 0, 0)),
                          drawn.get());
        }
    }
    std::remove(path.c_str());
    ::rmdir(folder);
    return drawn;
}

}  // namespace XK::test
