# -DVELMORA_SANITIZE=ON builds every target with the address and
# undefined-behaviour sanitizers (make test-sanitize); any finding ends the run.
option(VELMORA_SANITIZE "build with the address and undefined-behaviour sanitizers" OFF)
if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# -DVELMORA_FUZZ=ON, with clang (make fuzz): the code instrumented for
# libFuzzer under the same sanitizers; tests/fuzz links its targets with
# libFuzzer instead of the plain driver.
option(VELMORA_FUZZ "build the fuzz targets for libFuzzer (clang)" OFF)
if(VELMORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
