// The shading rasteriser: axial, radial, free-form Gouraud and lattice
// Gouraud shadings computed pixel by pixel into a straight-ARGB buffer, with
// OFD's colour-stop rules (Position, MapType Repeat and Reflect with
// MapUnit, Extend), radial eccentricity and angle, and the EdgeFlag rules of
// Gouraud triangles.
//
// Every function works on the buffer it is given and keeps nothing; the
// matrix maps the shading's space (the object's Boundary space) onto the
// buffer's pixels. Pixel (x, y) is sampled at its integer coordinates. The
// per-pixel routes (radial, axial at an angle) look the colours of t in
// [0, 1] up in a table of 8192 steps made by GetShadingColorAt; parameters
// outside it take GetShadingColorAt itself.
#pragma once

#include <cstdint>
#include <vector>

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/render/CArgbBuffer.h"

namespace XK {

class CAxialShading;
class CGouraudShading;
class CLaGouraudShading;
class CRadiaShading;
class CShading;

struct ShadingStop {
    float position = 0.0f;
    uint32_t color = 0;  // straight ARGB
};

// A Gouraud vertex in buffer pixels with its colour channels (0 ... 255).
struct GouraudVertex {
    float x = 0, y = 0;
    float b = 0, g = 0, r = 0, a = 0;
};

// The stop list of an axial or radial shading, positions ascending from 0,
// and the period of one copy of the stops (1 for MapType Direct). The first
// stop is put at 0 and the last at 1; stops without a Position between two
// with one are spread evenly. For Direct the list ends at 1. For Repeat and
// Reflect it holds one cell of the pattern, whatever the number of copies
// (ceil(distance / MapUnit)): one copy scaled to the period, and for
// Reflect its mirror image after it; GetShadingColorAt repeats the cell.
// False (nothing to paint) with fewer than two segments or when every stop
// collapses onto the last one.
bool PrepareShadingStops(CShading* shading, bool blackDefault, std::vector<ShadingStop>& stops, float& period);

// The colour at parameter t; cursor is the segment index, kept from one
// pixel to the next. 0 (transparent) beyond an end that does not extend,
// outside the segments and for a t that is not a number. Two stops at one
// position take the later stop's colour. For Repeat and Reflect a t in
// [0, 1] past the stops is folded back by the cell's width (the period, or
// twice it for Reflect); stops laid out over every copy give the same
// colours.
uint32_t GetShadingColorAt(const std::vector<ShadingStop>& stops, float t, float period, bool extendStart,
                           bool extendEnd, int mapType, int& cursor);

bool DrawAxialShading(CArgbBuffer& buffer, bool blackDefault, CAxialShading* shading, const CFX_Matrix& matrix);
bool DrawRadialShading(const CFX_Matrix& matrix, bool blackDefault, CArgbBuffer& buffer, CRadiaShading* shading);
// Every pixel painted gets the given alpha, whatever the vertex colours' alpha.
bool DrawGouraudShading(CGouraudShading* shading, CArgbBuffer& buffer, const CFX_Matrix& matrix, bool blackDefault,
                        uint8_t alpha);
bool DrawLatticeGouraudShading(CArgbBuffer& buffer, CLaGouraudShading* shading, const CFX_Matrix& matrix,
                               bool blackDefault, uint8_t alpha);
void FillGouraudTriangle(const GouraudVertex& v0, const GouraudVertex& v1, const GouraudVertex& v2,
                         CArgbBuffer& buffer, uint8_t alpha);

}  // namespace XK
