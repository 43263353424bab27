// A trace sink for the tests: every call is logged in order, with its
// arguments, and the answers come from tables the test sets. Its trace
// fonts (FindFont) are DejaVu faces: "sysfST" DejaVu Sans, "sysfKT"
// DejaVu Serif, "sysfFS" DejaVu Sans Mono, "sysfFZFS" DejaVu Sans Bold,
// or whatever fonts the test puts into the table. Header-only.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontCatalog.h"
#include "ofd/pdfext/IPDF_TraceSink.h"

namespace XK::test {

class FakeTraceSink : public IPDF_TraceSink {
public:
    // One answer of MapGlyphs: the result, the replacement values (cut to
    // the room the caller gives) and the trace-font name (cut likewise
    // unless fillWholeName writes every unit, no terminator).
    struct Answer {
        int result = -1;
        std::wstring values;
        std::wstring name;
        bool fillWholeName = false;
    };
    struct MapCall {
        int index = 0;  // 0-based, in call order
        std::wstring text;
        std::wstring font;
        int size = 0;
        size_t codesCapacity = 0;
        size_t nameCapacity = 0;
        int mode = 0;
    };
    struct StartCall {
        std::string bytes;
        int length = -1, one = -1, mode = -1, reserved = -1, prefixed = -1, prefixLength = -1;
        std::string third;
    };
    struct ImageCall {
        int width = 0, height = 0, bits = 0, dpi = 0, widthMm = 0, heightMm = 0, a = 0, b = 0, mode = 0;
        std::string firstBytes;  // the first three bytes of the pixels
    };

    // ---- answers -----------------------------------------------------------------
    int startResult = 0;
    // Start's answers call by call; past its end (or empty) startResult.
    std::vector<int> startResults;
    // The answer for each MapGlyphs call; unset, every call answers -1
    // (no replacement).
    std::function<Answer(const MapCall&)> map;
    // ImageBits: the result; on success the pixels (rows read without
    // padding) come back inverted in rows padded to four bytes, in a buffer
    // the sink made (freed by FreeData), or no buffer at all.
    int imageResult = 0;
    bool imageBuffer = true;
    // FindFont: the trace fonts by name (not owned).
    std::map<std::wstring, Font*> fonts;

    // ---- the log -------------------------------------------------------------------
    // "Start", "MapGlyphs", "FindFont", "ImageBits", "FreeData", "End", in order.
    std::vector<std::string> calls;
    std::vector<StartCall> starts;
    std::vector<MapCall> mapCalls;
    std::vector<std::wstring> fontRequests;
    std::vector<ImageCall> images;
    std::vector<int> endModes;
    std::vector<int> endWords;
    int outstanding = 0;  // image buffers handed out and not yet freed

    // Every MapGlyphs call's text, joined.
    std::wstring Mapped() const {
        std::wstring all;
        for (const MapCall& call : mapCalls) all += call.text;
        return all;
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    // An answer rule: every n-th glyph (the first, the (n+1)-th, ...)
    // replaced by itself in the trace font of the name, result 1; the others
    // answer -1.
    static std::function<Answer(const MapCall&)> ReplaceEvery(int n, const std::wstring& name) {
        return [n, name](const MapCall& call) {
            Answer answer;
            if (n > 0 && call.index % n == 0) answer = Answer{1, call.text.substr(0, 1), name, false};
            return answer;
        };
    }
    // Every glyph answered with result, no name and no values.
    static std::function<Answer(const MapCall&)> AnswerAll(int result) {
        return [result](const MapCall&) { return Answer{result, L"", L"", false}; };
    }

    // The four trace fonts as DejaVu faces; false when one is missing.
    bool UseDejaVuTraceFonts() {
        const std::pair<const wchar_t*, const char*> faces[] = {{L"sysfST", "DejaVuSans.ttf"},
                                                                {L"sysfKT", "DejaVuSerif.ttf"},
                                                                {L"sysfFS", "DejaVuSansMono.ttf"},
                                                                {L"sysfFZFS", "DejaVuSans-Bold.ttf"}};
        for (const auto& [name, file] : faces) {
            auto font = std::make_unique<Font>();
            bool loaded = false;
            for (const InstalledFace& face : *GetInstalledFaces())
                if (std::filesystem::path(face.file).filename() == file && face.index == 0) {
                    loaded = font->LoadInstalled(face.file, 0);
                    break;
                }
            if (!loaded) return false;
            fonts[name] = font.get();
            m_owned.push_back(std::move(font));
        }
        return true;
    }

    // ---- IPDF_TraceSink ---------------------------------------------------------------
    int Start(const uint8_t* bytes, int length, int one, int mode, int reserved, const uint8_t* third, int prefixed,
              int prefixLength) override {
        calls.push_back("Start");
        starts.push_back({bytes ? reinterpret_cast<const char*>(bytes) : "", length, one, mode, reserved, prefixed,
                          prefixLength, third ? reinterpret_cast<const char*>(third) : ""});
        const size_t call = starts.size() - 1;
        return call < startResults.size() ? startResults[call] : startResult;
    }
    int End(int mode, int* out) override {
        calls.push_back("End");
        endModes.push_back(mode);
        endWords.push_back(out ? *out : -1);
        return 0;
    }
    int MapGlyphs(const wchar_t* text, const wchar_t* fontName, int sizePoints, wchar_t* codes, size_t codesCapacity,
                  wchar_t* name, size_t nameCapacity, int mode) override {
        calls.push_back("MapGlyphs");
        MapCall call{static_cast<int>(mapCalls.size()), text ? text : L"", fontName ? fontName : L"", sizePoints,
                     codesCapacity, nameCapacity, mode};
        mapCalls.push_back(call);
        if (!map) return -1;
        const Answer answer = map(call);
        for (size_t i = 0; i < answer.values.size() && i + 1 < codesCapacity; ++i) codes[i] = answer.values[i];
        if (answer.fillWholeName) {
            for (size_t i = 0; i < nameCapacity; ++i) name[i] = answer.name.empty() ? L'N' : answer.name[i % answer.name.size()];
        } else {
            for (size_t i = 0; i < answer.name.size() && i + 1 < nameCapacity; ++i) name[i] = answer.name[i];
        }
        return answer.result;
    }
    void* FindFont(const wchar_t* name) override {
        calls.push_back("FindFont");
        fontRequests.emplace_back(name ? name : L"");
        auto it = fonts.find(name ? name : L"");
        return it == fonts.end() ? nullptr : it->second;
    }
    int ImageBits(const uint8_t* pixels, int width, int height, int bitsPerPixel, int dpi, void** out, int widthMm,
                  int heightMm, int a, int b, int mode) override {
        calls.push_back("ImageBits");
        ImageCall call{width, height, bitsPerPixel, dpi, widthMm, heightMm, a, b, mode,
                       std::string(reinterpret_cast<const char*>(pixels), 3)};
        images.push_back(call);
        if (imageResult < 0 || !imageBuffer) return imageResult;
        const size_t pitch = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
        const size_t rowBytes = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
        auto* data = new uint8_t[pitch * static_cast<size_t>(height)]();
        for (int y = 0; y < height; ++y)
            for (size_t i = 0; i < rowBytes; ++i) data[pitch * y + i] = static_cast<uint8_t>(255 - pixels[rowBytes * y + i]);
        *out = data;
        ++outstanding;
        return imageResult;
    }
    void FreeData(void* data) override {
        calls.push_back("FreeData");
        if (data) {
            delete[] static_cast<uint8_t*>(data);
            --outstanding;
        }
    }

private:
    std::vector<std::unique_ptr<Font>> m_owned;
};

}  // namespace XK::test
