// The address of a printer that DNS-SD found. CUPS names such a printer by
// its service instance ("ipps://Office._ipps._tcp.local/") and, asked to
// connect, resolves that name through avahi itself, which at times stalls
// for two seconds on an answer that has already come. The print dialog
// asks every listed printer for its state, so the printer control resolves
// the name first with one call to avahi-daemon over the system bus and
// hands CUPS the printer's own URI ("ipps://192.168.1.20:631/ipp/print",
// the resource from the service's "rp" record).
//
// Any thread that may use the system bus connection of Qt.
#pragma once

#include <QString>

struct DnssdService {
    QString name;    // the instance, unescaped ("Office Printer")
    QString type;    // "_ipps._tcp"
    QString domain;  // "local"
    QString scheme;  // "ipps"
};

// The service a DNS-SD URI of CUPS names; false for a URI of a host.
bool ParseDnssdUri(const QString& uri, DnssdService& service);

// The URI of the service's printer from its address, port and "rp" record:
// scheme://address:port/rp (an IPv6 address in brackets).
QString PrinterUriFor(const DnssdService& service, const QString& address, int port, const QString& resource);

// Asks avahi-daemon for the service's address, waiting at most timeoutMs;
// empty when the bus, the daemon or the service does not answer.
QString ResolveDnssdPrinterUri(const QString& uri, int timeoutMs);
