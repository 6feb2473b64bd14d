# Writes OUTPUT, a C++ source whose function FUNCTION (in namespace NAMESPACE, declared in HEADER) returns
# the bytes of INPUT as they are, so that a file of the source tree is built into the executable with no
# second copy to keep in step.
#   cmake -DINPUT=... -DOUTPUT=... -DHEADER=... -DNAMESPACE=... -DFUNCTION=... -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keep the generated file readable in a debugger.
# (CMake's expressions have no counted repeat: the pattern is written out sixteen times.)
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n        " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
set(text "// Generated from ${name} by embed_file.cmake at build time; edit ${name} instead.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

namespace {

constexpr unsigned char kBytes[] = {
        ${bytes}
};

} // namespace

std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), sizeof kBytes}; }

} // namespace ${NAMESPACE}
")
# Rewritten only when the bytes change, so that an unchanged file compiles nothing again.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
