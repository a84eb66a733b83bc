# The installed product and its Debian package: the one place that knows the
# layout. "cmake --install build --prefix P" lays the product out as it runs:
#
#   P/lib/nocteva/NoctevantEditor, nocteva       the editor and the tool
#   P/lib/nocteva/System/ScreenSaver, Ostrelle    the program templates
#   P/lib/nocteva/System/PSSSWaves/*.psw          the wave library
#   P/lib/nocteva/System/Manual/                  the manual with its pictures
#   P/bin/NoctevantEditor, P/bin/nocteva          relative links to the programs
#
# The programs find System/ beside their own file (/proc/self/exe names it
# with the links resolved). Beside them go the desktop entry, the MIME type of
# project files, the icon, the man pages and the package's documents.
# "cpack -G DEB" in the build tree makes the Debian package of the same tree.

set(NOCTEVA_INSTALL_PROGRAM_DIR "lib/nocteva")
set(NOCTEVA_INSTALL_SYSTEM_DIR "${NOCTEVA_INSTALL_PROGRAM_DIR}/System")
set(NOCTEVA_DESKTOP_DATA_DIR "${PROJECT_SOURCE_DIR}/data/desktop")

# Directories made on the way are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The programs and the templates (their split-off debug information stays in
# the build tree).
install(TARGETS NoctevantEditor nocteva RUNTIME DESTINATION "${NOCTEVA_INSTALL_PROGRAM_DIR}")
install(TARGETS ScreenSaver Ostrelle RUNTIME DESTINATION "${NOCTEVA_INSTALL_SYSTEM_DIR}")
install(DIRECTORY "${NOCTEVA_WAVES_DIR}/" DESTINATION "${NOCTEVA_INSTALL_SYSTEM_DIR}/PSSSWaves"
  FILES_MATCHING PATTERN "*.psw")
install(FILES "${PROJECT_SOURCE_DIR}/data/manual/Nocteva.html" DESTINATION "${NOCTEVA_INSTALL_SYSTEM_DIR}/Manual")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/data/manual/images" DESTINATION "${NOCTEVA_INSTALL_SYSTEM_DIR}/Manual"
  FILES_MATCHING PATTERN "*.png")

# bin/ holds relative links, so the tree works under any prefix and still
# works when moved as a whole.
set(links_dir "${CMAKE_BINARY_DIR}/install-links")
file(MAKE_DIRECTORY "${links_dir}")
foreach(program NoctevantEditor nocteva)
  file(CREATE_LINK "../${NOCTEVA_INSTALL_PROGRAM_DIR}/${program}" "${links_dir}/${program}" SYMBOLIC)
  install(FILES "${links_dir}/${program}" DESTINATION bin)
endforeach()

# Desktop integration: the editor's entry opens project files, whose MIME type
# is known by name and by their first bytes; the product icon is the editor's.
install(FILES "${NOCTEVA_DESKTOP_DATA_DIR}/nocteva-editor.desktop" DESTINATION share/applications)
install(FILES "${NOCTEVA_DESKTOP_DATA_DIR}/nocteva.xml" DESTINATION share/mime/packages)
install(FILES "${PROJECT_SOURCE_DIR}/apps/editor/icons/nocteva.svg" DESTINATION share/icons/hicolor/scalable/apps)

set(NOCTEVA_PACKAGE_MAINTAINER "Nocteva developers <packages@nocteva.example>"
  CACHE STRING "The maintainer named in the Debian package")

# The package's documents: the man pages, the licence (the product's
# end-user licence agreement, as the setup program shows it) and a changelog,
# all made from the sources at configure time. Man pages and the changelog
# are compressed as Debian wants them: best compression, no name or time in
# the header.
set(docs_dir "${CMAKE_BINARY_DIR}/package-docs")
file(MAKE_DIRECTORY "${docs_dir}/man1")
find_program(GZIP_PROGRAM gzip REQUIRED)
function(nocteva_gzip file)
  execute_process(COMMAND "${GZIP_PROGRAM}" -9nkf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(page nocteva.1 NoctevantEditor.1)
  configure_file("${NOCTEVA_DESKTOP_DATA_DIR}/${page}" "${docs_dir}/man1/${page}" COPYONLY)
  nocteva_gzip("${docs_dir}/man1/${page}")
  install(FILES "${docs_dir}/man1/${page}.gz" DESTINATION share/man/man1)
endforeach()

# An English text of the dictionary, with its escapes turned into the
# characters. Read as one string, never as a list: the texts hold semicolons.
set(dictionary_file "${PROJECT_SOURCE_DIR}/core/translation/Dictionary.translations")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${dictionary_file}")
function(nocteva_dictionary_english key out)
  file(READ "${dictionary_file}" table)
  string(FIND "${table}" "\n${key}\t" start)
  if(start LESS 0)
    message(FATAL_ERROR "The dictionary has no text ${key}")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${table}" ${start} -1 line)
  string(FIND "${line}" "\n" end)
  string(SUBSTRING "${line}" 0 ${end} line)
  # key TAB German TAB English
  string(FIND "${line}" "\t" tab REVERSE)
  math(EXPR tab "${tab} + 1")
  string(SUBSTRING "${line}" ${tab} -1 text)
  string(ASCII 1 backslash) # stands for an escaped backslash meanwhile
  string(REPLACE "\\\\" "${backslash}" text "${text}")
  string(REPLACE "\\r\\n" "\n" text "${text}")
  string(REPLACE "\\n" "\n" text "${text}")
  string(REPLACE "\\t" "\t" text "${text}")
  string(REPLACE "${backslash}" "\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

nocteva_dictionary_english(txtEULA eula)
nocteva_dictionary_english(txtOpenSourceComponents components)
string(REPLACE "%s" "${components}" eula "${eula}")
string(TIMESTAMP copyright_year "%Y" UTC)
# The licence text as a field of the copyright file: every line indented by
# one blank, an empty line written as " .".
string(REPLACE "\n" "\n " eula " ${eula}")
string(REGEX REPLACE "\n \n" "\n .\n" eula "${eula}")
string(REGEX REPLACE "\n \n" "\n .\n" eula "${eula}")
file(WRITE "${docs_dir}/copyright.new"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Nocteva\n"
  "\n"
  "Files: *\n"
  "Copyright: ${copyright_year} Karvelo\n"
  "License: Nocteva-EULA\n"
  "\n"
  "License: Nocteva-EULA\n"
  "${eula}\n")
file(COPY_FILE "${docs_dir}/copyright.new" "${docs_dir}/copyright" ONLY_IF_DIFFERENT)

# A native package: the changelog is changelog.gz. Its date is the time of
# the configuration, or SOURCE_DATE_EPOCH for a reproducible build.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${docs_dir}/changelog"
  "nocteva (${PROJECT_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * Nocteva ${PROJECT_VERSION}.\n"
  "\n"
  " -- ${NOCTEVA_PACKAGE_MAINTAINER}  ${changelog_date}\n")
nocteva_gzip("${docs_dir}/changelog")
install(FILES "${docs_dir}/copyright" "${docs_dir}/changelog.gz" DESTINATION share/doc/nocteva)

# The Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "nocteva")
set(CPACK_PACKAGE_VENDOR "Karvelo")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${NOCTEVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compose screensavers from pictures, texts, movies and music")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME "nocteva")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NOCTEVA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The summary is the synopsis; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Nocteva lets anyone compose a screensaver from pictures, logos, scrolling
and flying texts, movies, particle-wave effects, music and sounds, without
programming, and hand it to others as one screensaver file or as a setup
program.
.
The package holds the editor NoctevantEditor, the command-line tool nocteva
(describe, build, convert and render projects and screensavers), the
screensaver player and setup program every built file is a copy of, the
particle-wave library and the manual.")
# Depends: computed from the programs' libraries by dpkg-shlibdeps. What the
# libraries load at run time cannot be computed: the media back end's
# decoders are recommended, the X screensaver daemon (to install a
# screensaver for oneself) and ffmpeg (for "nocteva render --video") suggested.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, ffmpeg")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
