# Installation (GNU layout) and the Debian package built by CPack.
include(GNUInstallDirs)

# One version text for the program, its manual pages, its metadata and its package.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/core/config/settings.h NORVESSA_VERSION_LINE
    REGEX "APP_VERSION = QStringLiteral")
string(REGEX REPLACE ".*QStringLiteral\\(\"([^\"]+)\"\\).*" "\\1" NORVESSA_VERSION
    "${NORVESSA_VERSION_LINE}")
string(FIND "${NORVESSA_VERSION}" "${PROJECT_VERSION}" NORVESSA_VERSION_AT)
if(NOT NORVESSA_VERSION_AT EQUAL 0)
    message(FATAL_ERROR "APP_VERSION \"${NORVESSA_VERSION}\" does not begin with the project "
        "version ${PROJECT_VERSION}")
endif()

# The program root folder of an installed program is <bin>/../share/norvessa.
set(NORVESSA_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/norvessa)
set(NORVESSA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(NORVESSA_STAGE_DIR ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS norvessa-preview norvessa-aquagram RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY resources DESTINATION ${CMAKE_INSTALL_DATADIR}/norvessa)

# Desktop integration: the menu entry, its icon and the software-centre metadata.
install(FILES ${NORVESSA_PACKAGING_DIR}/norvessa-preview.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/icons/norvessa-logo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME norvessa-preview.svg)
install(FILES resources/icons/norvessa-logo.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME norvessa-preview.png)
configure_file(${NORVESSA_PACKAGING_DIR}/org.norvessa.Preview.metainfo.xml.in
    ${NORVESSA_STAGE_DIR}/org.norvessa.Preview.metainfo.xml @ONLY)
install(FILES ${NORVESSA_STAGE_DIR}/org.norvessa.Preview.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Whoever publishes the package puts a real address here; the default is a placeholder.
set(NORVESSA_PACKAGE_MAINTAINER "Norvessa Preview developers <packaging@norvessa.invalid>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")

# Manual pages and the package's documents, compressed as Debian expects them.
find_program(NORVESSA_GZIP gzip)
set(NORVESSA_COMPRESSED)
function(norvessa_stage_compressed source staged destination)
    if(source MATCHES "\\.in$")
        configure_file(${source} ${NORVESSA_STAGE_DIR}/${staged} @ONLY)
    else()
        configure_file(${source} ${NORVESSA_STAGE_DIR}/${staged} COPYONLY)
    endif()
    if(NORVESSA_GZIP)
        add_custom_command(OUTPUT ${NORVESSA_STAGE_DIR}/${staged}.gz
            COMMAND ${NORVESSA_GZIP} -9nkf ${NORVESSA_STAGE_DIR}/${staged}
            DEPENDS ${NORVESSA_STAGE_DIR}/${staged}
            COMMENT "Compressing ${staged}")
        set(NORVESSA_COMPRESSED ${NORVESSA_COMPRESSED} ${NORVESSA_STAGE_DIR}/${staged}.gz
            PARENT_SCOPE)
        install(FILES ${NORVESSA_STAGE_DIR}/${staged}.gz DESTINATION ${destination})
    else()
        install(FILES ${NORVESSA_STAGE_DIR}/${staged} DESTINATION ${destination})
    endif()
endfunction()
norvessa_stage_compressed(${NORVESSA_PACKAGING_DIR}/man/norvessa-preview.1.in
    norvessa-preview.1 ${CMAKE_INSTALL_MANDIR}/man1)
norvessa_stage_compressed(${NORVESSA_PACKAGING_DIR}/man/norvessa-aquagram.1.in
    norvessa-aquagram.1 ${CMAKE_INSTALL_MANDIR}/man1)
norvessa_stage_compressed(${NORVESSA_PACKAGING_DIR}/debian/changelog.in
    changelog.Debian ${CMAKE_INSTALL_DATADIR}/doc/norvessa)
install(FILES ${NORVESSA_PACKAGING_DIR}/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/norvessa)
add_custom_target(norvessa_packaging_files ALL DEPENDS ${NORVESSA_COMPRESSED})

# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr
# (scripts/package does all of it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvessa)
set(CPACK_PACKAGE_VERSION ${NORVESSA_VERSION})
set(CPACK_PACKAGE_VENDOR Norvessa)
set(CPACK_PACKAGE_CONTACT "${NORVESSA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NORVESSA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "aquagrams of near-infrared water spectra")
# One string, broken into the short lines Debian's tools show.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Norvessa Preview turns near-infrared absorbance spectra of water-containing\n"
    "samples into an aquagram: a radar chart of the spectra at the twelve\n"
    "Classic-12 water matrix coordinates from 1342 nm to 1512 nm. It reads\n"
    "MicroNIR sample files and vendor spectral tables saved as CSV or XLSX,\n"
    "groups the scans by their repeat suffix, SNV-corrects and standardises them,\n"
    "and exports the result as XLSX, CSV, PNG or JPG.\n"
    ".\n"
    "The package holds the window, norvessa-preview, and the batch command\n"
    "norvessa-aquagram, which runs the same route without a window.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies come from the shared libraries the executables link (dpkg-shlibdeps); the SVG
# plugins, which Qt loads at run time for the icons, are named here, and Qt's own catalogues,
# which put its dialogs and standard buttons into the Japanese interface (qtbase_ja.qm).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n")
# BIZ UDPGothic and Noto Sans CJK JP are families the Japanese interface asks for; without any
# Japanese font a plain Debian shows that interface as empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-morisawa-bizud-gothic | fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
