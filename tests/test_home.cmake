# The tests' home: made empty before the tests (STEP=make), and after them found empty and
# removed (STEP=check), so that a test that leaves anything in a home fails the run.
#
#   cmake -D HOME=FOLDER -D STEP=make|check -P test_home.cmake
if(STEP STREQUAL "make")
  file(REMOVE_RECURSE "${HOME}")
  file(MAKE_DIRECTORY "${HOME}")
elseif(STEP STREQUAL "check")
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${HOME}" "${HOME}/*")
  file(REMOVE_RECURSE "${HOME}")
  if(left)
    list(JOIN left ", " named)
    message(FATAL_ERROR "the tests left in their home: ${named}")
  endif()
  message("the tests' home was left empty")
else()
  message(FATAL_ERROR "STEP is make or check")
endif()
