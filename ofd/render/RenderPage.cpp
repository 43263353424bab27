/*
 * Draws a page by making a device over a bitmap, filling a render context with the page and its
 * settings, and handing that context to a new engine. The form that returns a new bitmap allocates
 * and clears its target, then goes through the form that draws into a given one. A page from a
 * package stream is opened first and placed by fitting, not by a caller's matrix.
 */
#include "ofd/render/RenderPage.h"

#include <cmath>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/IFileStream.h"
#include "ofd/page/CPage.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RipOptions.h"

namespace XK {

bool RenderPageToBitmap(CPage* page, const CFX_Matrix& matrix, CFX_DIBitmap* target, const RipOptions* options,
                        CGraphicObject* object, int deviceClass, RenderOutcome* outcome) {
    if (!page || !target || target->GetFormat() != DibFormat::kBgra) return false;
    // Must open before the engine runs and stay open until the outcome is read, because the owning
    // scope clears the counts when it closes. Inside another drawing it joins that budget, so the
    // outcome then includes the outer drawing's work so far.
    CRenderBudgetScope budget;
    std::unique_ptr<CRipContext> context;
    CreateRipContext(RenderDevice::Create(target, deviceClass), context);
    if (!context) return false;
    context->AddItem(page, object);
    context->SetMatrix(matrix);
    if (options) context->SetOptions(std::make_unique<RipOptions>(*options));
    std::unique_ptr<IRipEngine> engine = CreateRipEngine();
    const bool drawn = engine->Render(std::move(context));
    // Filled in even when Render reports failure; the early returns above leave the caller's
    // outcome untouched.
    if (outcome) *outcome = budget.Outcome();
    return drawn;
}

std::unique_ptr<CFX_DIBitmap> RenderPageToNewBitmap(CPage* page, const CFX_Matrix& matrix, int width, int height,
                                                    uint32_t background, const RipOptions* options) {
    auto bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!bitmap) return nullptr;
    bitmap->Clear(background);
    if (!RenderPageToBitmap(page, matrix, bitmap.get(), options)) return nullptr;
    return bitmap;
}

std::unique_ptr<CFX_DIBitmap> RenderPackageFirstPage(IFileStream* package, float width, float height) {
    if (!package) return nullptr;
    // The parser takes over the reference it is given.
    std::unique_ptr<CParser> parser(CreateParserFromStream(package->Retain()));
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
    CPage* page = document ? document->GetPage(0) : nullptr;
    if (!page) return nullptr;
    // 12.5 gives 13. The cap at 1e9 keeps a huge or infinite size within int before the cast, and
    // fmin also turns a NaN into 1e9.
    auto round = [](float v) { return static_cast<int>(std::fmin(std::round(v), 1e9f)); };
    const int w = round(width), h = round(height);
    auto bitmap = CFX_DIBitmap::Create(w, h, DibFormat::kBgra);
    if (!bitmap) return nullptr;
    bitmap->Clear(0xFFFFFFFF);
    std::unique_ptr<CRipContext> context;
    CreateRipContext(RenderDevice::Create(bitmap.get()), context);
    if (!context) return nullptr;
    context->AddFittedPage(page, {0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, nullptr);
    std::unique_ptr<IRipEngine> engine = CreateRipEngine();
    engine->Render(std::move(context));
    engine.reset();  // the device and the page go before the parser
    return bitmap;
}

CFX_Matrix GetPageFitMatrix(CPage* page, int width, int height, int quarterTurns) {
    CFX_Matrix matrix;
    if (!page) return matrix;
    CFX_RectF box;
    page->GetVisibleBox(box);
    CPage::GetDisplayMatrix(matrix, box, 0, 0, width, height, quarterTurns);
    return matrix;
}

}  // namespace XK
