add_library(nolvira_warnings INTERFACE)
target_compile_options(nolvira_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
