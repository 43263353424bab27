/*
 * Builds small DER byte strings, parses them with ParseDer and checks what the seal readers get
 * from the resulting tree. OidToText is the exception: it takes raw content octets and no tree.
 * Most checks run over a table whose rows pair input bytes with the expected result, and
 * SCOPED_TRACE names the row that failed. Malformed or missing input has to show as an empty
 * string, a null pointer, a zero or an untouched output, depending on the reader. The byte strings
 * stay alive beside their trees while results are compared.
 */
#include "ofd/seal/SealReaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ofd/seal/DerBuilder.h"

namespace XK {
namespace {

using test::Bytes;
using test::Int;
using test::Octets;
using test::Seq;

TEST(SealReaders, OidToTextByTable) {
    Bytes manyArcs = {0x2A};
    for (int i = 0; i < 200; ++i) manyArcs.push_back(0x01);
    // Ten octets with the high bit set carry 7 bits each, and the closing 0x7F adds 7 more, 77
    // bits in all. The last octet ends the sub-identifier properly, so this row fails on width and
    // not on truncation.
    Bytes tooWide = {0x2A};
    for (int i = 0; i < 10; ++i) tooWide.push_back(0xFF);
    tooWide.push_back(0x7F);
    struct Case {
        const char* name;
        Bytes content;
        std::string want;
    };
    // Each octet gives 7 bits, high bit set meaning more follow: 0xCF 0x55 is 79 * 128 + 85 =
    // 10197. The first value holds two arcs: 0x81 0x00 is 128, and 128 - 80 gives "2.48". A broken
    // row expects an empty string, not the arcs read before the break.
    const std::vector<Case> cases = {
        {"SM2 with SM3", {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x75}, "1.2.156.10197.1.501"},
        {"common name", {0x55, 0x04, 0x03}, "2.5.4.3"},
        {"first arc capped at 2", {0x81, 0x00}, "2.48"},
        {"first octet only", {0x00}, "0.0"},
        {"empty", {}, ""},
        {"ends inside the first sub-identifier", {0x81}, ""},
        {"ends inside a later sub-identifier", {0x2A, 0x86, 0x48, 0x86}, ""},
        {"sub-identifier wider than 64 bits", tooWide, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OidToText(c.content.data(), c.content.size()), c.want);
    }

    // 200 arcs would need 401 characters: whole arcs up to the limit remain.
    const std::string longText = OidToText(manyArcs.data(), manyArcs.size());
    EXPECT_LE(longText.size(), kMaxOidTextLength);
    // Each further arc is ".1", two characters, so cutting at whole arcs leaves at most one
    // character of the limit unused.
    EXPECT_GE(longText.size(), kMaxOidTextLength - 1);
    EXPECT_EQ(longText.substr(0, 8), "1.2.1.1.");
    EXPECT_EQ(longText.back(), '1');
}

TEST(SealReaders, ReadSealPictureByTable) {
    const Bytes picture = {0x89, 'P', 'N', 'G', 0x0D, 0x0A};
    struct Case {
        const char* name;
        Bytes seal;
        uint32_t length, width, height;
    };
    // DER integers are signed, so 255 needs a leading zero octet; {1, 0} is 256. Five octets
    // starting with 1 make 2^32, which is reported as 0 while the height 7 beside it is still
    // read.
    const Case cases[] = {
        {"width and height", test::Seal(test::PictureInfo(picture, Int({40}), Int({30}))), 6, 40, 30},
        {"no height", test::Seal(test::PictureInfo(picture, Int({40}), {})), 6, 40, 0},
        {"neither", test::Seal(test::PictureInfo(picture, {}, {})), 6, 0, 0},
        {"sign octet before 255", test::Seal(test::PictureInfo(picture, Int({0x00, 0xFF}), Int({1, 0}))),
         6, 255, 256},
        {"width wider than 32 bits",
         test::Seal(test::PictureInfo(picture, Int({1, 0, 0, 0, 0}), Int({7}))), 6, 0, 7},
        {"picture information missing",
         Seq({Seq({Seq({test::Ia5("ES")}), test::Ia5("1"), Seq({})})}), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDerNode> root = ParseDer(c.seal.data(), c.seal.size());
        ASSERT_TRUE(root);
        const SealPicture found = ReadSealPicture(root.get());
        EXPECT_EQ(found.length, c.length);
        EXPECT_EQ(found.width, c.width);
        EXPECT_EQ(found.height, c.height);
        // The length decides whether the pointer may be read: a picture must match octet for
        // octet, and no picture means a null pointer as well as length 0.
        if (c.length) {
            ASSERT_TRUE(found.data);
            EXPECT_EQ(Bytes(found.data, found.data + found.length), picture);
        } else {
            EXPECT_EQ(found.data, nullptr);
        }
    }
    EXPECT_EQ(ReadSealPicture(nullptr).data, nullptr);
}

TEST(SealReaders, FindSealInSignatureGivesTheEmbeddedSeal) {
    const Bytes seal = test::SealWithPicture({1, 2, 3});
    const Bytes value = test::SignatureValue(seal);
    std::unique_ptr<CDerNode> root = ParseDer(value.data(), value.size());
    ASSERT_TRUE(root);
    const CDerNode* found = FindSealInSignature(root.get());
    ASSERT_TRUE(found);
    // Header plus content length spans the whole element, so the match proves that the node is the
    // seal itself and not its content or a part of it.
    EXPECT_EQ(Bytes(found->GetElement(), found->GetElement() + found->GetHeaderLength() +
                                               found->GetContentLength()),
              seal);
    EXPECT_EQ(FindSealInSignature(nullptr), nullptr);
    const Bytes bare = Seq({Seq({Int({4})})});
    std::unique_ptr<CDerNode> bareRoot = ParseDer(bare.data(), bare.size());
    EXPECT_EQ(FindSealInSignature(bareRoot.get()), nullptr);
}

TEST(SealReaders, SignerCertificateInBothLayouts) {
    // An octet string among integers, with a first octet of its own, so that picking a
    // neighbouring element shows in the checks below.
    const Bytes cert = Octets({0xCE, 0x27});
    // Newer layout: signed data, certificate, algorithm, value.
    const Bytes newer = Seq({Seq({Int({4})}), cert, Int({9}), Int({9})});
    // Older layout: the certificate is the sixth element of the signed data.
    const Bytes older = Seq({Seq({Int({1}), Int({2}), Int({3}), Int({4}), Int({5}), cert}), Int({9})});
    const Bytes olderShort = Seq({Seq({Int({1}), Int({2})}), Int({9})});
    struct Case {
        const char* name;
        Bytes value;
        bool found;
    };
    const Case cases[] = {{"three top-level elements", newer, true},
                          {"two top-level elements", older, true},
                          {"older layout without a sixth element", olderShort, false},
                          {"one top-level element", Seq({Seq({Int({1})})}), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDerNode> root = ParseDer(c.value.data(), c.value.size());
        ASSERT_TRUE(root);
        const CDerNode* node = FindSignerCertInSignature(root.get());
        // Stops the test on a mismatch, before a node is looked into.
        ASSERT_EQ(node != nullptr, c.found);
        if (node) {
            EXPECT_EQ(node->GetTag(), 0x04);
            EXPECT_EQ(node->GetContent()[0], 0xCE);
        }
    }
}

TEST(SealReaders, SignatureHeaderByTable) {
    struct Case {
        Bytes version;
        const char* want;
    };
    // The single octets 0, 1, 2 and 4 have their own names. The value 3 and the two-octet form of
    // 4 both come out as "v2".
    const Case cases[] = {{{0x00}, "v1"}, {{0x01}, "v2"}, {{0x02}, "v3"}, {{0x03}, "v2"},
                          {{0x04}, "v4"}, {{0x00, 0x04}, "v2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // The time element holds the single letter T, which is no valid time: the reader hands the
        // text on without parsing it.
        const Bytes value = Seq({Seq({test::Tlv(0x02, c.version), Int({7}), test::Tlv(0x18, {'T'})}),
                                 Octets({1}), test::Tlv(0x06, {0x55, 0x04, 0x03})});
        std::unique_ptr<CDerNode> root = ParseDer(value.data(), value.size());
        ASSERT_TRUE(root);
        std::string version, oid, time;
        ReadSignatureHeader(root.get(), version, oid, time);
        EXPECT_EQ(version, c.want);
        EXPECT_EQ(oid, "2.5.4.3");
        EXPECT_EQ(time, "T");
    }

    // Missing elements leave the fields as they were.
    const Bytes bare = Seq({Seq({Int({4})})});
    std::unique_ptr<CDerNode> root = ParseDer(bare.data(), bare.size());
    // Preset values show that the reader writes just what it finds: the version is replaced, the
    // other two survive. A caller therefore has to initialise its strings.
    std::string version = "keep", oid = "keep", time = "keep";
    ReadSignatureHeader(root.get(), version, oid, time);
    EXPECT_EQ(version, "v4");
    EXPECT_EQ(oid, "keep");
    EXPECT_EQ(time, "keep");
}

}  // namespace
}  // namespace XK
