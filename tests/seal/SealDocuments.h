// OFD documents over packages in memory and corpus files for the seal
// tests. Header-only.
#pragma once

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSigns.h"
#include "support/OfdFixture.h"
#include "support/ZipFixture.h"
#include "tests/app/AppFakes.h"

namespace sealtest {

// A corpus file's bytes; nullopt when the corpus is not there.
inline std::optional<std::string> ReadCorpus(const std::string& relative) {
    std::ifstream in(std::filesystem::path(KR_CORPUS_DIR) / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The package with one entry's bytes changed by edit.
inline std::string Edited(const std::string& package, const std::string& entry,
                          const std::function<void(std::string&)>& edit) {
    std::vector<XK::test::FixtureEntry> entries;
    bool found = false;
    for (const std::string& name : XK::test::EntryNames(package)) {
        if (!name.empty() && name.back() == '/') continue;
        std::string data = XK::test::ReadEntry(package, name);
        if (name == entry) {
            edit(data);
            found = true;
        }
        entries.push_back({name, data, ZIP_CM_DEFLATE});
    }
    EXPECT_TRUE(found) << entry;
    return XK::test::MakeZip(entries);
}

// An OFD document over a package in memory, saved at a path.
class PackageDocument : public apptest::FakeDocumentOf<IQD_OFD_Document> {
public:
    PackageDocument(IQD_App* app, const std::string& package) : FakeDocumentOf(app, 2) {
        sourcePath = QStringLiteral("/tmp/signed.ofd");
        parser = XK::test::OpenPackage(package);
    }
    XK::CDocument* GetSdkDocument() override { return parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr; }
    const OFDPageArea* GetPageArea(int) override { return nullptr; }
    int GetPageAreaRecordCount() override { return 0; }
    bool IsPageAreaScanDone() override { return true; }
    void ClearPageAreas() override {}
    bool CheckNamespaces(std::map<std::string, QString>&) override { return true; }
    bool IsOfdA() override { return false; }
    bool IsDestroyAfterReading() override { return false; }
    XK::CSigns* Signs() {
        XK::CDocument* document = GetSdkDocument();
        return document ? document->GetSignatures() : nullptr;
    }
    std::unique_ptr<XK::CParser> parser;
};

}  // namespace sealtest
