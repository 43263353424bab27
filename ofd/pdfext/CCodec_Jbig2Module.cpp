#include "ofd/pdfext/CCodec_Jbig2Module.h"

#include <array>
#include <cstring>
#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {
namespace {

// ---- the MQ arithmetic encoder (T.88 Annex E) ---------------------------

// T.88 Table E.1, states 0 to 45: Qe, next state after an MPS, after an LPS,
// and whether an LPS swaps the MPS. State 46 is reached only by setting it,
// which generic-region coding never does.
struct QeEntry {
    uint16_t qe;
    uint8_t nmps;
    uint8_t nlps;
    uint8_t swap;
};
constexpr QeEntry kQeTable[46] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},
    {0x0521, 5, 29, 0},  {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},
    {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0},
    {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0},
    {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
    {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0},
    {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0},
    {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0},
    {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
    {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0},
};

constexpr int kStates = 46;

// A context's byte is its state plus 46 when its MPS is 1: the table below
// holds each state once per MPS value, the swap folded into the next state.
struct CodedState {
    uint32_t qe;
    uint8_t mps;
    uint8_t nextMps;
    uint8_t nextLps;
};

constexpr std::array<CodedState, 2 * kStates> MakeCodedStates() {
    std::array<CodedState, 2 * kStates> states{};
    for (int mps = 0; mps < 2; ++mps) {
        for (int s = 0; s < kStates; ++s) {
            const QeEntry& e = kQeTable[s];
            const int lpsMps = e.swap ? 1 - mps : mps;
            states[static_cast<size_t>(s + kStates * mps)] = {
                e.qe, static_cast<uint8_t>(mps), static_cast<uint8_t>(e.nmps + kStates * mps),
                static_cast<uint8_t>(e.nlps + kStates * lpsMps)};
        }
    }
    return states;
}
constexpr std::array<CodedState, 2 * kStates> kCodedStates = MakeCodedStates();

class CMqEncoder {
public:
    explicit CMqEncoder(std::vector<uint8_t>& out) : m_out(out) {}

    void Encode(uint8_t& context, int bit) {
        const CodedState& state = kCodedStates[context];
        const uint32_t qe = state.qe;
        m_a -= qe;
        if (bit == state.mps) {
            if ((m_a & 0x8000) != 0) {
                m_c += qe;
                return;
            }
            if (m_a < qe)
                m_a = qe;
            else
                m_c += qe;
            context = state.nextMps;
        } else {
            if (m_a < qe)
                m_c += qe;
            else
                m_a = qe;
            context = state.nextLps;
        }
        Renormalise();
    }

    // count symbols 0 in one context: the same bytes as count calls of
    // Encode, but a stretch in which 0 is the MPS and the interval needs no
    // renormalisation is coded in one step (white paper costs nearly nothing).
    void EncodeZeros(uint8_t& context, uint32_t count) {
        while (count > 0) {
            const CodedState& state = kCodedStates[context];
            if (state.mps == 0 && m_a > 0x8000) {
                const uint32_t room = (m_a - 0x8000) / state.qe;
                const uint32_t steps = room < count ? room : count;
                if (steps > 0) {
                    m_a -= steps * state.qe;
                    m_c += steps * state.qe;
                    count -= steps;
                    continue;
                }
            }
            Encode(context, 0);
            --count;
        }
    }

    // The end of the coded data: as many 1 bits as fit in the interval, the
    // remaining bytes out, then the marker 0xFF 0xAC (one 0xFF when the last
    // byte already is one).
    void Flush() {
        const uint32_t top = m_c + m_a;
        m_c |= 0xFFFF;
        if (m_c >= top) m_c -= 0x8000;
        m_c <<= m_ct;
        ByteOut();
        m_c <<= m_ct;
        ByteOut();
        if (m_b != 0xFF) Emit(0xFF);
        Emit(0xAC);
        Commit();
    }

private:
    void Renormalise() {
        do {
            m_a <<= 1;
            m_c <<= 1;
            if (--m_ct == 0) ByteOut();
        } while ((m_a & 0x8000) == 0);
    }

    void ByteOut() {
        if (m_b == 0xFF) {
            Stuffed();
            return;
        }
        if (m_c >= 0x8000000) {
            // The carry goes into the byte not written yet; the interval
            // never carries before the first byte.
            ++m_b;
            if (m_b == 0xFF) {
                m_c &= 0x7FFFFFF;
                Stuffed();
                return;
            }
        }
        Emit(static_cast<uint8_t>(m_c >> 19));
        m_c &= 0x7FFFF;
        m_ct = 8;
    }

    // After 0xFF only seven bits follow, so that no marker can appear.
    void Stuffed() {
        Emit(static_cast<uint8_t>(m_c >> 20));
        m_c &= 0xFFFFF;
        m_ct = 7;
    }

    // The byte before is final now; b is the one carries may still change.
    void Emit(uint8_t b) {
        Commit();
        m_b = b;
        m_pending = true;
    }
    void Commit() {
        if (m_pending) m_out.push_back(m_b);
        m_pending = false;
    }

    std::vector<uint8_t>& m_out;
    uint32_t m_a = 0x8000;
    uint32_t m_c = 0;
    int m_ct = 12;
    uint32_t m_b = 0;        // the byte that may still take a carry
    bool m_pending = false;  // false for the place before the first byte
};

// ---- the generic region -------------------------------------------------

// The context of the row-equality bit (SLTP) for template 0.
constexpr uint32_t kSltpContext = 0x9B25;

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// A segment header: number, type, no referred-to segments, page 1 in one
// byte, data length.
void PutSegmentHeader(std::vector<uint8_t>& out, uint32_t number, uint8_t type, uint32_t dataLength) {
    PutU32(out, number);
    out.push_back(type);  // page association in one byte, not deferred
    out.push_back(0);     // no referred-to segments, nothing retained
    out.push_back(1);     // page 1
    PutU32(out, dataLength);
}

constexpr uint8_t kPageInformation = 48;
constexpr uint8_t kImmediateLosslessGenericRegion = 38;
constexpr uint8_t kEndOfPage = 49;
constexpr uint8_t kEndOfFile = 51;

// The rows as the coder reads them: whole bytes, the bits past the width
// cleared, one spare zero byte at the end of each row (so that the pixels
// right of the width read as 0 without a test), and two zero rows above
// the first.
class CPaddedRows {
public:
    bool Load(const Jbig2Plane& plane) {
        m_bytes = (static_cast<size_t>(plane.width) + 7) / 8;
        m_pitch = m_bytes + 1;
        const size_t total = m_pitch * (static_cast<size_t>(plane.height) + 2);
        m_data.reset(new (std::nothrow) uint8_t[total]);
        if (!m_data) return false;
        std::memset(m_data.get(), 0, 2 * m_pitch);
        const int tail = plane.width % 8;
        const uint8_t lastMask = tail ? static_cast<uint8_t>(0xFF00 >> tail) : 0xFF;
        for (int y = 0; y < plane.height; ++y) {
            uint8_t* row = Row(y);
            std::memcpy(row, plane.bits + static_cast<size_t>(y) * plane.stride, m_bytes);
            row[m_bytes - 1] &= lastMask;
            row[m_bytes] = 0;
        }
        return true;
    }
    // Rows -1 and -2 are white.
    uint8_t* Row(int y) { return m_data.get() + static_cast<size_t>(y + 2) * m_pitch; }
    size_t Bytes() const { return m_bytes; }

private:
    std::unique_ptr<uint8_t[]> m_data;
    size_t m_bytes = 0;
    size_t m_pitch = 0;
};

inline uint32_t Pixel(const uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}

// One row coded in template 0 with the nominal adaptive pixels: the context
// holds, from bit 15 down, the row two above at x-2 .. x+2, the row above
// at x-3 .. x+3 and the current row at x-4 .. x-1, so each pixel shifts one
// new bit into each of the three windows.
//
// Where a byte and the rows above are white around it (and the windows are
// empty), all eight pixels are 0 in context 0: such bytes are coded as one
// run.

void EncodeRow(CMqEncoder& coder, uint8_t* contexts, const uint8_t* row, const uint8_t* above,
               const uint8_t* above2, int width) {
    uint32_t w2 = (Pixel(above2, 0) << 2) | (Pixel(above2, 1) << 1) | Pixel(above2, 2);
    uint32_t w1 = (Pixel(above, 0) << 3) | (Pixel(above, 1) << 2) | (Pixel(above, 2) << 1) | Pixel(above, 3);
    uint32_t w0 = 0;
    const int bytes = (width + 7) / 8;
    const int wholeBytes = width / 8;
    for (int b = 0; b < bytes; ++b) {
        if ((w0 | w1 | w2) == 0) {
            // Bytes whose own pixels and whose context reach (three pixels
            // right in the row above, two in the row two above) are white.
            const int first = b;
            while (b < wholeBytes && (row[b] | above[b] | above2[b]) == 0 && (above[b + 1] & 0xE0) == 0 &&
                   (above2[b + 1] & 0xC0) == 0)
                ++b;
            if (b > first) {
                coder.EncodeZeros(contexts[0], static_cast<uint32_t>(b - first) * 8);
                if (b >= bytes) break;
                // The windows at the byte after the run: only pixels right
                // of its start can be set.
                const int x = b * 8;
                w1 = (Pixel(above, x) << 3) | (Pixel(above, x + 1) << 2) | (Pixel(above, x + 2) << 1) |
                     Pixel(above, x + 3);
                w2 = (Pixel(above2, x) << 2) | (Pixel(above2, x + 1) << 1) | Pixel(above2, x + 2);
            }
        }
        // This byte's pixels, and the rows above from this byte on: pixel
        // x + 4 of the row above and x + 3 of the row two above enter the
        // windows as pixel x is coded.
        const uint32_t current = row[b];
        const uint32_t up = (uint32_t{above[b]} << 8) | above[b + 1];
        const uint32_t up2 = (uint32_t{above2[b]} << 8) | above2[b + 1];
        const int count = b < wholeBytes ? 8 : width - b * 8;
        for (int k = 0; k < count; ++k) {
            const uint32_t bit = (current >> (7 - k)) & 1u;
            coder.Encode(contexts[(w2 << 11) | (w1 << 4) | w0], static_cast<int>(bit));
            w0 = ((w0 << 1) | bit) & 0xF;
            w1 = ((w1 << 1) | ((up >> (11 - k)) & 1u)) & 0x7F;
            w2 = ((w2 << 1) | ((up2 >> (12 - k)) & 1u)) & 0x1F;
        }
    }
}

bool EncodeGenericRegion(CPaddedRows& rows, int width, int height, std::vector<uint8_t>& coded) {
    std::unique_ptr<uint8_t[]> contexts(new (std::nothrow) uint8_t[65536]());
    if (!contexts) return false;
    CMqEncoder coder(coded);
    // Typical prediction: before each row, whether its "equal to the row
    // above" state differs from the previous row's. The first row is always
    // coded in full.
    bool previousEqual = false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows.Row(y);
        const bool equal = y > 0 && std::memcmp(row, rows.Row(y - 1), rows.Bytes()) == 0;
        coder.Encode(contexts[kSltpContext], equal != previousEqual ? 1 : 0);
        previousEqual = equal;
        if (!equal) EncodeRow(coder, contexts.get(), row, rows.Row(y - 1), rows.Row(y - 2), width);
    }
    coder.Flush();
    return true;
}

}  // namespace

bool CCodec_Jbig2Module::Encode(const Jbig2Plane& plane, std::vector<uint8_t>& out, bool embedded) {
    out.clear();
    if (!plane.bits || !CFX_DIBitmap::IsSizeAllowed(plane.width, plane.height) ||
        plane.stride < (static_cast<size_t>(plane.width) + 7) / 8)
        return false;
    CPaddedRows rows;
    if (!rows.Load(plane)) return false;
    std::vector<uint8_t> coded;
    coded.reserve(rows.Bytes() * static_cast<size_t>(plane.height) / 8 + 64);
    if (!EncodeGenericRegion(rows, plane.width, plane.height, coded)) return false;

    const auto width = static_cast<uint32_t>(plane.width);
    const auto height = static_cast<uint32_t>(plane.height);
    out.reserve((embedded ? kEmbeddedHeaderBytes : kFileHeaderBytes) + coded.size());
    if (!embedded) {
        static constexpr uint8_t kId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
        out.insert(out.end(), kId, kId + 8);
        out.push_back(0x01);  // sequential organisation, page count known
        PutU32(out, 1);
    }
    // Page information: size, no resolution, eventually lossless, no stripes.
    PutSegmentHeader(out, 0, kPageInformation, 19);
    PutU32(out, width);
    PutU32(out, height);
    PutU32(out, 0);
    PutU32(out, 0);
    out.push_back(0x01);
    out.push_back(0);
    out.push_back(0);
    // The region: the whole page at (0, 0), operator OR, arithmetic coding
    // with template 0 and typical prediction, the adaptive pixels A1 .. A4.
    PutSegmentHeader(out, 1, kImmediateLosslessGenericRegion, static_cast<uint32_t>(26 + coded.size()));
    PutU32(out, width);
    PutU32(out, height);
    PutU32(out, 0);
    PutU32(out, 0);
    out.push_back(0);
    out.push_back(0x08);
    static constexpr int8_t kAdaptive[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    for (const int8_t v : kAdaptive) out.push_back(static_cast<uint8_t>(v));
    out.insert(out.end(), coded.begin(), coded.end());
    if (!embedded) {
        PutSegmentHeader(out, 2, kEndOfPage, 0);
        PutSegmentHeader(out, 3, kEndOfFile, 0);
    }
    return true;
}

bool CCodec_Jbig2Module::Encode(const CFX_DIBitmap& bitmap, std::vector<uint8_t>& out, bool embedded) {
    out.clear();
    if (!bitmap.IsMask() || !bitmap.GetBuffer()) return false;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const size_t stride = (static_cast<size_t>(width) + 7) / 8;
    std::unique_ptr<uint8_t[]> bits(new (std::nothrow) uint8_t[stride * static_cast<size_t>(height)]());
    if (!bits) return false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* coverage = bitmap.GetScanline(y);
        uint8_t* row = bits.get() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            if (coverage[x] >= 128) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    return Encode(Jbig2Plane{width, height, stride, bits.get()}, out, embedded);
}

}  // namespace XK
