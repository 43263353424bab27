/*
 * Turns the DNS-SD name of a printer into a URI with an address and a port. ResolveDnssdPrinterUri
 * splits the name with ParseDnssdUri, asks avahi-daemon over the system bus and hands the answer
 * to PrinterUriFor. A step that fails gives false or an empty string, and the calling thread waits
 * for the bus up to the timeout.
 */
#include "print/DnssdResolve.h"

#include <cctype>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QVariant>

#include "print/CupsLibrary.h"

namespace {

// An instance label as DNS-SD writes it: "\." and "\\" for the character,
// "\DDD" for a byte in decimal.
QString UnescapeLabel(const QByteArray& label) {
    // Bytes are gathered first and decoded together, since one UTF-8 character may span several
    // escapes: "\195\169" is a single "é".
    QByteArray bytes;
    for (qsizetype i = 0; i < label.size(); ++i) {
        const char c = label[i];
        if (c != '\\' || i + 1 >= label.size()) {
            bytes.append(c);
            continue;
        }
        // "\032" gives 0 * 100 + 3 * 10 + 2 = 32, a space; the digits are skipped here and the
        // backslash by the loop. A value above 255, as in "\300", is no byte: only the backslash
        // is dropped and "300" stays.
        if (i + 3 < label.size() && std::isdigit(static_cast<unsigned char>(label[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(label[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(label[i + 3]))) {
            const int value = (label[i + 1] - '0') * 100 + (label[i + 2] - '0') * 10 + (label[i + 3] - '0');
            if (value < 256) {
                bytes.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        bytes.append(label[++i]);
    }
    return QString::fromUtf8(bytes);
}

}  // namespace

bool ParseDnssdUri(const QString& uri, DnssdService& service) {
    char scheme[32] = {}, user[256] = {}, host[1024] = {}, resource[1024] = {};
    int port = 0;
    const CupsLibrary* cups = Cups();
    // Statuses below OK are errors; those above are warnings, such as a missing resource, and
    // pass.
    if (!cups ||
        cups->httpSeparateURI(HTTP_URI_CODING_ALL, uri.toUtf8().constData(), scheme, sizeof scheme, user, sizeof user,
                              host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return false;
    QByteArray full(host);
    if (full.endsWith('.')) full.chop(1);
    // name._type._tcp.domain: the protocol label is the last "._tcp" or
    // "._udp", the type the label before it.
    qsizetype protocol = full.lastIndexOf("._tcp.");
    if (protocol < 0) protocol = full.lastIndexOf("._udp.");
    // Zero is refused as well: it leaves no room for a type, and the search below would start from
    // -1, which Qt counts from the end.
    if (protocol <= 0) return false;
    // For "Office._ipp._tcp.local" protocol is 11 and type 6, giving the name "Office", the type
    // "_ipp._tcp" (9 characters from 7) and the domain "local" (from 17).
    const qsizetype type = full.lastIndexOf("._", protocol - 1);
    if (type <= 0) return false;
    service.name = UnescapeLabel(full.left(type));
    service.type = QString::fromUtf8(full.mid(type + 1, protocol + 5 - (type + 1)));
    service.domain = QString::fromUtf8(full.mid(protocol + 6));
    service.scheme = QString::fromLatin1(scheme);
    // The fields are already written here, so they mean nothing when the answer is false.
    return !service.name.isEmpty() && !service.domain.isEmpty();
}

QString PrinterUriFor(const DnssdService& service, const QString& address, int port, const QString& resource) {
    // "ipp/print" and "/ipp/print" both end as "/ipp/print", and an empty resource as "/".
    QString rp = resource;
    while (rp.startsWith(QLatin1Char('/'))) rp.remove(0, 1);
    const QByteArray path = "/" + rp.toUtf8();
    // (httpAssembleURI puts an IPv6 address in brackets itself.)
    const QByteArray host = address.toUtf8();
    char uri[1024] = {};
    const CupsLibrary* cups = Cups();
    if (!cups || cups->httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, service.scheme.toLatin1().constData(),
                                       nullptr, host.constData(), port, path.constData()) < HTTP_URI_STATUS_OK)
        return QString();
    return QString::fromUtf8(uri);
}

QString ResolveDnssdPrinterUri(const QString& uri, int timeoutMs) {
    DnssdService service;
    if (!ParseDnssdUri(uri, service)) return QString();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return QString();
    // Server.ResolveService(interface, protocol, name, type, domain,
    // address protocol, flags), every interface and protocol.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Avahi"), QStringLiteral("/"),
                                                       QStringLiteral("org.freedesktop.Avahi.Server"),
                                                       QStringLiteral("ResolveService"));
    // The integer types are spelled out because they make up the D-Bus signature, iisssiu, that
    // the method is matched by.
    call << qint32(-1) << qint32(-1) << service.name << service.type << service.domain << qint32(-1) << quint32(0);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // (interface, protocol, name, type, domain, host, address protocol,
    // address, port, txt, flags)
    const QList<QVariant> answer = reply.arguments();
    // A timeout arrives as an error message and ends here. Index 9 is the highest read below,
    // hence ten values.
    if (reply.type() != QDBusMessage::ReplyMessage || answer.size() < 10) return QString();
    const QString address = answer.at(7).toString();
    const int port = answer.at(8).toInt();
    if (address.isEmpty() || port <= 0) return QString();
    QList<QByteArray> records;
    // The TXT record is an array of byte arrays, which QtDBus leaves packed in a QDBusArgument.
    // Otherwise the list stays empty and the URI gets the path "/".
    if (answer.at(9).canConvert<QDBusArgument>()) answer.at(9).value<QDBusArgument>() >> records;
    QString resource;
    for (const QByteArray& record : records)
        if (record.startsWith("rp=")) resource = QString::fromUtf8(record.mid(3));
    return PrinterUriFor(service, address, port, resource);
}
