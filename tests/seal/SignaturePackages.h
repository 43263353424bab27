// OFD packages with several pages and signatures for the tests of the
// result dialogs and the signature panel: each signature with its Type,
// provider, the page ID its stamp names (none for 0) and its signed value.
// Header-only.
#pragma once

#include <string>
#include <vector>

#include "support/OfdFixture.h"
#include "support/ZipFixture.h"

namespace sealtest {

// Builds an OFD package in memory from a spec the test fills. SignaturesPackage turns a
// PackageSpec and its SignatureSpec list into XML parts, gathers them as entries and returns what
// MakeZip makes of them. IDs of pages and signatures count from 1 but their folders from 0, so
// page ID 1 lies in Page_0. Spec values are not checked against each other, so a stamp can name a
// page the document lacks, and type and provider go into the XML unescaped.
struct SignatureSpec {
    std::string type = "Seal";
    std::string provider = "TestOES";
    // The page ID of the stamp (pages have the IDs 1, 2, ...); 0: no stamp.
    int stampPage = 1;
    std::string value = "not a signature";
    // Signature.xml without its SignedValue element.
    bool withoutValue = false;
};

struct PackageSpec {
    int pages = 1;
    std::vector<SignatureSpec> signatures;
    // Pages (1-based) with a "SignatureInFile" stamp annotation.
    std::vector<int> signatureInFilePages;
};

inline std::string SignaturesPackage(const PackageSpec& spec) {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    std::vector<XK::test::FixtureEntry> entries;
    std::string pages;
    for (int i = 0; i < spec.pages; ++i) {
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                 "/Content.xml\"/>";
        entries.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", XK::test::PageXml(), ZIP_CM_DEFLATE});
    }
    std::string annotations;
    // Page 3 gives PageID 3 but the folder Annots/Page_2. Name a page once: a repeat would add a
    // second entry with the same path.
    for (int page : spec.signatureInFilePages) {
        const std::string folder = "Annots/Page_" + std::to_string(page - 1) + "/";
        // FileLoc is relative to the folder of Annotations.xml, so it leaves out the Annots/ that
        // the entry's own path has.
        annotations += "<ofd:Page PageID=\"" + std::to_string(page) + "\"><ofd:FileLoc>Page_" + std::to_string(page - 1) + "/" +
                       "Annotation.xml</ofd:FileLoc></ofd:Page>";
        // Annotation IDs are 500 plus the page and stamp IDs 700 plus the signature's index, so
        // they stay apart for pages below 200.
        entries.push_back({"Doc_0/" + folder + "Annotation.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:PageAnnot " + ns +
                               "><ofd:Annot ID=\"" + std::to_string(500 + page) +
                               "\" Type=\"Stamp\" Subtype=\"SignatureInFile\"><ofd:Appearance Boundary=\"10 10 30 30\"/>"
                               "</ofd:Annot></ofd:PageAnnot>",
                           ZIP_CM_DEFLATE});
    }
    std::string rest;
    // With no page asked for, Document.xml gets no Annotations element and the package no
    // annotation list.
    if (!annotations.empty()) {
        rest = "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
        entries.push_back({"Doc_0/Annots/Annotations.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Annotations " + ns + ">" + annotations +
                               "</ofd:Annotations>",
                           ZIP_CM_DEFLATE});
    }
    entries.push_back({"Doc_0/Document.xml",
                       XK::test::DocumentXml("<ofd:MaxUnitID>900</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 "
                                             "297</ofd:PhysicalBox></ofd:PageArea>",
                                             pages, rest),
                       ZIP_CM_DEFLATE});
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Signatures " + ns + "><ofd:MaxSignId>" +
                       std::to_string(spec.signatures.size()) + "</ofd:MaxSignId>";
    for (size_t i = 0; i < spec.signatures.size(); ++i) {
        const SignatureSpec& sign = spec.signatures[i];
        const std::string folder = "Doc_0/Signs/Sign_" + std::to_string(i) + "/";
        list += "<ofd:Signature ID=\"" + std::to_string(i + 1) + "\" Type=\"" + sign.type + "\" BaseLoc=\"Sign_" +
                std::to_string(i) + "/Signature.xml\"/>";
        // With stampPage 0 the signature names no page at all. The second signature (i = 1) with
        // stampPage 3 gets ID 701 and PageRef 3.
        const std::string stamp = sign.stampPage > 0 ? "<ofd:StampAnnot ID=\"" + std::to_string(700 + i) +
                                                           "\" PageRef=\"" + std::to_string(sign.stampPage) +
                                                           "\" Boundary=\"20 30 40 40\"/>"
                                                     : std::string();
        // The leading slash makes this path start at the package root, where BaseLoc above is
        // relative to the folder of Signatures.xml. Without the slash it must equal the name of
        // the entry added below.
        const std::string value =
            sign.withoutValue ? std::string() : "<ofd:SignedValue>/" + folder + "SignedValue.dat</ofd:SignedValue>";
        entries.push_back({folder + "Signature.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Signature " + ns +
                               "><ofd:SignedInfo><ofd:Provider ProviderName=\"" + sign.provider +
                               "\" Company=\"TestSealCo\" Version=\"1.0\"/><ofd:SignatureMethod>1.2.156.10197.1.501"
                               "</ofd:SignatureMethod><ofd:SignatureDateTime>20250101120000Z</ofd:SignatureDateTime>"
                               "<ofd:References CheckMethod=\"1.2.156.10197.1.401\"/>" +
                               stamp + "</ofd:SignedInfo>" + value + "</ofd:Signature>",
                           ZIP_CM_DEFLATE});
        // withoutValue drops the file along with its element, so the text in value is then unused.
        if (!sign.withoutValue) entries.push_back({folder + "SignedValue.dat", sign.value, ZIP_CM_STORE});
    }
    // Written for an empty signature list too, with MaxSignId 0, because OFD.xml names this path
    // in any case.
    entries.push_back({"Doc_0/Signs/Signatures.xml", list + "</ofd:Signatures>", ZIP_CM_DEFLATE});
    entries.push_back({"OFD.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD " + ns +
                           " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>"
                           "0123456789abcdef0123456789abcdef</ofd:DocID></ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml"
                           "</ofd:DocRoot><ofd:Signatures>/Doc_0/Signs/Signatures.xml</ofd:Signatures></ofd:DocBody>"
                           "</ofd:OFD>",
                       ZIP_CM_DEFLATE});
    return XK::test::MakeZip(entries);
}

}  // namespace sealtest
