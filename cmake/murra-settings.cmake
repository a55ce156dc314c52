# The build settings of the C++ programs, gathered into one generated header
# (<murra/build_settings.h>, target murra_build_settings) that every C++ part includes.
# Needs SERVICE_BASE_URL (cmake/build-settings.cmake) and a project version.
option(MURRA_DEVELOPMENT "Load the front end from its development server (http://localhost:5190/)" OFF)
option(MURRA_TEST_HOOKS "Build the test-only switches (honoured only with --automation)" OFF)
# The program's version: the project's, or the one a release names (`make release VERSION=…`).
# It is a compile definition of the few files that need it (shell/common/program_version.h).
set(MURRA_RELEASE_VERSION "" CACHE STRING "Build the program as this version instead of the project's")
if(MURRA_RELEASE_VERSION)
  set(_murra_version "${MURRA_RELEASE_VERSION}")
else()
  set(_murra_version "${PROJECT_VERSION}")
endif()
if(NOT _murra_version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)([-+][0-9A-Za-z.+-]*)?$")
  message(FATAL_ERROR "not a semantic version: ${_murra_version}")
endif()
# The version after it (the patch number plus one), the version of the test build
# orvex-murra-next; both are read back from the cache by the update tests.
math(EXPR _murra_next_patch "${CMAKE_MATCH_3} + 1")
set(MURRA_PROGRAM_VERSION "${_murra_version}" CACHE INTERNAL "The program's version")
set(MURRA_NEXT_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${_murra_next_patch}" CACHE INTERNAL
    "The version of the test build orvex-murra-next")
set(RUNNER_TOKEN_PREFIX "mrr_" CACHE STRING "The prefix every runner token of the service begins with")
# The release signing key: base64 of the two-line minisign public-key text. Only the public
# half lives here; the secret key never enters the repository.
set(MURRA_UPDATE_PUBLIC_KEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNDc0RDJERURENDA4Mjc0NQpSV1JGSndqVTdTMU5SN3p5cGdqcERkVUg1bzZLa3ZXa1oyWTJLTVBRcUdoNnBTV2pyY0NrczRuMgo="
    CACHE STRING "Base64 of the minisign public-key text that release packages are signed with")

# The base URL is normalised here, once: no C++ code trims it again.
string(REGEX REPLACE "/+$" "" MURRA_SERVICE_BASE_URL_TRIMMED "${SERVICE_BASE_URL}")
if(NOT MURRA_SERVICE_BASE_URL_TRIMMED MATCHES "^https?://[^/]+$")
  # "same-origin" suits only the browser build; the programs need the service's address.
  message(FATAL_ERROR "SERVICE_BASE_URL must be an absolute http(s) origin for the desktop app "
                      "and the cloud, not \"${SERVICE_BASE_URL}\"")
endif()
foreach(setting MURRA_DEVELOPMENT MURRA_TEST_HOOKS)
  if(${setting})
    set(${setting}_BOOL true)
  else()
    set(${setting}_BOOL false)
  endif()
endforeach()

set(MURRA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in"
               "${MURRA_GENERATED_DIR}/murra/build_settings.h" @ONLY)
if(NOT TARGET murra_build_settings)
  add_library(murra_build_settings INTERFACE)
  target_include_directories(murra_build_settings INTERFACE "${MURRA_GENERATED_DIR}")
endif()
