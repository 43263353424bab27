/*
 * Runs qpdf and mutool through the shell on PDF bytes held in memory and hands back what they
 * print or draw. Each call writes the PDF to a new temporary folder, runs one command there, reads
 * the results and removes the folder, so calls share no files. The public functions judge the exit
 * code and turn failure into an empty result or a problem text.
 */
#include "PdfTools.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ofd/package/TextEncoding.h"

namespace XK::test {

namespace {

// The code stays -1 when the command did not exit normally; said holds stdout and stderr together.
struct ToolRun {
    int code = -1;
    std::string said;
};

// Runs the tool over the PDF written to a file of its own; "%in" and "%out"
// in the arguments stand for the input and an output file, whose bytes come
// back in *output.
ToolRun Run(const std::string& pdf, const std::string& arguments, std::string* output = nullptr) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kr-pdftool-" + NewGuidString());
    fs::create_directory(folder);
    const std::string in = (folder / "in.pdf").string(), out = (folder / "out").string(),
                      report = (folder / "report.txt").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool opens it.
    std::ofstream(in, std::ios::binary) << pdf;
    std::string command = arguments;
    for (auto [key, value] : {std::pair<std::string, std::string>{"%in", in}, {"%out", out}}) {
        // Each search starts again from the front, so it ends only because the paths do not
        // contain the placeholders.
        for (size_t at = command.find(key); at != std::string::npos; at = command.find(key))
            command.replace(at, key.size(), "'" + value + "'");
    }
    command += " > '" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    ToolRun run;
    // system() returns a wait status, not the exit code; a tool the shell cannot find gives 127.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ostringstream said;
    said << std::ifstream(report).rdbuf();
    run.said = said.str();
    if (output) {
        std::ostringstream bytes;
        bytes << std::ifstream(out, std::ios::binary).rdbuf();
        *output = bytes.str();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return run;
}

}  // namespace

std::string QpdfCheckProblems(const std::string& pdf) {
    const ToolRun run = Run(pdf, "qpdf --check %in");
    const bool warned = run.said.find("WARNING") != std::string::npos || run.said.find("ERROR") != std::string::npos;
    return run.code == 0 && !warned ? std::string() : "qpdf " + std::to_string(run.code) + ": " + run.said;
}

std::string QpdfJson(const std::string& pdf) {
    // Warnings would be mixed into the JSON, but qpdf then exits with 3, which counts as failure
    // here.
    const ToolRun run = Run(pdf, "qpdf --json=2 --json-key=qpdf --decode-level=none %in");
    return run.code == 0 ? run.said : std::string();
}

std::string QpdfObject(const std::string& json, uint32_t objNum) {
    // The text after the number keeps object 1 from matching object 12.
    const std::string key = "\"obj:" + std::to_string(objNum) + " 0 R\"";
    const size_t start = json.find(key);
    if (start == std::string::npos) return {};
    const size_t end = json.find("\"obj:", start + key.size());
    return json.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

RgbImage MutoolDraw(const std::string& pdf, int page, int dpi) {
    std::string pnm;
    const ToolRun run = Run(pdf,
                            "mutool draw -q -F pnm -c rgb -r " + std::to_string(dpi) + " -o %out %in " +
                                std::to_string(page),
                            &pnm);
    RgbImage image;
    if (run.code != 0) return image;
    std::istringstream header(pnm);
    std::string magic;
    int maxValue = 0;
    header >> magic >> image.width >> image.height >> maxValue;
    if (magic != "P6" || image.width <= 0 || image.height <= 0 || maxValue != 255) return RgbImage{};
    // One whitespace byte ends the header: after "P6\n596 842\n255\n" tellg() is 14 and the pixels
    // start at 15.
    const size_t offset = static_cast<size_t>(header.tellg()) + 1;
    // The cast comes first so that the product is not computed in int.
    const size_t size = static_cast<size_t>(image.width) * image.height * 3;
    if (pnm.size() < offset + size) return RgbImage{};
    image.pixels.assign(pnm.begin() + static_cast<long>(offset), pnm.begin() + static_cast<long>(offset + size));
    return image;
}

}  // namespace XK::test
