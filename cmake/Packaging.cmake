# The Debian package kelvane-reader, made by `cpack -G DEB` in a build tree
# from the install rules: the reader and the updater in /usr/bin, the
# stamps beside the reader, the install helper in /usr/lib/kelvane-reader
# and its polkit action in /usr/share/polkit-1/actions. The file is
# kelvane-reader_<version>_<architecture>.deb, the name the update
# manifest gives a package. The programs are stripped; the libraries they
# link become the package's Depends through dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane-reader)
set(CPACK_PACKAGE_VENDOR "Kelvane Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reader and editor for OFD documents, which also opens PDF")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvane Reader shows, prints, annotates, signs, verifies and converts OFD documents (GB/T 33190) and opens PDF. The updater KelvaneReaderUpdaterPer installs only packages whose signed manifest and digest verify, through a polkit-authorised helper.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelvane Software <packages@kelvane.invalid>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The updater's install step runs the helper through pkexec, and Qt's own
# texts (standard buttons, file dialogs) come in Chinese from Qt's
# translations; the reader runs without either.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
