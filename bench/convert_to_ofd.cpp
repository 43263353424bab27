// Conversion into OFD as a user waits for it:
//   TextGbkFresh       a 1 MB GBK text file (about 30 000 lines) converted by a
//                      fresh process (start, the fonts, the layout, the
//                      package written); the child's wall time from exec to
//                      its exit is the iteration's time. Target: <= 3 s.
//   TextLongLinesFresh the same for 1 MB of lines of 1 500 characters each.
//   JpegBatch          100 JPEG files of 12 megapixels converted one after
//                      another in this process (the header read, the bytes
//                      copied into the package, never decoded); the time per
//                      file is reported. Target: <= 50 ms a file.
// The inputs are generated into a temporary folder once per run.
//
// Run (Release tree): build/release/bench/convert_to_ofd
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include "app/convert/CQD_OFD_Convertor.h"
#include "app/helpers/TextHelpers.h"
#include "bench/BenchChildren.h"
#include "ofd/package/Library.h"

namespace {

using benchchildren::Clock;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// About 1 MB of GBK text: lines of 16 Chinese characters and a number.
QString GbkText() {
    const QString path = Folder().filePath("gbk.txt");
    if (QFile::exists(path)) return path;
    QString text;
    for (int i = 0; text.size() < 1'000'000 / 2; ++i)
        text += QStringLiteral("第%1行：这是一段用来测试转换速度的中文文本内容\n").arg(i);
    WriteBytes(path, QStringToAnsi(text));
    return path;
}

QString LongLines() {
    const QString path = Folder().filePath("long.txt");
    if (QFile::exists(path)) return path;
    QString text;
    while (text.size() < 1'000'000) {
        for (int i = 0; i < 1500; ++i) text += QChar(u'a' + i % 26);
        text += QLatin1Char('\n');
    }
    WriteBytes(path, text.toUtf8());
    return path;
}

QByteArray Jpeg(int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<unsigned char>((x * 7 + cinfo.next_scanline) & 0xFF);
            row[3 * x + 1] = static_cast<unsigned char>((x ^ cinfo.next_scanline) & 0xFF);
            row[3 * x + 2] = static_cast<unsigned char>(x * cinfo.next_scanline & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// The child: converts the text file and prints its milliseconds from its
// start (the process's own start time is not known here: the parent adds
// the exec, which it times itself).
int RunChild(const char* source) {
    int argc = 1;
    char name[] = "convert_to_ofd";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!XK::InitLibrary()) return 1;
    CQD_OFD_Convertor convertor(nullptr);
    const QString target = QString::fromLocal8Bit(source) + ".ofd";
    const bool ok = convertor.Convert(QString::fromLocal8Bit(source), target, nullptr, false);
    QFile::remove(target);
    XK::DestroyLibrary();
    if (!ok) return 1;
    std::printf("ok\n");
    return 0;
}

// One fresh process per iteration, timed from its start to its exit.
void TimeFreshConversion(benchmark::State& state, const QString& source) {
    const std::string self = benchchildren::SelfPath();
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(self.c_str(), self.c_str(), "--child-convert", source.toLocal8Bit().constData(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const auto end = Clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not convert the text");
            return;
        }
        state.SetIterationTime(benchchildren::Ms(start, end) / 1000.0);
    }
}

void TextGbkFresh(benchmark::State& state) { TimeFreshConversion(state, GbkText()); }
BENCHMARK(TextGbkFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void TextLongLinesFresh(benchmark::State& state) { TimeFreshConversion(state, LongLines()); }
BENCHMARK(TextLongLinesFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void JpegBatch(benchmark::State& state) {
    constexpr int kFiles = 100;
    const QByteArray jpeg = Jpeg(4000, 3000);
    std::vector<QString> sources;
    for (int i = 0; i < kFiles; ++i) {
        sources.push_back(Folder().filePath(QStringLiteral("photo%1.jpg").arg(i)));
        if (!WriteBytes(sources.back(), jpeg)) {
            state.SkipWithError("the pictures could not be written");
            return;
        }
    }
    CQD_OFD_Convertor convertor(nullptr);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const QString& source : sources) {
            if (!convertor.Convert(source, source + ".ofd", nullptr, false)) {
                state.SkipWithError("a picture did not convert");
                return;
            }
        }
        total += benchchildren::Ms(start, Clock::now());
    }
    state.counters["ms_per_file"] = total / (static_cast<double>(state.iterations()) * kFiles);
    for (const QString& source : sources) {
        QFile::remove(source);
        QFile::remove(source + ".ofd");
    }
}
BENCHMARK(JpegBatch)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child-convert") return RunChild(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!XK::InitLibrary()) return 1;
    const int result = benchchildren::RunBenchmarks(argc, argv);
    XK::DestroyLibrary();
    return result;
}
