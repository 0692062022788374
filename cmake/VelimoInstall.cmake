# Installed like any Linux desktop program (GNUInstallDirs): the programs in bin/, the shipped
# MainSet.dat in share/velimo/ (a seat copies it into its own folder), the desktop entry, icon
# and AppStream file, manual pages, the bash completion and the nightly-job examples. The seat's
# files never go under the prefix: see src/base/SeatFolder.h.
include(GNUInstallDirs)

set(velimo_data "${CMAKE_INSTALL_DATADIR}/velimo")
set(velimo_doc "${CMAKE_INSTALL_DATADIR}/doc/velimo")

install(TARGETS Obrisk velimo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(TARGET Neuvo)
    install(TARGETS Neuvo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
# The settings-file tool under a name that cannot clash with another package's "datafile".
install(PROGRAMS "$<TARGET_FILE:datafile>" DESTINATION "${CMAKE_INSTALL_BINDIR}"
    RENAME velimo-datafile)
if(CMAKE_STRIP)
    # Installed as a plain file, so CPack's stripping of the targets passes it by.
    install(CODE "if(CPACK_BUILD_CONFIG OR DEFINED ENV{DESTDIR} OR CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velimo-datafile\")
    endif()")
endif()
install(FILES "${PROJECT_BINARY_DIR}/src/MainSet.dat" DESTINATION "${velimo_data}")

set(packaging "${PROJECT_SOURCE_DIR}/packaging")
install(FILES "${packaging}/cz.velimo.Obrisk.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${packaging}/cz.velimo.Obrisk.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
string(TIMESTAMP velimo_release_date "%Y-%m-%d" UTC)
configure_file("${packaging}/cz.velimo.Obrisk.metainfo.xml"
    "${PROJECT_BINARY_DIR}/packaging/cz.velimo.Obrisk.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/packaging/cz.velimo.Obrisk.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${packaging}/velimo.bash"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME velimo)
install(DIRECTORY "${packaging}/examples/" DESTINATION "${velimo_doc}/examples")
install(FILES "${packaging}/copyright" DESTINATION "${velimo_doc}")
set(changelog "${PROJECT_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(OUTPUT "${changelog}"
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh "${packaging}/changelog" "${changelog}"
    DEPENDS "${packaging}/changelog"
    VERBATIM)
add_custom_target(changelog ALL DEPENDS "${changelog}")
install(FILES "${changelog}" DESTINATION "${velimo_doc}")

# The manual pages of velimo and velimo-datafile are written from their --help texts after
# they are built; Obrisk's and Neuvo's are kept in packaging/. All are compressed as Debian expects.
set(man_dir "${PROJECT_BINARY_DIR}/man")
set(man_pages "${man_dir}/velimo.1.gz" "${man_dir}/velimo-datafile.1.gz" "${man_dir}/Obrisk.1.gz"
    "${man_dir}/Neuvo.1.gz")
add_custom_command(OUTPUT ${man_pages}
    COMMAND ${CMAKE_COMMAND} "-DVELIMO=$<TARGET_FILE:velimo>" "-DDATAFILE=$<TARGET_FILE:datafile>"
        "-DOUT=${man_dir}" "-DVERSION=${PROJECT_VERSION}"
        -P "${PROJECT_SOURCE_DIR}/cmake/ManPages.cmake"
    COMMAND ${CMAKE_COMMAND} -E copy "${packaging}/Obrisk.1" "${packaging}/Neuvo.1" "${man_dir}/"
    COMMAND gzip -9nf "${man_dir}/velimo.1" "${man_dir}/velimo-datafile.1" "${man_dir}/Obrisk.1"
        "${man_dir}/Neuvo.1"
    DEPENDS velimo datafile "${packaging}/Obrisk.1" "${packaging}/Neuvo.1"
        "${PROJECT_SOURCE_DIR}/cmake/ManPages.cmake"
    COMMENT "Writing the manual pages"
    VERBATIM)
add_custom_target(manpages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The Debian package (scripts/package): dependencies of the binaries found by shlibdeps, plus
# what they load at run time: the ODBC driver and Qt's ODBC plug-in, Qt's display plug-ins and
# Czech translations, the fonts of the reports and the plug-in that draws the icon; the database
# server only recommended, since most seats reach a shared one.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velimo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Velimo")
set(CPACK_PACKAGE_CONTACT "Velimo <podpora@velimo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "meal allowances of a works canteen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The desk of a works canteen: boarders and their chips, prices with the\nsubsidised share, meal orders, payments and balances, the cash desk, bank\nstatements, payroll deductions, invoices, dispensing terminals and reports,\nfor several seats sharing one MariaDB database through ODBC. Obrisk is the\ndesktop program, velimo the command for technicians and nightly jobs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "odbc-mariadb, unixodbc, libqt6sql6-odbc, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "mariadb-server")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
