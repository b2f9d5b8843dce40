# The real-mode compiler flags, shared by the build (SystemModule.cmake) and the link script
# (DosLink.cmake), so that every DOS object and every link sees the same ones.

set(SYSTEM_CHARSET -finput-charset=UTF-8 -fexec-charset=CP866)

# Real-mode code: 16-bit segments, 32-bit registers through operand-size prefixes (a 386).
# -fomit-frame-pointer: -Os keeps EBP frames for -m16, and every prologue and EBP-relative access
# costs prefix bytes (DEMO.EXE about 750 bytes smaller without them); nothing walks the stack.
# -malign-data=abi: by default every array of 32 bytes or more starts on a 32-byte boundary (for
# vector loads a 386 does not have); the gaps cost DEMO.EXE about 250 bytes of its texts and tables.
set(DOS_CXX_FLAGS
  -m16 -march=i386 -Os -fomit-frame-pointer -malign-data=abi -ffreestanding -fno-pie -fno-pic -fno-exceptions
  -fno-rtti -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-use-cxa-atexit
  -fno-stack-protector -fcf-protection=none -mgeneral-regs-only -mpreferred-stack-boundary=2
  -ffunction-sections -fdata-sections -fno-common -Wall -Wextra -Werror ${SYSTEM_CHARSET})

# The link: static, no C library, our linker script; the optimisation across modules happens here.
set(DOS_LINK_FLAGS
  -flto -static -no-pie -nostdlib -Wl,-m,elf_i386 -Wl,--gc-sections -Wl,--build-id=none)
