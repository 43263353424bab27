// A render job: the target device, the display matrix (page millimetres to
// device pixels), the pages or single objects to draw in order, the options
// and the overlays drawn over everything else.
//
// The context owns the device (until DetachDevice), the options and the
// overlays; it borrows the pages and objects of its items, which must
// outlive the render. A context is filled, handed to CRipEngine::Render,
// and from then on belongs to the engine. Used on one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/RipOptions.h"

namespace XK {

class CGraphicObject;
class CPage;

// One thing to draw: a whole page (object null) or one object of the page.
struct RipItem {
    CPage* page = nullptr;
    CGraphicObject* object = nullptr;
};

enum RipOverlayKind : int { kOverlayImage = 0, kOverlayText = 1, kOverlayPath = 2 };

// Something drawn over the page after all items. Each overlay owns copies of
// its payload, except an image overlay's bitmap, which it may share with
// its caller; only the fields of its kind are used.
struct RipOverlay {
    int kind = kOverlayImage;
    CFX_Matrix matrix;  // overlay space to page millimetres (image: the unit square)
    // Image.
    std::shared_ptr<const CFX_DIBitmap> bitmap;
    int alpha = 255;
    // Text (drawn by the text drawing).
    float x = 0, y = 0, fontSize = 0;
    uint32_t color = 0;
    int reserved = 0;
    int weight = 400;
    bool italic = false;
    std::string fontName;
    std::wstring text;
    // Path: fill and stroke with alpha 0 are not drawn; fill rule 1 even-odd.
    CFX_PathData path;
    uint32_t fillColor = 0;
    uint32_t strokeColor = 0;
    int fillRule = 2;
    float lineWidth = 1.0f;
    float dashPhase = 0.0f;
    std::vector<float> dashArray;
    int lineCap = 0;
    int lineJoin = 0;
    float miterLimit = 10.0f;
};

class CRipContext;

// Makes a render job's context, the only way one is made: it owns the
// device and starts with the identity matrix and no items, options or
// overlays. The context is null for a null device.
void CreateRipContext(std::unique_ptr<RenderDevice> device, std::unique_ptr<CRipContext>& context);

class CRipContext {
public:
    ~CRipContext();
    CRipContext(const CRipContext&) = delete;
    CRipContext& operator=(const CRipContext&) = delete;

    RenderDevice* GetDevice() const { return m_device.get(); }
    std::unique_ptr<RenderDevice> DetachDevice() { return std::move(m_device); }

    // False for a null page; the object may be null (the whole page).
    bool AddItem(CPage* page, CGraphicObject* object);
    const std::vector<RipItem>& GetItems() const { return m_items; }

    void SetMatrix(const CFX_Matrix& matrix) { m_matrix = matrix; }
    const CFX_Matrix& GetMatrix() const { return m_matrix; }

    // Takes the options (null: all defaults).
    void SetOptions(std::unique_ptr<RipOptions> options) { m_options = std::move(options); }
    // Null when the context has none.
    const RipOptions* GetOptions() const { return m_options.get(); }
    std::unique_ptr<RipOptions> DetachOptions() { return std::move(m_options); }

    // The page's visible box (CPage::GetVisibleBox) fitted onto the target
    // rectangle (each value truncated to an integer) with the quarter turns,
    // moved by (-max(x, 0), -max(y, 0)), becomes the matrix; (page, object)
    // is appended. False for a null page.
    bool AddFittedPage(CPage* page, const CFX_RectF& target, int quarterTurns, CGraphicObject* object);

    // Decodes the image bytes and appends an image overlay with the matrix
    // (the unit square to page millimetres) and alpha. The bytes are read
    // during the call only. False for no bytes or an image that cannot be
    // decoded.
    bool AddImageOverlay(const CFX_Matrix& matrix, const uint8_t* data, size_t size, int alpha);
    // An image overlay of a decoded bitmap; false for null. A shared bitmap
    // is drawn as it is when the page renders, without a copy.
    bool AddImageOverlay(const CFX_Matrix& matrix, std::shared_ptr<const CFX_DIBitmap> bitmap, int alpha);
    // False for an empty text.
    bool AddTextOverlay(float x, float y, const std::wstring& text, const CFX_Matrix& matrix,
                        const std::string& fontName, float fontSize, uint32_t color, int reserved, bool bold,
                        bool italic);
    // A white filled rectangle (corners x, y and x + width, y + height),
    // no stroke. False when width or height is not above 0.
    bool AddRectOverlay(const CFX_RectF& rect, const CFX_Matrix& matrix);
    // False for a path without points.
    bool AddPathOverlay(const CFX_PathData& path, const CFX_Matrix& matrix, uint32_t fill, uint32_t stroke,
                        int fillRule, float lineWidth, float dashPhase, const std::vector<float>& dashes,
                        int lineCap, int lineJoin, float miterLimit);
    const std::vector<std::unique_ptr<RipOverlay>>& GetOverlays() const { return m_overlays; }

private:
    friend void CreateRipContext(std::unique_ptr<RenderDevice> device, std::unique_ptr<CRipContext>& context);
    explicit CRipContext(std::unique_ptr<RenderDevice> device) : m_device(std::move(device)) {}

    std::unique_ptr<RenderDevice> m_device;
    std::vector<RipItem> m_items;
    CFX_Matrix m_matrix;
    std::unique_ptr<RipOptions> m_options;
    std::vector<std::unique_ptr<RipOverlay>> m_overlays;
};

}  // namespace XK
