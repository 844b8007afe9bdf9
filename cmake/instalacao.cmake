# What `cmake --install` puts where, and the Debian package (`cpack -G DEB`).
include(CMakePackageConfigHelpers)

# A consumer includes the public headers, which hold Qt values.
set_target_properties(libcobranca PROPERTIES EXPORT_NAME cobranca)
target_link_libraries(libcobranca INTERFACE Qt6::Core)
install(TARGETS libcobranca EXPORT cobrancaAlvos
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/cobranca DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS cobranca_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The reference host schema and the demo's data files, for an administrator to read or load.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/schema/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cobranca/schema
  FILES_MATCHING PATTERN "*.sql" PATTERN "*.csv")

# find_package(cobranca): the imported target cobranca::cobranca. The public header needs Qt Core
# (the remittance request holds Qt values), so the package finds it too.
set(COBRANCA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cobranca)
install(EXPORT cobrancaAlvos NAMESPACE cobranca:: DESTINATION ${COBRANCA_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/cobrancaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cobrancaConfig.cmake INSTALL_DESTINATION ${COBRANCA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cobrancaConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cobrancaConfig.cmake ${CMAKE_BINARY_DIR}/cobrancaConfigVersion.cmake
  DESTINATION ${COBRANCA_CMAKE_DIR})

# The prefix is worked out from where the file lies, so --prefix at install time holds.
file(RELATIVE_PATH COBRANCA_PC_PREFIXO /x/${CMAKE_INSTALL_LIBDIR}/pkgconfig /x)
configure_file(${PROJECT_SOURCE_DIR}/cmake/cobranca.pc.in ${CMAKE_BINARY_DIR}/cobranca.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cobranca.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_NAME cobranca)
set(CPACK_PACKAGE_VENDOR "cobranca")
set(CPACK_PACKAGE_CONTACT "cobranca <cobranca@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The shared libraries it links are found by dpkg-shlibdeps; what it loads by name at run time
# (the SQL drivers, Qt's Portuguese texts) is declared by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
include(CPack)
