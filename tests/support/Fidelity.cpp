#include "support/Fidelity.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace XK::test {
namespace {

constexpr int kTolerance = 40;
constexpr int kTile = 32;

bool Close(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) <= kTolerance && std::abs(a[1] - b[1]) <= kTolerance &&
           std::abs(a[2] - b[2]) <= kTolerance;
}

// Whether the pixel of one drawing has no match in the 3 x 3 neighbourhood
// of the same place in the other.
bool Unmatched(const RgbImage& from, const RgbImage& in, int x, int y) {
    const uint8_t* p = from.At(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= in.height) continue;
        for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx;
            if (xx < 0 || xx >= in.width) continue;
            if (Close(p, in.At(xx, yy))) return false;
        }
    }
    return true;
}

// The code points of UTF-8 text (a bad byte stands for itself).
std::u32string Decode(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra && i + static_cast<size_t>(extra) >= text.size()) extra = 0;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool IsWhite(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' || c == 0xA0 ||
           c == 0x3000 || c == 0xFEFF;
}

std::u32string NonWhite(const std::string& text) {
    std::u32string out;
    for (const char32_t c : Decode(text))
        if (!IsWhite(c)) out.push_back(c);
    return out;
}

void DrainInto(int fd, std::string& out, bool& open) {
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0)
        out.append(buffer, static_cast<size_t>(got));
    else if (got == 0 || errno != EINTR)
        open = false;
}

// A private folder for a child's output files, removed at the end.
class CScratch {
public:
    CScratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kr-fidelity-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~CScratch() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace

FidelityFigures CompareDrawings(const RgbImage& expected, const RgbImage& actual,
                                const std::vector<PixelRect>& leftOut) {
    FidelityFigures figures;
    if (expected.Empty() || expected.width != actual.width || expected.height != actual.height ||
        expected.rgb.size() != static_cast<size_t>(expected.width) * expected.height * 3 ||
        actual.rgb.size() != expected.rgb.size())
        return figures;
    figures.comparable = true;
    const int w = expected.width, h = expected.height;
    figures.differs.assign(static_cast<size_t>(w) * h, false);
    const int tilesX = (w + kTile - 1) / kTile, tilesY = (h + kTile - 1) / kTile;
    std::vector<int> tileCounted(static_cast<size_t>(tilesX) * tilesY, 0);
    std::vector<int> tileDiffering(tileCounted.size(), 0);
    double absSum = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool skipped = std::any_of(leftOut.begin(), leftOut.end(),
                                             [&](const PixelRect& r) { return r.Contains(x, y); });
            if (skipped) continue;
            ++figures.pixels;
            const uint8_t* a = expected.At(x, y);
            const uint8_t* b = actual.At(x, y);
            absSum += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
            const size_t tile = static_cast<size_t>(y / kTile) * tilesX + x / kTile;
            ++tileCounted[tile];
            if (Unmatched(expected, actual, x, y) || Unmatched(actual, expected, x, y)) {
                figures.differs[static_cast<size_t>(y) * w + x] = true;
                ++figures.differing;
                ++tileDiffering[tile];
            }
        }
    }
    if (figures.pixels > 0) {
        figures.differingPercent = 100.0 * static_cast<double>(figures.differing) / static_cast<double>(figures.pixels);
        figures.meanAbsDifference = absSum / (3.0 * static_cast<double>(figures.pixels));
    }
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const size_t tile = static_cast<size_t>(ty) * tilesX + tx;
            if (tileCounted[tile] == 0) continue;
            const double percent = 100.0 * tileDiffering[tile] / tileCounted[tile];
            if (percent > figures.worstTilePercent) {
                figures.worstTilePercent = percent;
                figures.worstTile = PixelRect{tx * kTile, ty * kTile, std::min(kTile, w - tx * kTile),
                                              std::min(kTile, h - ty * kTile)};
            }
        }
    }
    return figures;
}

std::string FormatFigures(const std::string& label, const FidelityFigures& figures) {
    if (!figures.comparable) return label + ": drawings of different sizes";
    char line[256];
    std::snprintf(line, sizeof line, "%s: %.3f%% differing (%lld of %lld), mean %.2f, tile %.1f%% at (%d,%d)",
                  label.c_str(), figures.differingPercent, static_cast<long long>(figures.differing),
                  static_cast<long long>(figures.pixels), figures.meanAbsDifference, figures.worstTilePercent,
                  figures.worstTile.left, figures.worstTile.top);
    return line;
}

RgbImage Shifted(const RgbImage& image, int dx, int dy) {
    RgbImage out = image;
    std::fill(out.rgb.begin(), out.rgb.end(), 0xFF);
    for (int y = 0; y < image.height; ++y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= image.height) continue;
        for (int x = 0; x < image.width; ++x) {
            const int sx = x - dx;
            if (sx < 0 || sx >= image.width) continue;
            std::copy_n(image.At(sx, sy), 3, out.At(x, y));
        }
    }
    return out;
}

double RedMass(const RgbImage& image, const PixelRect& rect) {
    double mass = 0;
    for (int y = std::max(0, rect.top); y < std::min(image.height, rect.top + rect.height); ++y)
        for (int x = std::max(0, rect.left); x < std::min(image.width, rect.left + rect.width); ++x) {
            const uint8_t* p = image.At(x, y);
            mass += std::max(0.0, p[0] - (p[1] + p[2]) / 2.0);
        }
    return mass;
}

bool WritePpm(const std::filesystem::path& path, const RgbImage& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<bool>(out);
}

bool WriteDiffImage(const std::filesystem::path& path, const RgbImage& expected, const FidelityFigures& figures) {
    if (!figures.comparable) return false;
    RgbImage diff = expected;
    for (int y = 0; y < diff.height; ++y)
        for (int x = 0; x < diff.width; ++x) {
            uint8_t* p = diff.At(x, y);
            if (figures.differs[static_cast<size_t>(y) * diff.width + x]) {
                p[0] = 255, p[1] = 0, p[2] = 0;
            } else {
                const auto grey = static_cast<uint8_t>(191 + (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100 / 4);
                p[0] = p[1] = p[2] = grey;
            }
        }
    return WritePpm(path, diff);
}

std::optional<RgbImage> ReadPpm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    if (!(in >> magic >> width >> height >> maxValue) || magic != "P6" || maxValue != 255 || width <= 0 ||
        height <= 0)
        return std::nullopt;
    in.get();  // the one white byte after the header
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
        return std::nullopt;
    return image;
}

TextComparison CompareText(const std::string& expected, const std::string& actual) {
    TextComparison result;
    const std::u32string want = NonWhite(expected), got = NonWhite(actual);
    std::map<char32_t, int> counts;
    for (const char32_t c : want) ++counts[c];
    for (const char32_t c : got) --counts[c];
    for (const auto& [c, n] : counts) {
        if (n > 0) result.missing.append(static_cast<size_t>(n), c);
        if (n < 0) result.extra.append(static_cast<size_t>(-n), c);
    }
    result.sameCharacters = result.missing.empty() && result.extra.empty();
    result.sameOrder = want == got;
    return result;
}

ChildResult RunChild(const std::vector<std::string>& argv) {
    ChildResult result;
    if (argv.empty()) return result;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]), ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]), ::close(err[0]);
        return result;
    }
    result.started = true;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) DrainInto(out[0], result.output, outOpen);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) DrainInto(err[0], result.errors, errOpen);
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveTool(const std::string& name) {
    const ChildResult result = RunChild({name, "--version"});
    // mutool answers --version with a usage text and exit 1; a tool that
    // is missing does not start (or the shell's 127 from exec).
    return result.started && result.exitCode != 127 && result.exitCode != -1;
}

std::optional<RgbImage> DrawPdfPage(const std::filesystem::path& pdf, int page, int dpi) {
    CScratch scratch;
    if (scratch.Path().empty()) return std::nullopt;
    const std::filesystem::path out = scratch.Path() / "page.ppm";
    const ChildResult result = RunChild({"mutool", "draw", "-q", "-r", std::to_string(dpi), "-c", "rgb", "-o",
                                         out.string(), pdf.string(), std::to_string(page)});
    if (result.exitCode != 0) return std::nullopt;
    return ReadPpm(out);
}

std::optional<RgbImage> DrawPdfPageSized(const std::filesystem::path& pdf, int page, int width, int height) {
    CScratch scratch;
    if (scratch.Path().empty()) return std::nullopt;
    const std::filesystem::path out = scratch.Path() / "page.ppm";
    const ChildResult result =
        RunChild({"mutool", "draw", "-q", "-w", std::to_string(width), "-h", std::to_string(height), "-f", "-c", "rgb", "-o",
                  out.string(), pdf.string(), std::to_string(page)});
    if (result.exitCode != 0) return std::nullopt;
    return ReadPpm(out);
}

std::optional<std::string> PdfPageText(const std::filesystem::path& pdf, int page) {
    CScratch scratch;
    if (scratch.Path().empty()) return std::nullopt;
    const std::filesystem::path out = scratch.Path() / "page.txt";
    const ChildResult result = RunChild(
        {"mutool", "draw", "-q", "-F", "txt", "-o", out.string(), pdf.string(), std::to_string(page)});
    if (result.exitCode != 0) return std::nullopt;
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::vector<PdfOutlineEntry>> PdfOutline(const std::filesystem::path& pdf) {
    const ChildResult result = RunChild({"mutool", "show", pdf.string(), "outline"});
    if (result.exitCode != 0) return std::nullopt;
    // Each line: a state mark, one tab more than the depth, the title
    // quoted with backslash escapes, a tab and the link.
    std::vector<PdfOutlineEntry> entries;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = 1;
        int tabs = 0;
        while (at < line.size() && line[at] == '\t') ++at, ++tabs;
        if (tabs == 0 || at >= line.size() || line[at] != '"') continue;
        PdfOutlineEntry entry;
        entry.depth = tabs - 1;
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            char c = line[at];
            if (c == '\\' && at + 1 < line.size()) {
                c = line[++at];
                if (c == 'n') c = '\n';
                else if (c == 'r') c = '\r';
                else if (c == 't') c = '\t';
            }
            entry.title += c;
        }
        const size_t page = line.find("#page=", at);
        if (page != std::string::npos) entry.page = std::atoi(line.c_str() + page + 6);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> PopplerPageText(const std::filesystem::path& pdf, int page) {
    CScratch scratch;
    if (scratch.Path().empty()) return std::nullopt;
    const std::filesystem::path out = scratch.Path() / "page.txt";
    const std::string number = std::to_string(page);
    const ChildResult result = RunChild(
        {"pdftotext", "-q", "-raw", "-enc", "UTF-8", "-f", number, "-l", number, pdf.string(), out.string()});
    if (result.exitCode != 0) return std::nullopt;
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

QpdfCheck CheckWithQpdf(const std::filesystem::path& pdf) {
    const ChildResult result = RunChild({"qpdf", "--check", pdf.string()});
    QpdfCheck check;
    check.passed = result.exitCode == 0;
    check.warnings = result.exitCode == 3;
    check.output = result.output + result.errors;
    return check;
}

}  // namespace XK::test
