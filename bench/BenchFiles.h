// Files the in-process benchmarks make for themselves: a folder of this
// process under the temporary folder, and a blank one-page A4 package.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/OfdFixture.h"

namespace benchfiles {

// <temp>/<prefix><pid>, made when missing.
inline std::filesystem::path ProcessFolder(const std::string& prefix) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// A one-page A4 package without content at path, written once.
inline std::filesystem::path BlankA4Package(const std::filesystem::path& path) {
    if (std::filesystem::exists(path)) return path;
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    const std::string zip = XK::test::MakePackage(
        {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                                "</ofd:PhysicalBox></ofd:PageArea>",
                                "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"Doc_0/Pages/Page_0/Content.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Page " + ns +
              "><ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area><ofd:Content/></ofd:Page>"}});
    std::ofstream(path, std::ios::binary).write(zip.data(), static_cast<std::streamsize>(zip.size()));
    return path;
}

}  // namespace benchfiles
