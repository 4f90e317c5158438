# SPDX-License-Identifier: MIT
# A Linux processor of Debian's cross compilers whose libraries this machine does not install
# (CROSS_TRIPLET, e.g. s390x-linux-gnu, and CROSS_PROCESSOR, e.g. s390x, given on the command
# line): the recorder's libraries built from Debian's sources into SOURCE_LIBRARIES
# (tests/portable/source-libraries.sh), linked statically, so that its programs run under qemu
# with nothing of that architecture installed.
if(NOT CROSS_TRIPLET OR NOT CROSS_PROCESSOR)
  message(FATAL_ERROR "static-cross.cmake wants -DCROSS_TRIPLET=... and -DCROSS_PROCESSOR=...")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH "$ENV{SOURCE_LIBRARIES}" /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "$ENV{SOURCE_LIBRARIES}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CROSS_PROCESSOR})
# The try_compile projects of the checks see the same two settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLET CROSS_PROCESSOR)
