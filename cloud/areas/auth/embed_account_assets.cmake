# Writes the built account-page assets (a folder of files) as a C++ source holding each file's
# bytes, so the cloud serves its pages' style sheet and fonts without reading the disk.
#   cmake -DINPUT_DIR=<folder> -DOUTPUT=<file.cpp> -P embed_account_assets.cmake
file(GLOB files RELATIVE "${INPUT_DIR}" "${INPUT_DIR}/*")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "no account-page assets in ${INPUT_DIR}")
endif()
set(arrays "")
set(table "")
set(index 0)
foreach(name IN LISTS files)
  file(READ "${INPUT_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", {reinterpret_cast<const char*>(kFile${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(source "// Generated from the built account-page assets; do not edit.
#include <array>

#include \"areas/auth/account_assets.h\"

namespace murra::cloud {
namespace {
${arrays}
const std::array<AccountAsset, ${index}> kAssets{{
${table}}};
}  // namespace

std::span<const AccountAsset> accountAssets() { return kAssets; }

}  // namespace murra::cloud
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
