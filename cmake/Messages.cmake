# The message catalog: po/zh_TW.po, kept in gettext's form (po/courses.pot made by xgettext from
# the sources, the translation merged with msgmerge), compiled by msgfmt. On Linux it is
# installed for the C library's gettext (share/locale/zh_TW/LC_MESSAGES/courses.mo; in the build,
# locale/ beside the program); on Windows it goes into the program, in code page 950
# (generated/base/messages_catalog.h). Debian: gettext.
find_program(COURSES_MSGFMT msgfmt REQUIRED)
find_program(COURSES_MSGCONV msgconv REQUIRED)
find_program(COURSES_XGETTEXT xgettext)
set(courses_po ${PROJECT_SOURCE_DIR}/po/zh_TW.po)

if(WIN32)
  set(catalog_mo ${PROJECT_BINARY_DIR}/generated/courses-cp950.mo)
  set(catalog_header ${PROJECT_BINARY_DIR}/generated/base/messages_catalog.h)
  add_custom_command(OUTPUT ${catalog_header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/base
    COMMAND ${COURSES_MSGCONV} --to-code=CP950 -o ${catalog_mo}.po ${courses_po}
    COMMAND ${COURSES_MSGFMT} --check -o ${catalog_mo} ${catalog_mo}.po
    COMMAND ${CMAKE_COMMAND} -D MO=${catalog_mo} -D HEADER=${catalog_header}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_catalog.cmake
    DEPENDS ${courses_po} ${PROJECT_SOURCE_DIR}/cmake/embed_catalog.cmake VERBATIM)
  add_custom_target(courses_catalog DEPENDS ${catalog_header})
else()
  set(catalog_mo ${PROJECT_BINARY_DIR}/locale/zh_TW/LC_MESSAGES/courses.mo)
  add_custom_command(OUTPUT ${catalog_mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/locale/zh_TW/LC_MESSAGES
    COMMAND ${COURSES_MSGFMT} --check -o ${catalog_mo} ${courses_po}
    DEPENDS ${courses_po} VERBATIM)
  add_custom_target(courses_catalog ALL DEPENDS ${catalog_mo})
  install(FILES ${catalog_mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/zh_TW/LC_MESSAGES)
endif()

# po/courses.pot made anew from the sources, and po/zh_TW.po merged with it:
# cmake --build build --target courses_pot
find_program(COURSES_MSGMERGE msgmerge)
if(COURSES_XGETTEXT AND COURSES_MSGMERGE)
  add_custom_target(courses_pot
    COMMAND bash po/make-template.sh po/courses.pot
    COMMAND ${COURSES_MSGMERGE} --quiet --update --no-fuzzy-matching --backup=none po/zh_TW.po
            po/courses.pot
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
endif()
