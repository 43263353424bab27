/*
 * Makes a font subset with HarfBuzz from glyphs and code points collected beforehand. Open wraps
 * the caller's bytes, selects a face and decides from its names whether it is a symbol font, which
 * changes how Build and Lookup behave. Build passes the marks to a subset plan, copies out the new
 * program and parks the glyph numbering in m_pending. Commit moves that numbering to m_oldToNew,
 * where Lookup reads it, so a caller can drop a built program without disturbing earlier answers.
 */
#include "ofd/page/FontSubsetBuilder_p.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <limits>

#include "ofd/font/FontNames.h"

namespace XK {

// Owns one reference to each HarfBuzz object. Open may return early while face or blob is still
// null, which the destroy functions accept.
struct CFontSubsetBuilder::HbHandles {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    ~HbHandles() {
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
};

namespace {

// A blob over the caller's bytes, not copied; null for no bytes or more
// than HarfBuzz can address.
hb_blob_t* WrapBytes(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > std::numeric_limits<unsigned int>::max()) return nullptr;
    return hb_blob_create(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
}

// A 'name' entry of the face as UTF-8 (HarfBuzz's default language choice,
// English first); empty when the face has none.
std::string NameOf(hb_face_t* face, hb_ot_name_id_t id) {
    // The first call only measures; the length it returns leaves out the terminator.
    unsigned int length = hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, nullptr, nullptr);
    if (length == 0) return {};
    // HarfBuzz writes a terminator within the given capacity, hence the extra byte. On return
    // capacity is the text length without it, and resize cuts the string to that.
    std::string text(length + 1, '\0');
    unsigned int capacity = length + 1;
    hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &capacity, text.data());
    text.resize(capacity);
    return text;
}

// The face alone, with every table unchanged: a face of a collection
// becomes a font of its own.
bool CopyFaceTables(hb_face_t* face, std::vector<uint8_t>& out) {
    hb_face_t* builder = hb_face_builder_create();
    hb_tag_t tags[64];
    unsigned int start = 0;
    for (;;) {
        // count is capacity on the way in and tags written on the way out, so it is set again on
        // each pass. A face with 70 tables yields 64, then 6, then 0, which ends the loop.
        unsigned int count = 64;
        hb_face_get_table_tags(face, start, &count, tags);
        if (count == 0) break;
        for (unsigned int i = 0; i < count; ++i) {
            hb_blob_t* table = hb_face_reference_table(face, tags[i]);
            hb_face_builder_add_table(builder, tags[i], table);
            // The builder holds its own reference to the table, so this one can go at once.
            hb_blob_destroy(table);
        }
        start += count;
    }
    hb_blob_t* blob = hb_face_reference_blob(builder);
    unsigned int length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    // start has become the number of tables copied; a face with none fails, even if the builder
    // still returned bytes.
    const bool ok = data && length > 0 && start > 0;
    if (ok) out.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
    hb_blob_destroy(blob);
    hb_face_destroy(builder);
    return ok;
}

}  // namespace

CFontSubsetBuilder::~CFontSubsetBuilder() = default;

std::unique_ptr<CFontSubsetBuilder> CFontSubsetBuilder::Open(const uint8_t* data, size_t size, int faceIndex) {
    if (faceIndex < 0) return nullptr;
    auto handles = std::make_unique<HbHandles>();
    handles->blob = WrapBytes(data, size);
    if (!handles->blob) return nullptr;
    if (static_cast<unsigned int>(faceIndex) >= hb_face_count(handles->blob)) return nullptr;
    handles->face = hb_face_create(handles->blob, static_cast<unsigned int>(faceIndex));
    const unsigned int glyphCount = hb_face_get_glyph_count(handles->face);
    if (glyphCount == 0) return nullptr;

    std::unique_ptr<CFontSubsetBuilder> builder(new CFontSubsetBuilder());
    builder->m_glyphCount = glyphCount;
    builder->m_glyphMarked.assign(glyphCount, 0);
    builder->m_postscriptName = NameOf(handles->face, HB_OT_NAME_ID_POSTSCRIPT_NAME);
    builder->m_symbol = IsSymbolFontName(builder->m_postscriptName) ||
                        IsSymbolFontName(NameOf(handles->face, HB_OT_NAME_ID_FONT_FAMILY)) ||
                        IsSymbolFontName(NameOf(handles->face, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY));
    // Moved last because the name and glyph reads above still go through handles.
    builder->m_hb = std::move(handles);
    return builder;
}

int CFontSubsetBuilder::FindFaceIndex(const uint8_t* data, size_t size, const std::string& postscriptName) {
    if (postscriptName.empty()) return 0;
    hb_blob_t* blob = WrapBytes(data, size);
    if (!blob) return 0;
    int found = 0;
    const unsigned int count = hb_face_count(blob);
    // A single font skips the loop and its name reads, as index 0 is the answer either way. With
    // several faces the first one whose name matches exactly, case included, wins.
    for (unsigned int i = 0; count > 1 && i < count; ++i) {
        hb_face_t* face = hb_face_create(blob, i);
        const bool same = NameOf(face, HB_OT_NAME_ID_POSTSCRIPT_NAME) == postscriptName;
        hb_face_destroy(face);
        if (same) {
            found = static_cast<int>(i);
            break;
        }
    }
    hb_blob_destroy(blob);
    return found;
}

bool CFontSubsetBuilder::MarkGlyph(uint32_t glyph) {
    if (glyph == 0 || glyph >= m_glyphCount) return false;
    // The flag keeps m_glyphs free of duplicates; marking a glyph again still returns true.
    if (!m_glyphMarked[glyph]) {
        m_glyphMarked[glyph] = 1;
        m_glyphs.push_back(glyph);
    }
    return true;
}

// Repeats are kept here and collapse when Build adds them to a HarfBuzz set.
void CFontSubsetBuilder::MarkCodePoint(uint32_t codePoint) { m_codePoints.push_back(codePoint); }

bool CFontSubsetBuilder::Build(std::vector<uint8_t>& out) {
    if (m_symbol) {
        if (hb_face_count(m_hb->blob) <= 1) {
            unsigned int length = 0;
            const char* data = hb_blob_get_data(m_hb->blob, &length);
            out.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
        } else if (!CopyFaceTables(m_hb->face, out)) {
            return false;
        }
        return true;
    }
    // Code points alone do not make a subset: at least one glyph must have been marked.
    if (m_glyphs.empty()) return false;

    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return false;
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    for (uint32_t glyph : m_glyphs) hb_set_add(glyphs, glyph);
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (uint32_t codePoint : m_codePoints) hb_set_add(unicodes, codePoint);
    // A new subset input starts with a default set of layout features, so it has to be emptied
    // explicitly.
    hb_set_clear(hb_subset_input_set(input, HB_SUBSET_SETS_LAYOUT_FEATURE_TAG));
    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(m_hb->face, input);
    hb_subset_input_destroy(input);
    if (!plan) return false;

    // The numbering of the whole closure, components included.
    std::unordered_map<uint32_t, uint32_t> oldToNew;
    // The map belongs to the plan, so its content is copied before the plan is destroyed. New
    // numbers run from 0 without gaps: marking 9 and then 5, with no components, gives 0 to 0, 5
    // to 1 and 9 to 2.
    const hb_map_t* newToOld = hb_subset_plan_new_to_old_glyph_mapping(plan);
    const unsigned int population = hb_map_get_population(newToOld);
    oldToNew.reserve(population);
    for (uint32_t fresh = 0; fresh < population; ++fresh) {
        const hb_codepoint_t old = hb_map_get(newToOld, fresh);
        if (old != HB_MAP_VALUE_INVALID) oldToNew[old] = fresh;
    }
    const hb_map_t* forward = hb_subset_plan_old_to_new_glyph_mapping(plan);
    for (uint32_t glyph : m_glyphs) {
        const hb_codepoint_t fresh = hb_map_get(forward, glyph);
        if (fresh != HB_MAP_VALUE_INVALID) oldToNew[glyph] = fresh;
    }

    bool ok = false;
    if (hb_face_t* subset = hb_subset_plan_execute_or_fail(plan)) {
        hb_blob_t* blob = hb_face_reference_blob(subset);
        unsigned int length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        if (data && length > 0) {
            out.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
            ok = true;
        }
        hb_blob_destroy(blob);
        hb_face_destroy(subset);
    }
    hb_subset_plan_destroy(plan);
    if (!ok) return false;
    // Reached only on success, so a failed Build leaves both numberings as they were.
    m_pending = std::move(oldToNew);
    return true;
}

void CFontSubsetBuilder::Commit() {
    // Call this once per successful Build: m_pending is empty afterwards, and a second call would
    // replace the numbering with an empty one.
    if (!m_symbol) m_oldToNew = std::move(m_pending);
    m_pending.clear();
    m_built = true;
}

int64_t CFontSubsetBuilder::Lookup(uint32_t glyph) const {
    // Symbol fonts answer before the m_built test, so they need no Commit. The 64-bit result keeps
    // -1 apart from every 32-bit glyph number.
    if (m_symbol) return glyph;
    if (!m_built || glyph == 0) return -1;
    auto found = m_oldToNew.find(glyph);
    return found == m_oldToNew.end() ? -1 : static_cast<int64_t>(found->second);
}

}  // namespace XK
