# Turns off the contraction of a * b + c into one fused multiply-add for
# every target of the build, and stops the configuration of a compiler that
# cannot be told so.  tests/fp_contract_test.cpp checks at run time, on a
# function compiled for a processor that has the instruction, that the
# products and sums of the build are still rounded one by one.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-ffp-contract=off KESTRO_HAVE_FP_CONTRACT_OFF)
  if(NOT KESTRO_HAVE_FP_CONTRACT_OFF)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not accept -ffp-contract=off")
  endif()
  add_compile_options(-ffp-contract=off)
elseif(MSVC)
  # /fp:precise without /fp:contract: no contraction from Visual Studio 2022 on.
  add_compile_options(/fp:precise)
else()
  message(WARNING "${CMAKE_CXX_COMPILER_ID}: no known way to forbid fused multiply-add; "
                  "results may differ in their last digits")
endif()
