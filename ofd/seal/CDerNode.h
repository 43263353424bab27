// A tree of DER elements over a caller's buffer, as electronic seals and
// seal signatures (GM/T 0031, GB/T 38540) are read: without a full ASN.1
// decoder, by picking elements at fixed positions.
//
// Only SEQUENCE (0x30) and context-specific constructed [0] (0xA0) are
// descended into; every other element, SET and OCTET STRING included, stays
// a leaf. Nodes point into the buffer and copy nothing, so the buffer must
// outlive the tree.
//
// The lengths come from the document. Parse refuses the whole input when an
// element's length octets or content run past the bytes that enclose it,
// when a length is indefinite or wider than four octets, when an identifier
// uses the multi-octet tag form, and when elements nest deeper than
// kMaxDepth; nothing is ever read outside [buffer, buffer + size).
//
// A tree is a plain value owned by the caller (the root's unique_ptr); it
// may be read from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace XK {

class CDerNode {
public:
    // Levels of nesting below the top; deeper input is refused.
    static constexpr int kMaxDepth = 32;

    // What becomes of input that holds a single primitive element and
    // nothing else: the picture readers drop it, the seal structure reader
    // keeps it.
    enum class LoneElement { kDrop, kKeep };

    // The tree of the first size bytes of buffer: the first top-level
    // element, its following top-level elements as its siblings. Null for
    // no bytes, for fewer than two, for refused input (see above) and, with
    // kDrop, for a lone primitive element.
    static std::unique_ptr<CDerNode> Parse(const uint8_t* buffer, size_t size,
                                           LoneElement lone = LoneElement::kDrop);

    // Frees the children and the following siblings without recursing, so
    // long sibling chains cannot exhaust the stack.
    ~CDerNode();
    CDerNode(const CDerNode&) = delete;
    CDerNode& operator=(const CDerNode&) = delete;

    // The identifier octet and its parts.
    uint8_t GetTag() const { return m_tag; }
    uint8_t GetClass() const { return static_cast<uint8_t>(m_tag >> 6); }
    bool IsConstructed() const { return ((m_tag >> 5) & 1) != 0; }
    uint8_t GetNumber() const { return static_cast<uint8_t>(m_tag & 0x1F); }

    // The element's first byte and its offset from the start of the buffer.
    const uint8_t* GetElement() const { return m_element; }
    int32_t GetOffset() const { return m_offset; }
    // 2 for the short length form, 2 + n for n length octets.
    int32_t GetHeaderLength() const { return m_headerLength; }
    int32_t GetContentLength() const { return m_contentLength; }
    // The content bytes (GetContentLength() of them), inside the buffer.
    const uint8_t* GetContent() const { return m_element + m_headerLength; }

    const CDerNode* GetParent() const { return m_parent; }
    const CDerNode* GetFirstChild() const { return m_firstChild.get(); }
    const CDerNode* GetNextSibling() const { return m_nextSibling.get(); }
    // The child at index (0 the first child); null when there are fewer.
    const CDerNode* GetChild(int index) const;
    // The sibling count steps further along (0 this node); null past the end.
    const CDerNode* GetSibling(int count) const;

private:
    CDerNode() = default;
    class CBuilder;

    const uint8_t* m_element = nullptr;
    int32_t m_offset = 0;
    uint8_t m_tag = 0;
    int32_t m_headerLength = 0;
    int32_t m_contentLength = 0;
    CDerNode* m_parent = nullptr;
    std::unique_ptr<CDerNode> m_firstChild;
    std::unique_ptr<CDerNode> m_nextSibling;
};

}  // namespace XK
