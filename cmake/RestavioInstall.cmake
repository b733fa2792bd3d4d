# `cmake --install` and `cpack -G DEB`: the program as a Linux desktop expects
# it. Executables in bin/, the backup library in a private folder under lib/
# (found through a RUNPATH relative to bin/, so the tree can be installed
# under any prefix), the data the program reads in share/restavio/, and the
# desktop entry, icons and metainfo where desktops look (data/desktop).
include(GNUInstallDirs)

set(RESTAVIO_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/restavio)
set(RESTAVIO_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/restavio)
if(IS_ABSOLUTE "${RESTAVIO_INSTALL_DATA_DIR}" OR IS_ABSOLUTE "${RESTAVIO_INSTALL_LIB_DIR}")
  message(FATAL_ERROR "The data and library folders must lie inside the install prefix (relative paths)")
endif()

# The program finds its data relative to its own folder: <prefix>/bin/.. .
if(TARGET RestavioCore)
  target_compile_definitions(RestavioCore PRIVATE RESTAVIO_INSTALL_DATA_DIR="${RESTAVIO_INSTALL_DATA_DIR}")
endif()

file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${RESTAVIO_INSTALL_LIB_DIR})
set(programs)
foreach(program Restavio restavio-cli)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "\$ORIGIN/${bin_to_lib}")
    list(APPEND programs ${program})
  endif()
endforeach()
install(TARGETS ZV_IB LIBRARY DESTINATION ${RESTAVIO_INSTALL_LIB_DIR})
if(NOT programs)
  return()
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Commands are lower case on Linux; the build keeps the staged name that the
# tests and scripts start.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(RENAME \"\${bin}/Restavio\" \"\${bin}/restavio\")
  message(STATUS \"Installing: \${bin}/restavio (renamed)\")")

install(DIRECTORY ${RESTAVIO_STAGE_DIR}/Themes ${RESTAVIO_STAGE_DIR}/Language
        DESTINATION ${RESTAVIO_INSTALL_DATA_DIR})
install(FILES ${RESTAVIO_STAGE_DIR}/template.html ${RESTAVIO_STAGE_DIR}/option.cfg
        DESTINATION ${RESTAVIO_INSTALL_DATA_DIR})

# Manual pages and the package's documents, compressed as Debian keeps them.
set(doc_build ${CMAKE_BINARY_DIR}/install-docs)
set(changelog ${doc_build}/changelog)
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/changelog.in ${changelog} @ONLY)
set(gz_files)
foreach(pair "${CMAKE_SOURCE_DIR}/cli/restavio-cli.1|restavio-cli.1.gz"
             "${CMAKE_SOURCE_DIR}/data/desktop/restavio.1|restavio.1.gz" "${changelog}|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  add_custom_command(
    OUTPUT ${doc_build}/${name}
    COMMAND gzip -9n -c ${source} > ${doc_build}/${name}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND gz_files ${doc_build}/${name})
endforeach()
add_custom_target(restavio_docs ALL DEPENDS ${gz_files})
install(FILES ${doc_build}/restavio.1.gz ${doc_build}/restavio-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${doc_build}/changelog.gz ${CMAKE_SOURCE_DIR}/data/desktop/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/restavio)

# The Debian package. Library dependencies come from dpkg-shlibdeps; what no
# library link shows is named here: the colour emoji font (message texts are
# full of emoji), a font with the Latin and Cyrillic texts, and the program
# that opens web pages and folders.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME restavio)
set(CPACK_PACKAGE_VENDOR Kelvarin)
set(CPACK_PACKAGE_CONTACT "Kelvarin <support@kelvarin.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "get your own data back out of phone backups")
set(CPACK_PACKAGE_DESCRIPTION
    "Restavio reads the backups that a computer keeps of a phone or tablet and\n"
    "shows what is inside them: call history, contacts, messages and their\n"
    "attachments, notes, browser history and bookmarks, calendar, reminders,\n"
    "voice memos and photos. It writes clean copies of what you tick into a\n"
    "folder you choose (HTML, CSV, vCard, iCalendar and the media files\n"
    "themselves). The backup itself is only ever read.\n"
    "\n"
    "restavio-cli exports the same from the command line. Both make a new\n"
    "backup of a connected device with the tools of libimobiledevice-utils.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kelvarin.example/restavio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/backup)
# libheif and libcurl are opened at run time, so the link-time scan misses them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libheif1, libcurl4, fonts-noto-color-emoji, fonts-dejavu-core")
# The device tools make the backups that "Make a backup…" and
# "restavio-cli backup" run; the program works on existing backups without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-wqy-microhei | fonts-noto-cjk, libimobiledevice-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY restavio)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
