#include "dialogs/AboutNotice.h"

#include <QCoreApplication>

const std::vector<ComponentNotice>& LinkedComponents() {
    static const std::vector<ComponentNotice> components = {
        {"Qt Toolkit", "Copyright (C) The Qt Company Ltd. and other contributors.",
         "GNU Lesser General Public License v3", "https://www.qt.io/"},
        {"MuPDF", "Copyright (C) 2004-2022 Artifex Software, Inc.", "GNU Affero General Public License v3",
         "https://mupdf.com/"},
        {"MuJS", "Copyright (C) 2013-2020 Artifex Software, Inc.", "ISC License", "https://mujs.com/"},
        {"jbig2dec", "Copyright (C) 2001-2020 Artifex Software, Inc.", "GNU Affero General Public License v3",
         "https://jbig2dec.com/"},
        {"Gumbo", "Copyright 2010 Google Inc.", "Apache License 2.0", "https://github.com/google/gumbo-parser"},
        {"FreeType", "Copyright (C) 1996-2022 David Turner, Robert Wilhelm, and Werner Lemberg.",
         "The FreeType License", "https://freetype.org/"},
        {"HarfBuzz",
         "Copyright (C) 2010-2022 Google, Inc.\nCopyright (C) 2012-2022 Red Hat, Inc.\n"
         "Copyright (C) 2006 Behdad Esfahbod\nand the other HarfBuzz authors.",
         "MIT License (\"Old MIT\")", "https://harfbuzz.github.io/"},
        {"Fontconfig",
         "Copyright (C) 2000-2007 Keith Packard\nCopyright (C) 2005 Patrick Lam\n"
         "Copyright (C) 2008-2009 Red Hat, Inc.\nand the other Fontconfig authors.",
         "Fontconfig License (MIT style)", "https://www.freedesktop.org/wiki/Software/fontconfig/"},
        {"libxml2", "Copyright (C) 1998-2012 Daniel Veillard. All Rights Reserved.", "MIT License",
         "https://gitlab.gnome.org/GNOME/libxml2"},
        {"libzip", "Copyright (C) 1999-2020 Dieter Baron and Thomas Klausner", "BSD 3-Clause License",
         "https://libzip.org/"},
        {"zlib", "Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler", "zlib License", "https://zlib.net/"},
        {"OpenSSL", "Copyright (c) 1998-2023 The OpenSSL Project Authors", "Apache License 2.0",
         "https://www.openssl.org/"},
        {"libpng", "Copyright (c) 1995-2022 The PNG Reference Library Authors", "PNG Reference Library License v2",
         "http://www.libpng.org/pub/png/libpng.html"},
        {"libjpeg-turbo",
         "Copyright (C) 2009-2022 D. R. Commander\nCopyright (C) 1991-2020 Thomas G. Lane, Guido Vollbeding",
         "IJG License and BSD 3-Clause License", "https://libjpeg-turbo.org/"},
        {"LibTIFF", "Copyright (c) 1988-1997 Sam Leffler\nCopyright (c) 1991-1997 Silicon Graphics, Inc.",
         "LibTIFF License", "https://libtiff.gitlab.io/libtiff/"},
        {"OpenJPEG",
         "Copyright (c) 2002-2014, Universite catholique de Louvain (UCL), Belgium\n"
         "Copyright (c) 2002-2014, Professor Benoit Macq\nand the other OpenJPEG authors.",
         "BSD 2-Clause License", "https://www.openjpeg.org/"},
        {"GIFLIB", "Copyright (c) 1997 Eric S. Raymond", "MIT License", "https://giflib.sourceforge.net/"},
        {"Little CMS", "Copyright (c) 1998-2023 Marti Maria Saguer", "MIT License", "https://www.littlecms.com/"},
        {"ISA-L", "Copyright (c) 2011-2019 Intel Corporation", "BSD 3-Clause License",
         "https://github.com/intel/isa-l"},
        {"Clipper", "Copyright (c) 2010-2017 Angus Johnson", "Boost Software License 1.0",
         "http://www.angusj.com/delphi/clipper.php"},
        {"Brotli", "Copyright (c) 2009, 2010, 2013-2016 by the Brotli Authors.", "MIT License",
         "https://github.com/google/brotli"},
        {"GNU C Library (iconv)", "Copyright (C) 1991-2023 Free Software Foundation, Inc.",
         "GNU Lesser General Public License v2.1", "https://www.gnu.org/software/libc/"},
    };
    return components;
}

QString ComponentNoticeHtml() {
    // These are free functions without tr(), so the translation context is named by hand. It has
    // to match the context in the translation files, or the Chinese source text is shown.
    QString html = QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
                       .arg(QCoreApplication::translate("CQD_AboutDialog", "本软件涉及使用如下版权信息：")
                                .toHtmlEscaped());
    for (const ComponentNotice& component : LinkedComponents()) {
        // Escape first, then turn line breaks into tags. The other way round, the tags would be
        // escaped too and appear as text. A notice of two lines, "A\nB", becomes A, a br tag and
        // B.
        QString lines = QString::fromUtf8(component.copyright).toHtmlEscaped();
        lines.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
        // One arg call with four values fills all the places in a single pass. With chained calls,
        // a percent sign and digit inside a notice could be taken for a place still to be filled.
        html += QStringLiteral("<p style=\"white-space:pre-wrap\"><b>%1</b><br/>%2<br/>%3<br/>%4</p>")
                    .arg(QString::fromUtf8(component.name).toHtmlEscaped(), lines,
                         QString::fromUtf8(component.licence).toHtmlEscaped(),
                         QString::fromUtf8(component.url).toHtmlEscaped());
    }
    // The translation is escaped as well, so a translator's angle bracket or ampersand shows as
    // typed.
    html += QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
                .arg(QCoreApplication::translate("CQD_AboutDialog", "谨致感谢！").toHtmlEscaped());
    return html;
}

QString ProductCopyrightLine() {
    return QStringLiteral("Copyright © 2026 Kelvane Software. All rights reserved.");
}
