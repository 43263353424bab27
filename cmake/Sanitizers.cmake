# KR_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer for every
# target; any finding aborts the process, so a test that trips one fails.
if(KR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# KR_TSAN: ThreadSanitizer, for the tests of code that runs on threads of
# its own (lock words, the page-area scan, MuPDF contexts).
if(KR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# KR_FUZZ: every object is instrumented for coverage; only the fuzz
# executables link the libFuzzer driver. Together with KR_SANITIZE one build
# tree serves both the tests and the fuzzers: the tests link the same objects
# without the driver (the sanitizer runtime answers the coverage hooks).
if(KR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KR_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
