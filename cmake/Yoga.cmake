# Yoga's C++ engine, fetched by scripts/fetch-yoga.sh; never part of the repository.
if(NOT EXISTS "${NOLVIRA_YOGA_DIR}/sources/yoga/Yoga.cpp")
  message(FATAL_ERROR "Yoga sources missing in ${NOLVIRA_YOGA_DIR}: run scripts/fetch-yoga.sh")
endif()
file(GLOB NOLVIRA_YOGA_SOURCES "${NOLVIRA_YOGA_DIR}/sources/yoga/*.cpp")
add_library(yoga STATIC ${NOLVIRA_YOGA_SOURCES})
target_include_directories(yoga SYSTEM PUBLIC "${NOLVIRA_YOGA_DIR}/sources")
set_target_properties(yoga PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_STANDARD 14)
# Yoga reads its cached measure modes before it has set them (an invalid enum value that it
# never acts on); the sanitizer builds are told not to stop there.
target_compile_options(yoga PRIVATE -w -fno-sanitize=enum)
