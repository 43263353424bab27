// Corpus packages for the font tests: opening one by name and listing its
// font resources (document and page resources). Header-only; the callers
// skip when the corpus is not there.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CResources.h"

namespace XK::test {

inline std::string ConverterCorpusPath(const std::string& name) {
    return std::string(KR_CORPUS_DIR) + "/ofd/ofdrw/ofdrw-converter/src/test/resources/" + name;
}

struct CorpusFont {
    CPage* page;  // the page through which the resource is found
    std::string idText;
};

// The font resources of the document, each with a page that finds it.
inline std::vector<CorpusFont> ListCorpusFonts(CDocument* document) {
    std::vector<CorpusFont> fonts;
    if (!document || document->GetPageCount() == 0) return fonts;
    auto collect = [&](CResources* resources, CPage* page) {
        if (!resources) return;
        for (int i = 0; i < resources->GetItemCount(); ++i) {
            CResource* part = resources->GetItemAt(i);
            for (int j = 0; part && j < part->GetResourceCount(); ++j) {
                CResourceObject* object = part->GetResourceAt(j);
                if (object && object->GetType() == kResourceFont)
                    fonts.push_back({page, object->GetIDText()});
            }
        }
    };
    collect(document->GetResources(), document->GetPage(0));
    for (int i = 0; i < document->GetPageCount(); ++i)
        collect(document->GetPage(i)->GetPageRes(), document->GetPage(i));
    return fonts;
}

inline std::unique_ptr<CParser> OpenCorpusPackage(const std::string& name) {
    const std::string path = ConverterCorpusPath(name);
    if (!std::filesystem::exists(path)) return nullptr;
    return std::unique_ptr<CParser>(CreateParser(Utf8ToWide(path)));
}

}  // namespace XK::test
