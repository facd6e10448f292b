# The exported page's script and style go into the program as they stand, with the hashes that
# its Content-Security-Policy names: page_assets.h in the build tree.

# `hex` (a SHA-256 in hexadecimal) in base64, into `out`.
function(courses_hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(encoded "")
  set(at 0)
  while(at LESS length)
    math(EXPR left "${length} - ${at}")
    if(left GREATER_EQUAL 6)
      set(take 6)
    else()
      set(take ${left})
    endif()
    string(SUBSTRING "${hex}" ${at} ${take} group)
    math(EXPR missing "6 - ${take}")  # hex digits short of three bytes
    string(REPEAT "0" ${missing} padding)
    math(EXPR value "0x${group}${padding}")
    math(EXPR chars "(${take} * 4 + 5) / 6")  # base64 characters that the bytes fill
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR index "(${value} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 char)
        string(APPEND encoded "${char}")
        math(EXPR chars "${chars} - 1")
      else()
        string(APPEND encoded "=")
      endif()
    endforeach()
    math(EXPR at "${at} + ${take}")
  endwhile()
  set(${out} "${encoded}" PARENT_SCOPE)
endfunction()

# Reads `file` into `<prefix>_CONTENT` and its hash into `<prefix>_HASH`.
function(courses_page_asset prefix file)
  file(READ "${file}" content)
  string(REPLACE "\r" "" content "${content}")  # the same bytes from a checkout with CR LF
  if(content MATCHES "[^\t\n -~]" OR content MATCHES "\\)page_asset")
    message(FATAL_ERROR "${file} must be printable ASCII")
  endif()
  string(SHA256 hash "${content}")
  courses_hex_to_base64(${hash} base64)
  set(${prefix}_CONTENT "${content}" PARENT_SCOPE)
  set(${prefix}_HASH "${base64}" PARENT_SCOPE)
endfunction()

courses_page_asset(SCRIPT ${PROJECT_SOURCE_DIR}/src/options/page/search.js)
courses_page_asset(STYLE ${PROJECT_SOURCE_DIR}/src/options/page/style.css)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/src/options/page/search.js ${PROJECT_SOURCE_DIR}/src/options/page/style.css)
configure_file(${PROJECT_SOURCE_DIR}/src/options/page/page_assets.h.in
               ${PROJECT_BINARY_DIR}/generated/options/page/page_assets.h @ONLY)
