# Warnings for the project's own targets. Third-party headers come in as
# SYSTEM includes, so their warnings stay out of the way.
add_library(kr_warnings INTERFACE)
target_compile_options(kr_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-missing-field-initializers>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
