// Every TextObject, PathObject and colour element of the page and template
// contents of a few corpus packages reads, writes and reads again to an
// equal object. Skipped when the corpus is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ofd/package/CFileStream.h"
#include "ofd/package/CSpinLockGuard.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"
#include "tests/ofd/page/ContentDoubles.h"

namespace XK {
namespace {

using namespace XK::test;
namespace fs = std::filesystem;

// Visits descendants depth first, parent before children, and not the starting node itself. Text
// and other non-element nodes are skipped. A matched element is still descended into, so a
// FillColor inside a TextObject is checked twice: as part of the object and on its own.
void WalkElements(XmlNodePtr node, const std::function<void(XmlNodePtr)>& visit) {
    for (int i = 0; i < XmlGetChildCount(node); ++i) {
        XmlNodePtr child = XmlGetChildAt(node, i);
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        visit(child);
        WalkElements(child, visit);
    }
}

// Reads the element, writes it, reads the written element into a new
// object and compares what the two objects write.
template <typename Object>
void CheckObjectRoundTrip(XmlNodePtr element, int& count) {
    // The comparison is between the first and second write, not with the source text, because
    // reading may drop or normalise values. A failed ASSERT leaves this function before the count
    // goes up, while a failed EXPECT still counts the element.
    Object first;
    ASSERT_TRUE(first.ReadNode(element));
    const std::string written = first.ToXmlString({});
    ASSERT_FALSE(written.empty());
    WrittenXml parsed(written);
    Object second;
    ASSERT_TRUE(second.ReadNode(parsed.root));
    EXPECT_EQ(second.ToXmlString({}), written);
    EXPECT_EQ(second.GetID(), first.GetID());
    ++count;
}

void CheckColorRoundTrip(XmlNodePtr element, int& count) {
    // FillColor and StrokeColor share this check, so the element's own name is passed to the
    // writer, and both writes must use the same one for the texts to be comparable.
    const std::string name = XmlGetNodeName(element);
    std::unique_ptr<CColor> first = ReadColor(element, false);
    ASSERT_NE(first, nullptr);
    const std::string written = first->ToXmlString(name);
    ASSERT_FALSE(written.empty()) << name;
    WrittenXml parsed(written);
    std::unique_ptr<CColor> second = ReadColor(parsed.root, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ToXmlString(name), written);
    EXPECT_EQ(second->GetColorKind(), first->GetColorKind());
    EXPECT_EQ(second->GetRGB(true), first->GetRGB(true));
    ++count;
}

TEST(ContentCorpus, ObjectsAndColorsRoundTrip) {
    const fs::path folder = fs::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources";
    const char* kPackages[] = {"testPathClip.ofd", "pattern类型.ofd", "draw_param_ref.ofd", "ctm_rotate.ofd",
                               "文字横向-数科.ofd"};
    // GTEST_SKIP returns from the enclosing function, so it has to stand in the test body and not
    // in the lambda below.
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    // The counters run on across packages and both locale passes, so they serve only to show that
    // something was checked.
    int texts = 0, paths = 0, colors = 0;
    InEachLocale([&] {
        for (const char* package : kPackages) {
            SCOPED_TRACE(package);
            const std::string file = folder.string() + "/" + package;
            CStreamRef stream = CStreamRef::Adopt(OpenFileStream(Utf8ToWide(file), kFileReadOnly));
            ASSERT_TRUE(stream) << file;
            // The archive is opened on a raw pointer from the stream, so the stream stays in scope
            // until after ZipCloseArchive.
            ZipArchiveHandle* zip = ZipOpenArchive(stream.Get());
            ASSERT_NE(zip, nullptr);
            for (uint64_t i = 0; i < ZipGetEntryCount(zip); ++i) {
                const ZipEntryRecord* record = ZipGetEntryByIndex(zip, i);
                std::string name;
                ASSERT_TRUE(ZipGetEntryName(zip, record, name));
                // Both conditions must hold: "Doc_0/Pages/Page_0/Content.xml" passes, while
                // another file in the same folder does not.
                const bool content = name.ends_with("/Content.xml") &&
                                     (name.find("/Pages/") != std::string::npos || name.find("/TPLS/") != std::string::npos);
                if (!content) continue;
                SCOPED_TRACE(name);
                CStreamRef entry = CStreamRef::Adopt(ZipOpenEntryStream(zip, record, NewArchiveLock()));
                XmlDocumentPtr document(XmlParseStream(entry));
                ASSERT_TRUE(document);
                // An ASSERT that fails in a helper returns from that helper only, so the walk
                // carries on with the next element.
                WalkElements(XmlGetRootElement(document.get()), [&](XmlNodePtr element) {
                    const std::string local = XmlGetNodeName(element);
                    if (local == "TextObject") CheckObjectRoundTrip<CTextObject>(element, texts);
                    else if (local == "PathObject") CheckObjectRoundTrip<CPathObject>(element, paths);
                    else if (local == "FillColor" || local == "StrokeColor") CheckColorRoundTrip(element, colors);
                });
            }
            ZipCloseArchive(zip);
        }
    });
    // Without these checks the test would pass even if no entry or element had matched.
    EXPECT_GT(texts, 0);
    EXPECT_GT(paths, 0);
    EXPECT_GT(colors, 0);
}

}  // namespace
}  // namespace XK
