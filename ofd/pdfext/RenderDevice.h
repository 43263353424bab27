// The render device: every drawing of an OFD page goes through it. It draws
// with MuPDF's draw device into a caller's kBgra bitmap (premultiplied
// B, G, R, A, the form of QImage::Format_ARGB32_Premultiplied) and keeps a
// save-state stack of its own.
//
// Clip and group balance. MuPDF needs every clip it was given popped and
// every group ended, in order. The device records each clip and group it
// pushes on MuPDF's stack; SaveState marks the current depth and
// RestoreState pops exactly what was pushed since, so a caller that pairs
// SaveState with RestoreState leaves the stack as it found it whatever it
// drew in between. Groups opened for one drawing call (blend modes, the
// knockout of a fill with a translucent stroke) are closed in that call.
// The destructor pops whatever is still open.
//
// Read-back. The draw device writes into the target bitmap only while every
// clip is an axis-aligned rectangle; inside any other clip or a group the
// drawing waits in a private layer until that clip is popped. GetDIBits
// therefore refuses while such a clip is open. Image blend modes do not read
// back: they are isolated groups with the blend mode.
//
// Errors. MuPDF errors stay inside this class: a drawing call that fails
// answers false, and MuPDF then ignores the device's further calls (the
// page keeps what was drawn before). The bookkeeping stays balanced.
//
// Threads: a device belongs to the thread that made it (it draws on that
// thread's MuPDF context). The header shows no MuPDF type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/FX_RECT.h"

namespace XK {

namespace PdfExt {
struct RenderDeviceAccess;  // RenderDeviceFz.h: the text drawing's way to MuPDF
}

// Device classes. A printer device renders like a bitmap device (printing
// rasterises pages at printer resolution); the class only selects the
// printer routes of the drawing code.
enum DeviceClass : int {
    kDeviceDisplay = 1,
    kDevicePrinter = 2,
    kDeviceBitmap = 3,
};

// Fill rules of paths and clips.
enum FillMode : int {
    kFillAlternate = 1,  // even-odd
    kFillWinding = 2,    // non-zero; also any value other than 1
};

class RenderDevice {
public:
    // A device over the target, which must be kBgra and outlive the device.
    // Null for a null or non-kBgra target, or when MuPDF is not started or
    // out of memory.
    static std::unique_ptr<RenderDevice> Create(CFX_DIBitmap* target, int deviceClass = kDeviceBitmap);
    // A device that draws nothing and writes every call it passes to MuPDF
    // as text instead (MuPDF's trace device: clips and their pops, groups,
    // masks, fills, strokes, text and images with their matrices, one
    // element per call, in order). The target only gives the size and the
    // read-back pixels. The text goes into *trace, which must outlive the
    // device, when the device is destroyed, after the clips still open are
    // popped. Null as Create.
    static std::unique_ptr<RenderDevice> CreateTrace(CFX_DIBitmap* target, std::string* trace,
                                                     int deviceClass = kDeviceBitmap);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetDeviceClass() const { return m_deviceClass; }
    // A vector device (a print sheet, PrintSheetWriter.h) writes every call
    // as vector output and has no bitmap: GetBitmap is null and GetDIBits
    // reads nothing back.
    bool IsVectorDriver() const { return m_target == nullptr; }
    CFX_DIBitmap* GetBitmap() const { return m_target; }
    // Pixels per device pixel of the pictures a drawing makes of what a
    // vector device cannot take as vector output (the page under a seal): 1
    // on a bitmap device; a print sheet's pictures are at 300 dpi.
    float GetPictureScale() const { return m_pictureScale; }
    void SetPictureScale(float scale) { m_pictureScale = scale > 0 && scale <= 1 ? scale : 1.0f; }

    // The bounding box of the current clip, in device pixels; the whole
    // bitmap without clips.
    FX_RECT GetClipBox() const;

    void SaveState();
    // Pops the clips pushed since the matching SaveState and puts its clip
    // box back. False when no state is saved.
    bool RestoreState();
    // Saved states not yet restored, and clips and groups open on MuPDF's
    // stack: both are 0 when every caller balanced its calls.
    int GetSavedStateCount() const;
    int GetOpenLayerCount() const;
    // True once a MuPDF call failed (the device draws nothing more).
    bool HasFailed() const { return m_failed; }

    // Narrows the clip to the filled path (matrix: path space to device,
    // identity when null). An empty path clips everything away.
    bool SetClip_PathFill(const CFX_PathData& path, const CFX_Matrix* matrix, int fillMode);
    // Narrows the clip to the area the stroke of the path covers.
    bool SetClip_PathStroke(const CFX_PathData& path, const CFX_Matrix* matrix,
                            const CFX_GraphStateData& state);
    bool SetClip_Rect(const FX_RECT& rect);

    // Fills and/or strokes the path. A colour whose alpha is 0 is not drawn;
    // the stroke needs a graph state, whose widths and dashes are in path
    // units (the matrix scales them). Fill and stroke in one call with a
    // translucent stroke go through a knockout group, so the stroke does not
    // blend over its own fill. True when nothing was to be drawn.
    bool DrawPath(const CFX_PathData& path, const CFX_Matrix* matrix, const CFX_GraphStateData* state,
                  uint32_t fillArgb, uint32_t strokeArgb, int fillMode);
    // The rectangle filled with the colour, unclipped by nothing but the clip.
    bool FillRect(const FX_RECT& rect, uint32_t argb);

    // Draws the bitmap into the unit square mapped by the matrix, with its
    // first row at y = 0 of the square, at alpha 0 ... 255. A kMask bitmap
    // paints maskArgb (its alpha multiplies too) where it has coverage.
    // blend: a blend code of OFD images (1 ... 11, 21 ... 24; 0 normal, any
    // other code normal); a non-normal blend draws through an isolated group
    // with that blend mode.
    bool DrawBitmap(const CFX_DIBitmap& bitmap, int alpha, uint32_t maskArgb, const CFX_Matrix& matrix,
                    int blend = 0);
    // The bitmap pixel for pixel with its top-left corner at (left, top).
    bool SetDIBits(const CFX_DIBitmap& bitmap, int left, int top);
    // Copies the device pixels from (left, top) into a kBgra or kBgr bitmap
    // (pixels outside the device become transparent or black). False while
    // a clip other than a rectangle or a group is open, and for other
    // formats.
    bool GetDIBits(CFX_DIBitmap* bitmap, int left, int top) const;

    // The whole-pixel size an image covers when drawn through the matrix
    // (its width and height in device pixels, edges widened to whole pixels
    // as the draw device does): false unless the matrix is axis-aligned or a
    // quarter turn. A bitmap of exactly that size is painted without
    // resampling.
    static bool GetImageDeviceSize(const CFX_Matrix& matrix, int& width, int& height);

    // MuPDF's blend-mode number for an OFD blend code: 1 ... 11 keep their
    // number, 21 ... 24 become 12 ... 15 (Hue, Saturation, Color,
    // Luminosity); 0 for normal and any other code.
    static int MapBlendMode(int code);

private:
    friend struct PdfExt::RenderDeviceAccess;
    struct Impl;
    RenderDevice(CFX_DIBitmap* target, int deviceClass, std::unique_ptr<Impl> impl);
    RenderDevice(int width, int height, int deviceClass, std::unique_ptr<Impl> impl);

    CFX_DIBitmap* m_target;
    int m_width = 0;
    int m_height = 0;
    int m_deviceClass;
    float m_pictureScale = 1.0f;
    bool m_failed = false;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace XK
