# Writes the compiled catalog MO into HEADER as the bytes of an array, kCatalog.
#
#   cmake -D MO=FILE -D HEADER=FILE -P embed_catalog.cmake
file(READ "${MO}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${HEADER}"
     "// Made by the build from po/zh_TW.po in code page 950: do not edit.\n"
     "#ifndef COURSES_BASE_MESSAGES_CATALOG_H_\n#define COURSES_BASE_MESSAGES_CATALOG_H_\n"
     "alignas(4) static const unsigned char kCatalog[] = {\n${bytes}\n};\n#endif\n")
