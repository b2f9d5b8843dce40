# What `cmake --install` puts under the prefix: the host tool fieldecho in bin/ and its manual
# page, and, under share/<project name>/, the DOS program as built with its driver, the test
# infector and README.TXT, with the web edition in web/ when it was built. Included last, once
# every target exists.
include(GNUInstallDirs)
set(install_share ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})

install(TARGETS fieldecho RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
configure_file(${CMAKE_SOURCE_DIR}/tools/fieldecho.1.in ${CMAKE_BINARY_DIR}/man/fieldecho.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/man/fieldecho.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_BINARY_DIR}/dos/DEMO.EXE ${CMAKE_BINARY_DIR}/dos/CGA.BGI
              ${CMAKE_BINARY_DIR}/dos/INFECT.EXE ${CMAKE_BINARY_DIR}/dist/files/README.TXT
        DESTINATION ${install_share})

get_property(web_site GLOBAL PROPERTY WEB_SITE_DIR)
if(web_site)
  install(DIRECTORY ${web_site}/ DESTINATION ${install_share}/web)
endif()
