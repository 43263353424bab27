/*
 * Lists the CUPS destinations, keeps a record of settings for each, and turns those into a device
 * for layout and into job options for printing. LoadPrinters must run first: the calls that take a
 * name look it up among the printers it made, and loading again drops their records. A printer's
 * capabilities are fetched on first need and kept. The setters change a printer's record, from
 * which CreatePrinterDC computes the sheet in pixels, while SubmitPdf takes its options from the
 * submission it is given and opens a connection of its own.
 */
#include "print/CQD_PrinterControl_win.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include "app/AppDialogs.h"
#include "print/CupsLibrary.h"
#include "print/DnssdResolve.h"
#include "print/PrintJobSettings.h"
#include "print/PrinterStatus.h"

namespace {

// The job's device resolution (the resolution of the PDF the job sends).
constexpr int kDeviceDpi = 600;
// How long the enumeration waits for DNS-SD answers, a printer asked
// directly, and avahi for a printer's address.
constexpr int kEnumerateMs = 250;
constexpr int kConnectMs = 1000;
constexpr int kResolveMs = 1000;
// Paper codes outside the table start above this.
constexpr int kFirstExtraPaperCode = 257;

// Pairs a dialog paper code with a PWG name. Codes here must stay below kFirstExtraPaperCode, or
// they would collide with those CodeForMedia hands out.
struct PaperCode {
    int code;
    const char* media;
};
// The print dialog's paper codes (those of the Windows drivers) and their
// PWG media names.
const PaperCode kPaperCodes[] = {
    {1, "na_letter_8.5x11in"},      {3, "na_ledger_11x17in"},      {5, "na_legal_8.5x14in"},
    {7, "na_executive_7.25x10.5in"}, {8, "iso_a3_297x420mm"},       {9, "iso_a4_210x297mm"},
    {11, "iso_a5_148x210mm"},       {12, "jis_b4_257x364mm"},      {13, "jis_b5_182x257mm"},
    {20, "na_number-10_4.125x9.5in"}, {27, "iso_dl_110x220mm"},    {28, "iso_c5_162x229mm"},
    {66, "iso_a2_420x594mm"},       {70, "iso_a6_105x148mm"},
};

// An inch is 2540 hundredths of a millimetre, so A4's width of 21000 gives 21000 * 600 / 2540 =
// 4960.6, rounded to 4961 pixels.
int HundredthsToPixels(int hundredthsOfMm) {
    return static_cast<int>(std::lround(hundredthsOfMm * static_cast<double>(kDeviceDpi) / 2540.0));
}

// The size a PWG self-describing name gives ("iso_a4_210x297mm",
// "na_letter_8.5x11in"), in hundredths of a millimetre, no margins.
bool SizeFromMediaName(const QString& media, cups_size_t& size) {
    // Matches just the last part of the name, so digits earlier on do not disturb it:
    // "na_number-10_4.125x9.5in" yields 4.125 and 9.5, not the 10.
    static const QRegularExpression pattern(QStringLiteral("_([0-9.]+)x([0-9.]+)(mm|in)$"));
    const QRegularExpressionMatch match = pattern.match(media);
    if (!match.hasMatch()) return false;
    const double unit = match.captured(3) == QLatin1String("in") ? 2540.0 : 100.0;
    // Resets margins and media name as well; CreatePrinterDC sees from the empty name that the
    // size did not come from the printer.
    size = cups_size_t{};
    size.width = static_cast<int>(std::lround(match.captured(1).toDouble() * unit));
    size.length = static_cast<int>(std::lround(match.captured(2).toDouble() * unit));
    return size.width > 0 && size.length > 0;
}

QString NoPrinterInfoText() { return QCoreApplication::translate("CQD_PrinterControl", "无法获取打印机信息。"); }

// An instance is a named set of options on the same queue, so "office" and "office/draft" are
// listed as two printers.
QString DestName(const cups_dest_t* dest) {
    QString name = QString::fromUtf8(dest->name);
    if (dest->instance) name += QLatin1Char('/') + QString::fromUtf8(dest->instance);
    return name;
}

struct Collected {
    int count = 0;
    cups_dest_t* dests = nullptr;
    bool stopAtFirst = false;
};

// Called by cupsEnumDests for each destination that appears or goes. The destination belongs to
// CUPS, so it is copied into the array, whose count and pointer both change with each call.
// Returning 0 ends the enumeration, 1 lets it go on.
int CollectDest(void* userData, unsigned flags, cups_dest_t* dest) {
    auto* collected = static_cast<Collected*>(userData);
    if (flags & CUPS_DEST_FLAGS_REMOVED) {
        collected->count = Cups()->cupsRemoveDest(dest->name, dest->instance, collected->count, &collected->dests);
        return 1;
    }
    collected->count = Cups()->cupsCopyDest(dest, collected->count, &collected->dests);
    return collected->stopAtFirst ? 0 : 1;
}

}  // namespace

// What is known of one printer. It owns its CUPS objects and frees them with itself, so it is held
// by pointer and not copied. LoadPrinters creates it only when the CUPS library is there, which
// the destructor relies on.
struct CQD_PrinterControl_win::Printer {
    ~Printer() {
        if (info) Cups()->cupsFreeDestInfo(info);
        if (device) Cups()->httpClose(device);
        if (dest) Cups()->cupsFreeDests(1, dest);
    }
    // The connection the printer's attributes are asked over: the server's
    // for a queue, the printer's own for one DNS-SD found.
    http_t* Http() const { return device ? device : CUPS_HTTP_DEFAULT; }

    QString name;
    cups_dest_t* dest = nullptr;  // an array of one, owned
    http_t* device = nullptr;     // a printer DNS-SD found, asked directly
    char resource[1024] = {};
    cups_dinfo_t* info = nullptr;
    // Set once the capabilities were asked for, even if no answer came; info alone could not tell
    // "not asked" from "failed".
    bool infoAsked = false;
    // The value kept when no state is learned; 3 is idle in IPP's printer-state.
    int state = 3;
    QStringList reasons;
    DeviceRecord record;
    // True once paperCode is a choice made by a caller or the printer's default was looked up;
    // until then CreatePrinterDC may fall back to that default.
    bool paperResolved = false;
    // A copy of record taken by CommitDevMode; later changes to record do not reach it until the
    // next commit.
    DeviceRecord committed;
    bool hasCommitted = false;
};

CQD_PrinterControl_win::CQD_PrinterControl_win() = default;

CQD_PrinterControl_win::~CQD_PrinterControl_win() { FreePrinters(); }

void CQD_PrinterControl_win::FreePrinters() { m_printers.clear(); }

CQD_PrinterControl_win::Printer* CQD_PrinterControl_win::Find(const QString& name) {
    if (name.isEmpty()) return nullptr;
    auto found = m_printers.find(name);
    return found == m_printers.end() ? nullptr : found->second.get();
}

int CQD_PrinterControl_win::PaperCodeForMedia(const QString& media) {
    for (const PaperCode& paper : kPaperCodes)
        if (media == QLatin1String(paper.media)) return paper.code;
    // No table entry has code 0, so 0 can mean "not in the table".
    return 0;
}

QString CQD_PrinterControl_win::MediaForPaperCode(int code) {
    for (const PaperCode& paper : kPaperCodes)
        if (paper.code == code) return QString::fromLatin1(paper.media);
    return QString();
}

// Gives each medium outside the table a code of its own: the first gets 257, the next 258, and a
// name seen before gets its old code again. FreePrinters leaves these pairs alone, so a code
// handed out stays valid when the printers are loaded again. An empty name gives 0.
int CQD_PrinterControl_win::CodeForMedia(const QString& media) {
    if (media.isEmpty()) return 0;
    if (const int code = PaperCodeForMedia(media)) return code;
    auto found = m_extraMedia.find(media);
    if (found != m_extraMedia.end()) return found->second;
    const int code = kFirstExtraPaperCode + static_cast<int>(m_extraMedia.size());
    m_extraMedia.emplace(media, code);
    return code;
}

// Answers from the loaded list when there is one. Otherwise it enumerates just until the first
// destination turns up and frees what it found, without filling the list.
bool CQD_PrinterControl_win::HasPrinter() {
    if (!m_printers.empty()) return true;
    if (!Cups()) return false;
    Collected collected;
    collected.stopAtFirst = true;
    Cups()->cupsEnumDests(CUPS_DEST_FLAGS_NONE, kEnumerateMs, nullptr, 0, 0, CollectDest, &collected);
    const bool any = collected.count > 0;
    Cups()->cupsFreeDests(collected.count, collected.dests);
    return any;
}

// An empty system still answers true; false means that CUPS is not available, and then the old
// list is gone too.
bool CQD_PrinterControl_win::LoadPrinters() {
    FreePrinters();
    if (!Cups()) return false;
    Collected collected;
    Cups()->cupsEnumDests(CUPS_DEST_FLAGS_NONE, kEnumerateMs, nullptr, 0, 0, CollectDest, &collected);
    for (int i = 0; i < collected.count; ++i) {
        cups_dest_t* dest = &collected.dests[i];
        auto printer = std::make_unique<Printer>();
        printer->name = DestName(dest);
        // Copied into an array of its own, because the collected one is freed at the end while the
        // printer lives on.
        Cups()->cupsCopyDest(dest, 0, &printer->dest);
        const char* state = Cups()->cupsGetOption("printer-state", dest->num_options, dest->options);
        const char* reasons = Cups()->cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
        // Destinations of a server carry their state as an option, so no further request is needed
        // for them.
        if (state) {
            printer->state = QByteArray(state).toInt();
            if (reasons) printer->reasons = QString::fromUtf8(reasons).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            // A printer DNS-SD found is no queue of a server: ask it, at
            // the address avahi gives for it when it does.
            const char* found = Cups()->cupsGetOption("device-uri", dest->num_options, dest->options);
            const QString resolved = found ? ResolveDnssdPrinterUri(QString::fromUtf8(found), kResolveMs) : QString();
            // The resolved address goes into the printer's own copy, which the connection below
            // uses. Adding an option may move the array and change its length, so both are stored
            // back.
            if (!resolved.isEmpty())
                printer->dest->num_options = Cups()->cupsAddOption("device-uri", resolved.toUtf8().constData(),
                                                                   printer->dest->num_options, &printer->dest->options);
            char* resource = printer->resource;
            http_t* http = Cups()->cupsConnectDest(printer->dest, CUPS_DEST_FLAGS_DEVICE, kConnectMs, nullptr, resource,
                                                   sizeof printer->resource, nullptr, nullptr);
            // Kept even when null; Http() then falls back to the server's connection.
            printer->device = http;
            const cups_dest_t* own = printer->dest;
            const char* uri = Cups()->cupsGetOption("device-uri", own->num_options, own->options);
            // Without a device-uri the request names the printer by the address it reports for
            // itself; with neither, state and reasons keep their initial values.
            if (!uri) uri = Cups()->cupsGetOption("printer-uri-supported", own->num_options, own->options);
            if (http && uri) {
                ipp_t* request = Cups()->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
                Cups()->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
                static const char* const kAttributes[] = {"printer-state", "printer-state-reasons"};
                Cups()->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                                      kAttributes);
                // cupsDoRequest frees the request, so only the response is left to delete here.
                ipp_t* response = Cups()->cupsDoRequest(http, request, resource);
                if (ipp_attribute_t* found = Cups()->ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
                    printer->state = Cups()->ippGetInteger(found, 0);
                if (ipp_attribute_t* found =
                        Cups()->ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
                    for (int r = 0; r < Cups()->ippGetCount(found); ++r)
                        printer->reasons.append(QString::fromUtf8(Cups()->ippGetString(found, r, nullptr)));
                }
                Cups()->ippDelete(response);
            }
        }
        // A later destination of the same name replaces the earlier one.
        m_printers[printer->name] = std::move(printer);
    }
    Cups()->cupsFreeDests(collected.count, collected.dests);
    return true;
}

void CQD_PrinterControl_win::GetPrinterNames(QStringList& names) {
    // Nothing is sorted here, so the ascending order the interface promises rests on the order
    // m_printers iterates in.
    for (const auto& [name, printer] : m_printers)
        if (!name.isEmpty()) names.append(name);
}

QString CQD_PrinterControl_win::GetPrinterStatusText(const QString& name) {
    const Printer* printer = Find(name);
    return printer ? PrinterStatusText(printer->state, printer->reasons) : QString();
}

QString CQD_PrinterControl_win::GetDefaultPrinterName() {
    if (!Cups()) return QString();
    // A null name asks for the user's or server's default. The answer does not come from
    // m_printers, so it may name a printer that is not listed.
    cups_dest_t* dest = Cups()->cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return QString();
    const QString name = DestName(dest);
    Cups()->cupsFreeDests(1, dest);
    return name;
}

// Fetches the capabilities on the first call and keeps the result, so a printer that gave none is
// not asked again until the printers are reloaded. A null value asks whether the option is known
// at all. A true answer implies that info is set, which callers rely on when they pass it to CUPS.
bool CQD_PrinterControl_win::Supports(Printer& printer, const char* option, const char* value) {
    if (!printer.infoAsked) {
        printer.infoAsked = true;
        printer.info = Cups()->cupsCopyDestInfo(printer.Http(), printer.dest);
    }
    return printer.info && Cups()->cupsCheckDestSupported(printer.Http(), printer.dest, printer.info, option, value);
}

bool CQD_PrinterControl_win::PaperSize(const QString& name, int& code, bool set) {
    Printer* printer = Find(name);
    if (!printer || !Supports(*printer, CUPS_MEDIA, nullptr)) return false;
    // The code is stored without checking that the printer has this paper; CreatePrinterDC deals
    // with one it lacks.
    if (set) {
        printer->record.paperCode = code;
        printer->paperResolved = true;
        return true;
    }
    // The first read replaces the record's initial code with the printer's default medium. If
    // there is none, the initial code stays, and the flag keeps the question from being asked
    // again.
    if (!printer->paperResolved) {
        cups_size_t size{};
        if (Cups()->cupsGetDestMediaDefault(printer->Http(), printer->dest, printer->info, CUPS_MEDIA_FLAGS_DEFAULT,
                                            &size)) {
            if (const int found = CodeForMedia(QString::fromUtf8(size.media))) printer->record.paperCode = found;
        }
        printer->paperResolved = true;
    }
    code = printer->record.paperCode;
    return true;
}

bool CQD_PrinterControl_win::Copies(const QString& name, int& count, bool set) {
    Printer* printer = Find(name);
    if (!printer || !Supports(*printer, CUPS_COPIES, nullptr)) return false;
    // A record without a positive count leaves the caller's value as it is, and the answer is
    // still true.
    if (set)
        printer->record.copies = count;
    else if (printer->record.copies > 0)
        count = printer->record.copies;
    return true;
}

bool CQD_PrinterControl_win::Collate(const QString& name, bool& flag, bool set) {
    Printer* printer = Find(name);
    if (!printer || !Supports(*printer, "multiple-document-handling", nullptr)) return false;
    if (set)
        printer->record.collate = flag;
    else
        flag = printer->record.collate;
    return true;
}

bool CQD_PrinterControl_win::Duplex(const QString& name, int& value, bool set) {
    Printer* printer = Find(name);
    // Asks for long-edge duplex in particular, so a printer that only prints one-sided answers
    // false and the caller keeps its own value.
    if (!printer || !Supports(*printer, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT)) return false;
    if (set)
        printer->record.duplex = value;
    else
        value = printer->record.duplex;
    return true;
}

bool CQD_PrinterControl_win::SupportsColor(const QString& name) {
    Printer* printer = Find(name);
    return printer && Supports(*printer, CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR);
}

bool CQD_PrinterControl_win::CopiesRange(const QString& name, int& lowest, int& highest) {
    Printer* printer = Find(name);
    if (!printer) return false;
    // The answer for a printer without a copies option: one copy. A supported range replaces both
    // ends; a single integer replaces only the highest.
    lowest = highest = 1;
    if (!Supports(*printer, CUPS_COPIES, nullptr)) return true;
    ipp_attribute_t* copies = Cups()->cupsFindDestSupported(printer->Http(), printer->dest, printer->info, CUPS_COPIES);
    if (copies && Cups()->ippGetValueTag(copies) == IPP_TAG_RANGE) {
        lowest = Cups()->ippGetRange(copies, 0, &highest);
    } else if (copies && Cups()->ippGetValueTag(copies) == IPP_TAG_INTEGER) {
        highest = Cups()->ippGetInteger(copies, 0);
    }
    return true;
}

QStringList CQD_PrinterControl_win::MediaNames(const QString& name) {
    QStringList names;
    Printer* printer = Find(name);
    if (!printer || !Supports(*printer, CUPS_MEDIA, nullptr)) return names;
    const int count =
        Cups()->cupsGetDestMediaCount(printer->Http(), printer->dest, printer->info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (Cups()->cupsGetDestMediaByIndex(printer->Http(), printer->dest, printer->info, i, CUPS_MEDIA_FLAGS_DEFAULT,
                                            &size))
            names.append(QString::fromUtf8(size.media));
    }
    return names;
}

bool CQD_PrinterControl_win::PaperSizes(const QString& name, std::vector<Paper>& papers) {
    papers.clear();
    Printer* printer = Find(name);
    if (!printer || !Supports(*printer, CUPS_MEDIA, nullptr)) return false;
    const int count =
        Cups()->cupsGetDestMediaCount(printer->Http(), printer->dest, printer->info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!Cups()->cupsGetDestMediaByIndex(printer->Http(), printer->dest, printer->info, i, CUPS_MEDIA_FLAGS_DEFAULT,
                                             &size))
            continue;
        // Goes through CodeForMedia, so media outside the table become selectable and
        // CreatePrinterDC can find their names again.
        const int code = CodeForMedia(QString::fromUtf8(size.media));
        if (code <= 0 || size.width <= 0 || size.length <= 0) continue;
        // From hundredths to tenths of a millimetre, rounded to nearest: 10478 becomes 1048.
        papers.push_back(Paper{code, (size.width + 5) / 10, (size.length + 5) / 10});
    }
    return !papers.empty();
}

int CQD_PrinterControl_win::Orientation(const QString& name) {
    Printer* printer = Find(name);
    return printer ? printer->record.orientation : 1;
}

void CQD_PrinterControl_win::SetOrientation(const QString& name, int orientation) {
    Printer* printer = Find(name);
    if (!printer) return;
    // The toggle turns 1 into 2 and anything else into 1.
    if (orientation < 0)
        printer->record.orientation = printer->record.orientation == 1 ? 2 : 1;
    else
        printer->record.orientation = orientation;
    // The device follows its printer's record.
    if (m_dc && m_dc->printerName == name) CreatePrinterDC(name, -1);
}

void CQD_PrinterControl_win::CommitDevMode(const QString& name) {
    Printer* printer = Find(name);
    if (!printer) return;
    // The record is saved before the device is rebuilt, and it stays open for further changes.
    printer->committed = printer->record;
    printer->hasCommitted = true;
    if (m_dc && m_dc->printerName == name) CreatePrinterDC(name, -1);
}

// Leaves record untouched when the printer is unknown or nothing was committed since the printers
// were loaded.
bool CQD_PrinterControl_win::CommittedRecord(const QString& name, DeviceRecord& record) const {
    auto found = m_printers.find(name);
    if (found == m_printers.end() || !found->second->hasCommitted) return false;
    record = found->second->committed;
    return true;
}

PrinterDevice* CQD_PrinterControl_win::CreatePrinterDC(const QString& name, int paperCode) {
    // The old device goes first, so after a failure there is no device rather than one for other
    // settings.
    m_dc.reset();
    Printer* printer = Find(name);
    if (!printer) {
        ShowMessageBox(nullptr, NoPrinterInfoText(), kIconInformation);
        return nullptr;
    }
    if (paperCode != -1) {
        printer->record.paperCode = paperCode;
        printer->paperResolved = true;
    }
    // The record's paper when the printer has it, else the printer's
    // default medium, else the paper the name describes, without margins.
    cups_size_t size{};
    bool found = false;
    const bool hasMedia = Supports(*printer, CUPS_MEDIA, nullptr);
    QString media = MediaForPaperCode(printer->record.paperCode);
    // Codes from 257 on are not in the table, so their names are looked up among the extra media.
    for (const auto& [extra, code] : m_extraMedia)
        if (code == printer->record.paperCode) media = extra;
    // Asking the printer by name brings its margins for that paper as well as the size.
    if (hasMedia && !media.isEmpty())
        found = Cups()->cupsGetDestMediaByName(printer->Http(), printer->dest, printer->info,
                                               media.toUtf8().constData(), CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
    // A paper already chosen or looked up is not swapped for the default; its size is taken from
    // its name instead, below.
    if (!found && hasMedia && !printer->paperResolved)
        found = Cups()->cupsGetDestMediaDefault(printer->Http(), printer->dest, printer->info, CUPS_MEDIA_FLAGS_DEFAULT,
                                                &size) != 0;
    // A code without a name falls back to A4. A name that holds no size ends without a device.
    if (!found) found = SizeFromMediaName(media.isEmpty() ? QStringLiteral("iso_a4_210x297mm") : media, size);
    if (!found) return nullptr;

    auto device = std::make_unique<PrinterDevice>();
    device->printerName = name;
    device->dpiX = device->dpiY = kDeviceDpi;
    device->media = QString::fromUtf8(size.media);
    // The name is empty when the size was read from the name itself. After the A4 fallback it
    // stays empty.
    if (device->media.isEmpty()) device->media = media;
    int width = size.width, length = size.length;
    int left = size.left, top = size.top, right = size.right, bottom = size.bottom;
    // Landscape turns the sheet a quarter: its top margin comes to the left.
    if (printer->record.orientation == 2) {
        std::swap(width, length);
        // The left margin is saved because it is overwritten first. Margins left 300, top 500,
        // right 400, bottom 600 become left 500, top 400, right 600, bottom 300.
        const int oldLeft = left;
        left = top;
        top = right;
        right = bottom;
        bottom = oldLeft;
    }
    // Taken after the turn, so a landscape A4 sheet is 7016 pixels wide and 4961 high.
    device->paperWidth = HundredthsToPixels(width);
    device->paperHeight = HundredthsToPixels(length);
    device->offsetX = HundredthsToPixels(left);
    device->offsetY = HundredthsToPixels(top);
    device->rightMargin = HundredthsToPixels(right);
    device->bottomMargin = HundredthsToPixels(bottom);
    m_dc = std::move(device);
    return m_dc.get();
}

void CQD_PrinterControl_win::QueryDeviceMetrics(PrintJobSettings& settings) {
    // Without a device the settings keep their old metrics.
    if (!m_dc) return;
    settings.printerDpiY = m_dc->dpiY;
    settings.printerDpiX = m_dc->dpiX;
    settings.paperWidth = m_dc->paperWidth;
    settings.paperHeight = m_dc->paperHeight;
    settings.printableOffsetX = m_dc->offsetX;
    settings.printableOffsetY = m_dc->offsetY;
}

// Sends the file in steps: connect, ask for capabilities, build the options, create the job,
// stream the document, finish it. Each exit after connecting releases what was obtained up to
// there. Of the printer's record it reads only the destination and whether a device connection
// exists; the cached info and that connection are not used.
bool CQD_PrinterControl_win::SubmitPdf(const QString& name, const QString& path, const PrintSubmission& job,
                                       int* jobId, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    auto found = m_printers.find(name);
    if (name.isEmpty() || found == m_printers.end()) return fail(NoPrinterInfoText());
    const Printer& printer = *found->second;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("the job's file cannot be read"));
    // A connection of this job's own: the printer's for one DNS-SD found,
    // else the server's.
    char resource[1024] = {};
    // Only tells which way the printer was reached when it was loaded; a printer whose direct
    // connection failed then goes through the server.
    const unsigned flags = printer.device ? CUPS_DEST_FLAGS_DEVICE : CUPS_DEST_FLAGS_NONE;
    http_t* http = Cups()->cupsConnectDest(printer.dest, flags, kConnectMs * 5, nullptr, resource, sizeof resource,
                                           nullptr, nullptr);
    if (!http)
        return fail(QStringLiteral("the printer does not answer: ") + QString::fromUtf8(Cups()->cupsLastErrorString()));
    cups_dinfo_t* info = Cups()->cupsCopyDestInfo(http, printer.dest);
    if (!info) {
        Cups()->httpClose(http);
        return fail(QStringLiteral("the printer does not say what it supports: ") +
                    QString::fromUtf8(Cups()->cupsLastErrorString()));
    }
    // An option or value the printer does not support is left out of the job, and the printer's
    // own default applies.
    auto supports = [&](const char* option, const char* value) {
        return Cups()->cupsCheckDestSupported(http, printer.dest, info, option, value) != 0;
    };
    int count = 0;
    cups_option_t* options = nullptr;
    // A count of 0 or less is sent as 1.
    const QByteArray copies = QByteArray::number(std::max(1, job.copies));
    if (supports(CUPS_COPIES, nullptr)) count = Cups()->cupsAddOption(CUPS_COPIES, copies.constData(), count, &options);
    const char* handling =
        job.collate ? "separate-documents-collated-copies" : "separate-documents-uncollated-copies";
    if (supports("multiple-document-handling", handling))
        count = Cups()->cupsAddOption("multiple-document-handling", handling, count, &options);
    // A value other than 2 or 3 prints one-sided.
    const char* sides = job.duplex == 2   ? CUPS_SIDES_TWO_SIDED_PORTRAIT
                        : job.duplex == 3 ? CUPS_SIDES_TWO_SIDED_LANDSCAPE
                                          : CUPS_SIDES_ONE_SIDED;
    if (supports(CUPS_SIDES, sides)) count = Cups()->cupsAddOption(CUPS_SIDES, sides, count, &options);
    // Held in a variable because the pointer from constData is used in two calls; the title below
    // is kept for the same reason.
    const QByteArray media = job.media.toUtf8();
    if (!media.isEmpty() && supports(CUPS_MEDIA, media.constData()))
        count = Cups()->cupsAddOption(CUPS_MEDIA, media.constData(), count, &options);
    const char* colour = job.gray ? CUPS_PRINT_COLOR_MODE_MONOCHROME : CUPS_PRINT_COLOR_MODE_COLOR;
    if (supports(CUPS_PRINT_COLOR_MODE, colour))
        count = Cups()->cupsAddOption(CUPS_PRINT_COLOR_MODE, colour, count, &options);

    const QByteArray title = job.title.toUtf8();
    int id = 0;
    bool ok =
        Cups()->cupsCreateDestJob(http, printer.dest, info, &id, title.constData(), count, options) == IPP_STATUS_OK;
    if (ok) {
        // The last argument marks this as the job's final document, and 0 with null means no
        // options for the document itself.
        ok = Cups()->cupsStartDestDocument(http, printer.dest, info, id, title.constData(), CUPS_FORMAT_PDF, 0, nullptr,
                                           1) == HTTP_STATUS_CONTINUE;
        char block[64 * 1024];
        while (ok) {
            // A negative result is a read error and fails the job; 0 is the end of the file and
            // leaves ok as it was.
            const qint64 read = file.read(block, sizeof block);
            if (read < 0) ok = false;
            if (read <= 0) break;
            ok = Cups()->cupsWriteRequestData(http, block, static_cast<size_t>(read)) == HTTP_STATUS_CONTINUE;
        }
        // The document is finished either way, so the printer ends the job.
        const bool finished = Cups()->cupsFinishDestDocument(http, printer.dest, info) == IPP_STATUS_OK;
        // The finish ran on a line of its own because "ok && finish" would skip it after a failed
        // write.
        ok = ok && finished;
        // Removes the job created above, so a document cut short is not left in the queue.
        if (!ok) Cups()->cupsCancelDestJob(http, printer.dest, id);
    }
    const QString why = QString::fromUtf8(Cups()->cupsLastErrorString());
    Cups()->cupsFreeOptions(count, options);
    Cups()->cupsFreeDestInfo(info);
    Cups()->httpClose(http);
    if (!ok) return fail(QStringLiteral("the printer did not take the job: ") + why);
    // Written only on success, so the caller's number is unchanged after a failure.
    if (jobId) *jobId = id;
    return true;
}
