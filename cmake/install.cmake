# Installation in the usual Linux places, and a Debian package made by CPack
# (`make package`):
#   bin/formhawk
#   share/applications/formhawk.desktop
#   share/icons/hicolor/<size>/apps/formhawk.{png,svg}
#   share/formhawk/fhawk.html, sites.html
include(GNUInstallDirs)

set(FORMHAWK_SHARED_DIR ${CMAKE_INSTALL_DATADIR}/formhawk)

# The installed program finds its shared files from its own folder, so the
# whole tree can move to another prefix.
file(RELATIVE_PATH formhawk_shared_from_program ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${FORMHAWK_SHARED_DIR})
target_compile_definitions(formhawk_core PRIVATE
    FORMHAWK_SHARED_FILES_FROM_PROGRAM="${formhawk_shared_from_program}")

install(TARGETS formhawk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/formhawk.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/formhawk.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/formhawk.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/help/fhawk.html ${CMAKE_SOURCE_DIR}/docs/sites.html
        DESTINATION ${FORMHAWK_SHARED_DIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME formhawk)
set(CPACK_PACKAGE_VENDOR Tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Formhawk keeps a catalogue of up to 600 software products and fills the software \
submission forms of download sites in Chromium, Chrome, Edge or Firefox with the current product's \
values. It also exports and imports PAD files, exports CSV and builds a plain-text \
submission report.")
set(CPACK_PACKAGE_CONTACT "Tarnwick <${FORMHAWK_MAKER_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FORMHAWK_HOMEPAGE_URL}")
# The run-time packages: dpkg-shlibdeps names every library the executable
# links (Qt 6 base and websockets among them) with the versions it needs;
# without it, the Qt packages are named here.
find_program(FORMHAWK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(FORMHAWK_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # A plugin, which no library search finds: the record of submissions.
    # (yaml-cpp, a linked library, is found by dpkg-shlibdeps.)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite (>= 6.4)")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), \
libqt6network6 (>= 6.4), libqt6websockets6 (>= 6.4), libqt6sql6-sqlite (>= 6.4), \
libyaml-cpp0.7")
endif()
# Filling needs a Chromium-family browser or Firefox, and links open through xdg-open;
# the program starts without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "chromium | google-chrome-stable | microsoft-edge-stable | firefox-esr | firefox, xdg-utils")
include(CPack)
