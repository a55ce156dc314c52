# Compiler settings, the service address and the test tools shared by the whole build and by
# the cloud's standalone build (cmake -S cloud).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# The one build setting for the service base URL, shared with the front end's build.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../config/service.env" _service_env REGEX "^SERVICE_BASE_URL=")
string(REPLACE "SERVICE_BASE_URL=" "" _service_default "${_service_env}")
set(SERVICE_BASE_URL "${_service_default}" CACHE STRING "Base URL of the Murra Cloud service")

add_compile_options(-Wall -Wextra -Wpedantic -Werror)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)
enable_testing()
